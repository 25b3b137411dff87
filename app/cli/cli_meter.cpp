// SPDX-License-Identifier: MIT
// A subcommand's meter, ticked under the core application's event loop.
#include "cli_meter.h"

#include "cli_options.h"
#include "overloaded.h"

#include <QCoreApplication>
#include <cstdio>

// Runs one meter for a subcommand: a timer ticks it, and its reports come back through heard,
// which passes each to the callback the subcommand has set. Callbacks belong in place before open,
// since open ticks once itself and a report may arrive that early. Results and failures pass only
// when they answer this program's own requests, told by the requester name. AnswerDeadline and
// runWithDeadline bound the wait: open, start the deadline, run the event loop, close.
CliMeter::CliMeter(Clock& clock, PortChoice choice, const std::string& subcommand)
    : m_portName(std::move(choice.name)), m_program("laserpower " + subcommand),
      m_log(standardErrorLog(clock, m_program, [name = m_portName] { return name; })),
      m_meter(meterOnPort(clock, std::move(choice.ports), requesterNameFor(m_program))),
      m_portNumber(choice.number) {
    m_meter->subscribe(*this);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
}

CliMeter::~CliMeter() {
    // The meter was given a reference to this listener, so it is taken back before the members
    // that heard uses are destroyed.
    m_meter->unsubscribe(*this);
}

void CliMeter::open() {
    const PortOpening opening = m_meter->open(m_portNumber);
    // A missing device and a port that is not free are refused alike, and the throw leaves the
    // timer stopped.
    if (!opening.device || opening.access.result != PortAccess::Result::Free) {
        throw CliExit(kExitPortRefused, refusalText({PortMap{}, m_portNumber, m_portName},
                                                    opening.device, opening.access));
    }
    m_timer.start(int(m_meter->tickInterval().count()));
    // The first query goes out now rather than a tick later.
    tick();
}

void CliMeter::close() {
    m_timer.stop();
    // Closing the port ends a read still out, which the meter takes for going away; a
    // subcommand that closes it on purpose has lost nothing to report.
    m_tellLinkChanges = false;
    // Dropped, not just muted: whoever opens this meter again must set the callback again to hear
    // of its link.
    onLinkState = nullptr;
    m_meter->close();
}

void CliMeter::tick() {
    // afterTick runs only after a tick that returned true.
    if (m_meter->tick() && afterTick) {
        afterTick();
    }
}

void CliMeter::heard(const MeterReport& report) {
    std::visit(Overloaded{
                   [this](const ReadingEvent& e) {
                       // Readings are passed on whoever else uses the meter; the results below
                       // must first pass mine().
                       if (onReading) {
                           onReading(e.power, e.clockMs);
                       }
                   },
                   [this](const GainCalibratedEvent& e) {
                       if (mine(e.startedBy) && onGainCalibrated) {
                           onGainCalibrated(e);
                       }
                   },
                   [this](const ZeroCalibratedEvent& e) {
                       if (mine(e.startedBy) && onZeroCalibrated) {
                           onZeroCalibrated(e);
                       }
                   },
                   [this](const ParametersEvent& e) {
                       if (mine(e.askedBy) && onParametersRead) {
                           onParametersRead(e.parameters);
                       }
                   },
                   [this](const ProcedureEndedEvent& e) {
                       if (mine(e.askedBy) && onProcedureEnded) {
                           onProcedureEnded(e.procedure);
                       }
                   },
                   [this](const ProcedureStartedEvent& e) {
                       // The test is reversed here: only procedures started under another
                       // requester name are told.
                       if (!mine(e.startedBy) && onOthersProcedure) {
                           onOthersProcedure(e.procedure, e.startedBy);
                       }
                   },
                   [this](const FailedEvent& e) {
                       if (mine(e.askedBy) && onFailure) {
                           onFailure(e.message);
                       }
                   },
                   [this](const LinkEvent& e) { linkStateChanged(e.state); },
                   [this](const HolderEvent& e) {
                       // Under the same switch as the link's lines, so close() silences both.
                       if (m_tellLinkChanges) {
                           log(holderChangeText(e));
                       }
                   },
                   [this](const PaceEvent& e) { m_timer.setInterval(int(e.tickInterval.count())); },
                   [this](const LogEvent& e) { log(e.line); },
                   [](const auto& /*not a subcommand's*/) {},
               },
               report.event);
}

void CliMeter::linkStateChanged(MeterLinkState state) {
    // The old state is needed for the text, and the new one is stored even when nothing is logged,
    // so a later line starts from the right state.
    const MeterLinkState before = m_linkState;
    m_linkState = state;
    if (m_tellLinkChanges) {
        log(linkChangeText(before, state));
    }
    if (onLinkState) {
        onLinkState(state);
    }
}

// The new state is tested before the old one, so a meter going straight from Unplugged to
// Answering gives "meter answering again". The old state matters only when the new one is neither
// Answering nor Unplugged.
const char* linkChangeText(MeterLinkState before, MeterLinkState now) {
    // The port found again is open but the meter not yet heard: the session probes it.
    return now == MeterLinkState::Answering      ? "meter answering again"
           : now == MeterLinkState::Unplugged    ? "meter unplugged"
           : before == MeterLinkState::Unplugged ? "port found again, waiting for the meter"
                                                 : "meter not answering";
}

void CliMeter::say(const std::string& message) const {
    std::fprintf(stderr, "%s: %s\n", m_program.c_str(), message.c_str());
    std::fflush(stderr);
}

// Keeps a reference to result, which must outlive the deadline.
AnswerDeadline::AnswerDeadline(int& result)
    : AnswerDeadline([&result] {
          result = kExitNoAnswer;
          QCoreApplication::exit();
      }) {}

AnswerDeadline::AnswerDeadline(std::function<void()> expired) {
    m_timer.setSingleShot(true);
    // A coarse timer may end up to 5 % early.
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, std::move(expired));
}

// The deadline starts only after open returns, so time spent opening the port does not count
// against the meter's answer. If open throws, neither the deadline nor the event loop is started.
void runWithDeadline(CliMeter& meter, AnswerDeadline& deadline) {
    meter.open();
    deadline.start();
    QCoreApplication::exec();
    meter.close();
}
