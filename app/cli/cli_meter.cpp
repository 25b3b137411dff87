// SPDX-License-Identifier: MIT
// A subcommand's meter, ticked under the core application's event loop.
#include "cli_meter.h"

#include "cli_options.h"
#include "iso_time.h"

#include <QCoreApplication>
#include <cstdio>

CliMeter::CliMeter(Clock& clock, PortChoice choice, const std::string& subcommand)
    : m_clock(clock), m_portName(std::move(choice.name)),
      m_log(MeterServer::standardErrorLog(clock, "laserpower " + subcommand,
                                          [name = m_portName] { return name; })),
      m_meter(clock, std::move(choice.ports), requesterNameFor("laserpower " + subcommand), m_log),
      m_portNumber(choice.number) {
    m_meter.addListener(*this);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
}

CliMeter::~CliMeter() {
    m_meter.removeListener(*this);
}

void CliMeter::open() {
    const MeterSession::Opening opening = m_meter.open(m_portNumber);
    if (!opening.device || opening.access.result != PortAccess::Result::Free) {
        throw CliExit(kExitPortRefused, refusalText({PortMap{}, m_portNumber, m_portName},
                                                    opening.device, opening.access));
    }
    m_timer.start(int(m_meter.tickInterval().count()));
    // The first query goes out now rather than a tick later.
    tick();
}

void CliMeter::close() {
    m_timer.stop();
    // Closing the port ends a read still out, which the meter takes for going away; a
    // subcommand that closes it on purpose has lost nothing to report.
    m_tellLinkChanges = false;
    onLinkState = nullptr;
    m_meter.close();
}

void CliMeter::tick() {
    if (m_meter.tick() && afterTick) {
        afterTick();
    }
}

void CliMeter::unitKnown(PowerUnit /*unit*/) {}

void CliMeter::powerReplied(double /*power*/) {}

void CliMeter::readingAccepted(double power, std::int64_t clockMs) {
    if (onReading) {
        onReading(power, clockMs);
    }
}

void CliMeter::panelGainRead(double /*cala*/) {}

void CliMeter::panelZeroOffsetRead(double /*calb*/) {}

void CliMeter::gainCalibrated(const GainCalibrated& result) {
    if (mine(result.startedBy) && onGainCalibrated) {
        onGainCalibrated(result);
    }
}

void CliMeter::zeroCalibrated(const ZeroCalibrated& result) {
    if (mine(result.startedBy) && onZeroCalibrated) {
        onZeroCalibrated(result);
    }
}

void CliMeter::parametersRead(const MeterParameters& parameters, const std::string& askedBy) {
    if (mine(askedBy) && onParametersRead) {
        onParametersRead(parameters);
    }
}

void CliMeter::procedureStarted(MeterProcedure procedure, const std::string& startedBy) {
    if (!mine(startedBy) && onOthersProcedure) {
        onOthersProcedure(procedure, startedBy);
    }
}

void CliMeter::procedureEnded(MeterProcedure /*procedure*/, const std::string& /*askedBy*/) {}

void CliMeter::parametersStored(const std::optional<std::string>& /*answer*/) {}

void CliMeter::linkStateChanged(MeterLinkState state) {
    const MeterLinkState before = m_linkState;
    m_linkState = state;
    if (m_tellLinkChanges) {
        // The port found again is open but the meter not yet heard: the session probes it.
        const char* what = state == MeterLinkState::Answering   ? "meter answering again"
                           : state == MeterLinkState::Unplugged ? "meter unplugged"
                           : before == MeterLinkState::Unplugged
                               ? "port found again, waiting for the meter"
                               : "meter not answering";
        tell(what);
    }
    if (onLinkState) {
        onLinkState(state);
    }
}

void CliMeter::holderChanged(const HolderChange& change) {
    if (m_tellLinkChanges) {
        tell(holderChangeText(change));
    }
}

void CliMeter::tell(const std::string& what) const {
    std::fprintf(stderr, "%s laserpower: %s: %s\n", isoTimeWithOffset(m_clock.wallTime()).c_str(),
                 m_portName.c_str(), what.c_str());
    std::fflush(stderr);
}

void CliMeter::paceChanged(std::chrono::milliseconds tickInterval) {
    m_timer.setInterval(int(tickInterval.count()));
}

void CliMeter::failed(std::exception_ptr error, const std::string& askedBy) {
    if (mine(askedBy) && onFailure) {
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
