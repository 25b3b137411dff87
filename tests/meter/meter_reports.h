// SPDX-License-Identifier: MIT
// A meter's listener that writes each report down as one line of text, so that what the holder
// heard and what each joined program heard can be compared line for line.
#pragma once

#include "meter.h"
#include "meter_protocol.h"
#include "overloaded.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

class MeterReports final : public Meter::Listener {
public:
    std::vector<std::string> lines;
    // The meter each report named, line for line.
    std::vector<std::string> meters;
    // Whether the events that stay in this program (openings, log lines) are written down too:
    // left out, what the holder heard compares with what a joined program heard.
    bool withOwnEvents = false;

    bool has(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    std::size_t count(const std::string& prefix) const {
        return static_cast<std::size_t>(
            std::count_if(lines.begin(), lines.end(),
                          [&](const std::string& l) { return l.starts_with(prefix); }));
    }

    void heard(const MeterReport& report) override {
        if (!withOwnEvents && staysInThisProgram(report.event)) {
            return;
        }
        meters.push_back(report.meter);
        lines.push_back(std::visit(
            Overloaded{
                [](const HelloEvent& e) { return "hello from " + e.holder; },
                [](const UnitEvent& e) { return std::string("unit ") + unitSymbol(e.unit); },
                [](const ReplyEvent& e) { return "reply " + number(e.power); },
                [](const ReadingEvent& e) {
                    return "reading " + number(e.power) + " at " + std::to_string(e.clockMs);
                },
                [](const PanelGainEvent& e) { return "panel gain " + number(e.cala); },
                [](const PanelZeroOffsetEvent& e) { return "panel zero offset " + number(e.calb); },
                [](const GainCalibratedEvent& e) {
                    return "gain calibrated " + number(e.reading) + " to " + number(e.reference) +
                           ": " + e.command + " by " + e.startedBy;
                },
                [](const ZeroCalibratedEvent& e) {
                    return "zero calibrated " + number(e.reading) + ": " + e.command + " by " +
                           e.startedBy;
                },
                [](const ParametersEvent& e) {
                    return "parameters " + number(e.parameters.gain) + " " +
                           number(e.parameters.zeroOffset) + " " + number(e.parameters.offset) +
                           " for " + e.askedBy;
                },
                [](const ProcedureStartedEvent& e) {
                    return "started " + std::string(procedureName(e.procedure)) + " by " +
                           e.startedBy;
                },
                [](const ProcedureEndedEvent& e) {
                    return "ended " + std::string(procedureName(e.procedure)) + " asked by " +
                           e.askedBy;
                },
                [](const StoredEvent& e) { return "stored " + e.answer.value_or("nothing"); },
                [](const LinkEvent& e) { return "link " + std::string(linkStateName(e.state)); },
                [](const HolderEvent& e) { return "holder " + holderChangeText(e); },
                [](const PaceEvent& e) { return "pace " + std::to_string(e.tickInterval.count()); },
                [](const FailedEvent& e) { return "failed " + e.message + " for " + e.askedBy; },
                [](const OpenedEvent& e) {
                    return std::string(e.opening.access.result == PortAccess::Result::Free
                                           ? "opened"
                                           : "not opened");
                },
                [](const LogEvent& e) { return "log " + e.line; },
            },
            report.event));
    }

    static std::string number(double value) {
        return QByteArray::number(value, 'g', 17).toStdString();
    }
};

// Lets the event loop carry the socket's bytes until `done` holds; false when it did not within
// the limit.
template <class Condition>
bool eventsUntil(Condition done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > limit.count()) {
            return false;
        }
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
