// SPDX-License-Identifier: MIT
// A meter's listener that writes each report down as one line of text, so that what the holder
// heard and what each joined program heard can be compared line for line.
#pragma once

#include "meter.h"
#include "meter_protocol.h"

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

    bool has(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    std::size_t count(const std::string& prefix) const {
        return static_cast<std::size_t>(
            std::count_if(lines.begin(), lines.end(),
                          [&](const std::string& l) { return l.starts_with(prefix); }));
    }

    void unitKnown(PowerUnit unit) override {
        lines.push_back(std::string("unit ") + unitSymbol(unit));
    }
    void powerReplied(double power) override { lines.push_back("reply " + number(power)); }
    void readingAccepted(double power, std::int64_t clockMs) override {
        lines.push_back("reading " + number(power) + " at " + std::to_string(clockMs));
    }
    void panelGainRead(double cala) override { lines.push_back("panel gain " + number(cala)); }
    void panelZeroOffsetRead(double calb) override {
        lines.push_back("panel zero offset " + number(calb));
    }
    void gainCalibrated(const GainCalibrated& r) override {
        lines.push_back("gain calibrated " + number(r.reading) + " to " + number(r.referencePower) +
                        ": " + r.calibration.command + " by " + r.startedBy);
    }
    void zeroCalibrated(const ZeroCalibrated& r) override {
        lines.push_back("zero calibrated " + number(r.reading) + ": " + r.command + " by " +
                        r.startedBy);
    }
    void parametersRead(const MeterParameters& p, const std::string& askedBy) override {
        lines.push_back("parameters " + number(p.gain) + " " + number(p.zeroOffset) + " " +
                        number(p.offset) + " for " + askedBy);
    }
    void procedureStarted(MeterProcedure procedure, const std::string& startedBy) override {
        lines.push_back("started " + std::string(procedureName(procedure)) + " by " + startedBy);
    }
    void procedureEnded(MeterProcedure procedure, const std::string& askedBy) override {
        lines.push_back("ended " + std::string(procedureName(procedure)) + " asked by " + askedBy);
    }
    void parametersStored(const std::optional<std::string>& answer) override {
        lines.push_back("stored " + answer.value_or("nothing"));
    }
    void linkStateChanged(MeterLinkState state) override {
        lines.push_back("link " + std::string(linkStateName(state)));
    }
    void holderChanged(const HolderChange& change) override {
        lines.push_back("holder " + holderChangeText(change));
    }
    void paceChanged(std::chrono::milliseconds tickInterval) override {
        lines.push_back("pace " + std::to_string(tickInterval.count()));
    }
    void failed(std::exception_ptr error, const std::string& askedBy) override {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            lines.push_back(std::string("failed ") + e.what() + " for " + askedBy);
        }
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
