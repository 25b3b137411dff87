// SPDX-License-Identifier: MIT
// A subcommand's meter session, ticked under the core application's event loop.
#include "cli_meter.h"

#include "cli_options.h"
#include "iso_time.h"

#include <QCoreApplication>
#include <cstdio>

CliMeter::CliMeter(Clock& clock, PortChoice choice)
    : m_clock(clock), m_portName(std::move(choice.name)),
      m_session(clock, std::move(choice.ports), *this), m_portNumber(choice.number) {
    QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
}

void CliMeter::open() {
    const MeterSession::Opening opening = m_session.open(m_portNumber);
    if (!opening.device || opening.access.result != PortAccess::Result::Free) {
        throw CliExit(kExitPortRefused, refusalText({PortMap{}, m_portNumber, m_portName},
                                                    opening.device, opening.access));
    }
    m_timer.start(int(m_session.tickInterval().count()));
    // The first query goes out now rather than a tick later.
    tick();
}

void CliMeter::close() {
    m_timer.stop();
    // Closing the port ends a read still out, which the session takes for the meter going away;
    // a subcommand that closes it on purpose has lost nothing to report.
    m_tellLinkChanges = false;
    onLinkState = nullptr;
    m_session.port().close();
}

void CliMeter::tick() {
    if (m_session.tick() && afterTick) {
        afterTick();
    }
}

void CliMeter::unitKnown(PowerUnit /*unit*/) {}

void CliMeter::powerReplied(double /*power*/) {}

void CliMeter::readingAccepted(double power) {
    if (onReading) {
        onReading(power);
    }
}

void CliMeter::panelGainRead(double cala) {
    if (onPanelGain) {
        onPanelGain(cala);
    }
}

void CliMeter::panelZeroOffsetRead(double calb) {
    if (onPanelZeroOffset) {
        onPanelZeroOffset(calb);
    }
}

void CliMeter::gainCalibrationReading(double power) {
    if (onGainReading) {
        onGainReading(power);
    }
}

void CliMeter::zeroCalibrationReading(double power) {
    if (onZeroReading) {
        onZeroReading(power);
    }
}

void CliMeter::linkStateChanged(MeterSession::LinkState state) {
    const MeterSession::LinkState before = m_linkState;
    m_linkState = state;
    if (m_tellLinkChanges) {
        // The port found again is open but the meter not yet heard: the session probes it.
        const char* what = state == MeterSession::LinkState::Answering   ? "meter answering again"
                           : state == MeterSession::LinkState::Unplugged ? "meter unplugged"
                           : before == MeterSession::LinkState::Unplugged
                               ? "port found again, waiting for the meter"
                               : "meter not answering";
        std::fprintf(stderr, "%s laserpower: %s: %s\n",
                     isoTimeWithOffset(m_clock.wallTime()).c_str(), m_portName.c_str(), what);
        std::fflush(stderr);
    }
    if (onLinkState) {
        onLinkState(state);
    }
}

void CliMeter::paceChanged(std::chrono::milliseconds tickInterval) {
    m_timer.setInterval(int(tickInterval.count()));
}

void CliMeter::failed(std::exception_ptr error) {
    if (onFailure) {
        onFailure(error);
    }
}

std::string errorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return exception.what();
    } catch (...) {
        return "unknown error";
    }
}

AnswerDeadline::AnswerDeadline(int& result) {
    m_timer.setSingleShot(true);
    // A coarse timer may end up to 5 % early.
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [&result] {
        result = kExitNoAnswer;
        QCoreApplication::exit();
    });
}

void runWithDeadline(CliMeter& meter, AnswerDeadline& deadline) {
    meter.open();
    deadline.start();
    QCoreApplication::exec();
    meter.close();
}
