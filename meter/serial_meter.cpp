// SPDX-License-Identifier: MIT
// The meter on a serial port this program holds.
#include "serial_meter.h"

#include "calibration_commands.h"
#include "calibration_error.h"

#include <utility>

namespace {

// Runs the dialogue with the meter on a held port for several requesters, one program's procedures
// at a time. A request passes admit(), which writes the requester's name into m_startedBy and
// reports the start before the session is set to work. The session then calls back into the
// listener methods below, which turn its readings into events and end the procedure through
// finish(). When working out a calibration throws, failingWith() notes the procedure in m_failing,
// and failed() later tells the requester and ends it. An empty name in m_startedBy means the
// procedure is not under way, so requesters need names that are not empty.
std::size_t indexOf(MeterProcedure procedure) {
    return static_cast<std::size_t>(procedure);
}

// What went wrong as a program that joined the meter is told it, the kind kept.
FailedEvent failureOf(std::exception_ptr error, const std::string& askedBy) {
    // Rethrowing is the way to get at the type behind the pointer, which must not be null.
    // Handlers are tried in order, so the specific kinds stand before std::exception; below it
    // they would lose their kind and be told as Other.
    try {
        std::rethrow_exception(error);
    } catch (const MeterBusyError& busy) {
        return {FailureKind::Busy, busy.what(), askedBy};
    } catch (const CalibrationError& calibration) {
        return {FailureKind::Calibration, calibration.what(), askedBy};
    } catch (const std::exception& other) {
        return {FailureKind::Other, other.what(), askedBy};
    } catch (...) {
        return {FailureKind::Other, "An unknown error.", askedBy};
    }
}

// The session's words for its link and its openings, in the meter's.
MeterLinkState meterLinkState(MeterSession::LinkState state) {
    switch (state) {
    case MeterSession::LinkState::Answering:
        return MeterLinkState::Answering;
    case MeterSession::LinkState::Lost:
        return MeterLinkState::Lost;
    case MeterSession::LinkState::Unplugged:
        return MeterLinkState::Unplugged;
    }
    // Reached only by a value outside the three enumerators. The switch has no default, so a
    // compiler can warn when a new state is left out.
    return MeterLinkState::Lost;
}

PortOpening portOpening(const MeterSession::Opening& opening) {
    return {opening.device, opening.access};
}

} // namespace

// The session gets *this as its listener while this object is still being built, and m_requester
// is declared after m_session, so it does not exist yet at that point. Keep the listener methods
// from being called before construction ends.
SerialMeter::SerialMeter(Clock& clock, PortMap ports, Requester requester)
    : m_clock(clock), m_session(clock, std::move(ports), *this), m_requester(std::move(requester)) {
}

PortOpening SerialMeter::open(int portNumber) {
    // Names left from an earlier opening would have busyFor() refuse other programs for procedures
    // that no longer run. They are dropped without a ProcedureEndedEvent, and also when the
    // opening then fails.
    m_startedBy = {};
    return portOpening(m_session.open(portNumber));
}

void SerialMeter::openInBackground(int portNumber, std::function<void(const PortOpening&)> opened) {
    m_startedBy = {};
    // The callback is moved into the lambda, so it lives as long as the session keeps that lambda,
    // past the return of this method.
    m_session.openInBackground(portNumber,
                               [opened = std::move(opened)](const MeterSession::Opening& opening) {
                                   opened(portOpening(opening));
                               });
}

bool SerialMeter::tick() {
    return m_session.tick();
}

std::chrono::milliseconds SerialMeter::tickInterval() const {
    return m_session.tickInterval();
}

void SerialMeter::sendCommandFor(std::string_view command, const std::string& requester) {
    // A plain command only looks at the procedures under way and is never entered as one, so it
    // needs no end event. The requester's own procedure does not hold its command back.
    if (const std::optional<MeterProcedure> busyWith = busyFor(requester)) {
        report(busyRefusal(*busyWith, requester));
        return;
    }
    m_session.sendCommand(command);
}

// The meter hears nothing else until it has answered, so a second store waits for the first's
// answer, whoever asks.
void SerialMeter::storeParametersFor(const std::string& requester) {
    // busyFor() passes over the requester's own procedures, so a second store by the same program
    // has to be caught here, before admit() would let it through.
    if (!startedBy(MeterProcedure::ParameterStore).empty()) {
        refuse(MeterProcedure::ParameterStore, requester);
        return;
    }
    if (admit(MeterProcedure::ParameterStore, requester)) {
        m_session.storeParameters();
    }
}

void SerialMeter::refreshPanelFor(const std::string& requester) {
    if (admit(MeterProcedure::PanelRefresh, requester)) {
        m_session.refreshPanel();
    }
}

void SerialMeter::calibrateGainFor(double referencePower, const std::string& requester) {
    if (admit(MeterProcedure::GainCalibration, requester)) {
        // Set only once admitted, so a refused request cannot change the reference of a
        // calibration under way. When the same program asks for 5 and then for 6, the calibration
        // starts over and the next reading is judged against 6.
        m_referencePower = referencePower;
        m_session.startGainCalibration();
    }
}

void SerialMeter::calibrateZeroFor(const std::string& requester) {
    if (admit(MeterProcedure::ZeroCalibration, requester)) {
        m_session.startZeroCalibration();
    }
}

// The gain calibration's stages read the gain, the zero offset and the offset before the next
// reading, so the parameters are the meter's own once it has answered; at that reading nothing
// is sent.
void SerialMeter::readParametersFor(const std::string& requester) {
    // Reading and gain calibration share the session's stages but have separate entries in
    // m_startedBy. One program may have both under way, and gainCalibrationReading() then settles
    // both from one reading.
    if (admit(MeterProcedure::ParameterReading, requester)) {
        m_session.startGainCalibration();
    }
}

std::optional<MeterProcedure> SerialMeter::busyFor(const std::string& requester) const {
    // Because admit() refuses while another program's procedure runs, the names that are not empty
    // are all the same one. The loop gives the lowest procedure of that program, or nullopt when
    // it is the requester itself. It relies on the enumerators counting up from 0 to below
    // kMeterProcedureCount.
    for (std::size_t i = 0; i < kMeterProcedureCount; ++i) {
        if (!m_startedBy[i].empty() && m_startedBy[i] != requester) {
            return static_cast<MeterProcedure>(i);
        }
    }
    return std::nullopt;
}

bool SerialMeter::admit(MeterProcedure procedure, const std::string& requester) {
    if (busyFor(requester)) {
        refuse(procedure, requester);
        return false;
    }
    // A repeat by the same program gets here too: the name is written over with itself and a start
    // is reported again.
    m_startedBy[indexOf(procedure)] = requester;
    report(ProcedureStartedEvent{procedure, requester});
    return true;
}

// A procedure refused while the same program's is under way has not ended: that one's end is
// still to come.
void SerialMeter::refuse(MeterProcedure procedure, const std::string& requester) {
    // busyFor() finds nothing when the program stands in its own way, hence the fallback. If A
    // asks for a store during its own store, the refusal names the store and no end is reported.
    // If B asks during A's store, B gets the refusal and then the end of its own request.
    const MeterProcedure busyWith = busyFor(requester).value_or(procedure);
    const bool ownUnderWay = startedBy(procedure) == requester;
    report(busyRefusal(busyWith, requester));
    if (!ownUnderWay) {
        report(ProcedureEndedEvent{procedure, requester});
    }
}

FailedEvent SerialMeter::busyRefusal(MeterProcedure busyWith, const std::string& requester) const {
    // The exception is made for its text alone and is not thrown.
    return {FailureKind::Busy, meterBusyError(busyWith, startedBy(busyWith)).what(), requester};
}

// The procedure is free again before its result is told, so that a program that starts it again
// on hearing the result keeps the new one; its end is told after the result, so that whoever
// stops listening at the end has had the result.
template <class Compute>
auto SerialMeter::failingWith(MeterProcedure procedure, Compute&& compute) {
    try {
        return compute();
    } catch (...) {
        // The name stays in m_startedBy until failed() runs, so the requester can still be told
        // and other programs are still refused. Throwing on skips the rest of the calling listener
        // method, so no command is sent and finish() is not reached there.
        m_failing.push_back(procedure);
        throw;
    }
}

template <class TellResult>
void SerialMeter::finish(MeterProcedure procedure, TellResult&& tellResult) {
    // Taken out as a copy, since a listener that starts the procedure again during tellResult()
    // writes a new name into the same slot. Whether the procedure was under way is not checked: if
    // nobody asked for it, the name is empty and both reports still go out.
    const std::string requester = std::exchange(m_startedBy[indexOf(procedure)], {});
    tellResult(requester);
    report(ProcedureEndedEvent{procedure, requester});
}

std::optional<MeterProcedure> SerialMeter::procedureUnderWay() const {
    for (std::size_t i = 0; i < kMeterProcedureCount; ++i) {
        if (!m_startedBy[i].empty()) {
            return static_cast<MeterProcedure>(i);
        }
    }
    return std::nullopt;
}

// The reference is to the slot itself, which finish() empties; copy the name to keep it past the
// procedure's end.
const std::string& SerialMeter::startedBy(MeterProcedure procedure) const {
    return m_startedBy[indexOf(procedure)];
}

HelloEvent SerialMeter::hello() const {
    // Looked up once, so that the procedure and the name of its requester belong together. When
    // one program has several under way, only the lowest is told.
    const std::optional<MeterProcedure> procedure = procedureUnderWay();
    return {.version = kMeterProtocolVersion,
            .holder = requesterName(),
            .port = portName(),
            .device = device().devicePath.toStdString(),
            .identity = device().identity.toStdString(),
            .unit = unit(),
            .link = linkState(),
            .gain = gainAsRead(),
            .zeroOffset = zeroOffsetAsRead(),
            .tickInterval = tickInterval(),
            .procedure = procedure,
            .procedureStartedBy = procedure ? startedBy(*procedure) : std::string(),
            .holderProgram = m_requester.program,
            .holderProcess = m_requester.process};
}

std::string SerialMeter::portName() const {
    return "COM" + std::to_string(m_session.portNumber());
}

std::string SerialMeter::portDescription() const {
    return portDescriptionText(m_session.portNumber(), m_session.device());
}

void SerialMeter::close() {
    m_session.port().close();
}

void SerialMeter::unitKnown(PowerUnit unit) {
    report(UnitEvent{unit});
}

void SerialMeter::powerReplied(double power) {
    report(ReplyEvent{power});
}

void SerialMeter::readingAccepted(double power) {
    // The time is that of accepting the reading, not of asking for it.
    report(ReadingEvent{power, m_clock.wallTimeMs()});
}

void SerialMeter::panelGainRead(double cala) {
    // Does not end the panel refresh; the zero offset does, in panelZeroOffsetRead().
    report(PanelGainEvent{cala});
}

void SerialMeter::panelZeroOffsetRead(double calb) {
    finish(MeterProcedure::PanelRefresh,
           [&](const std::string& /*requester*/) { report(PanelZeroOffsetEvent{calb}); });
}

// Runs inside the session's tick: a refusal thrown here reaches failed() once the tick is over,
// and the procedure ends after it.
void SerialMeter::gainCalibrationReading(double power) {
    if (!startedBy(MeterProcedure::ParameterReading).empty()) {
        const MeterParameters parameters{
            .gain = m_session.cala(), .zeroOffset = m_session.calb(), .offset = m_session.offset()};
        // The reading of the parameters is finished before the calibration is worked out, so its
        // requester has the values even when the calibration is then refused.
        finish(MeterProcedure::ParameterReading, [&](const std::string& requester) {
            report(ParametersEvent{parameters, requester});
        });
        if (startedBy(MeterProcedure::GainCalibration).empty()) {
            return;
        }
    }
    // The command is worked out completely before anything is sent, so a reading that cannot be
    // used leaves the meter's gain as it was.
    const GainCalibration calibration = failingWith(MeterProcedure::GainCalibration, [&] {
        return gainCalibrationFor(m_session, m_referencePower, power);
    });
    // Sent before finish() frees the procedure, so that whatever a listener sends on hearing the
    // result comes after the calibration command.
    m_session.sendCommand(calibration.command);
    finish(MeterProcedure::GainCalibration, [&](const std::string& requester) {
        report(GainCalibratedEvent{.reading = power,
                                   .reference = m_referencePower,
                                   .gain = calibration.gain,
                                   .command = calibration.command,
                                   .startedBy = requester});
    });
}

void SerialMeter::zeroCalibrationReading(double power) {
    // Works as in the gain calibration: a throw ends the procedure through failed(), and the
    // command goes out before the result is told.
    const std::string command = failingWith(MeterProcedure::ZeroCalibration, [&] {
        return zeroCalibrationCommandFor(power, m_session.unit());
    });
    m_session.sendCommand(command);
    finish(MeterProcedure::ZeroCalibration, [&](const std::string& requester) {
        report(ZeroCalibratedEvent{.reading = power, .command = command, .startedBy = requester});
    });
}

void SerialMeter::parametersStored(const std::optional<std::string>& answer) {
    // A missing answer ends the store as well; the event then carries nullopt.
    finish(MeterProcedure::ParameterStore,
           [&](const std::string& /*requester*/) { report(StoredEvent{answer}); });
}

MeterLinkState SerialMeter::linkState() const {
    return meterLinkState(m_session.linkState());
}

void SerialMeter::linkStateChanged(MeterSession::LinkState state) {
    report(LinkEvent{meterLinkState(state)});
}

void SerialMeter::paceChanged(std::chrono::milliseconds tickInterval) {
    report(PaceEvent{tickInterval});
}

void SerialMeter::failed(std::exception_ptr error) {
    // Emptied before anything is reported, so a later failure does not find these procedures
    // again.
    const std::vector<MeterProcedure> failing = std::exchange(m_failing, {});
    if (failing.empty()) {
        // No procedure's calculation failed, so the error is told under this program's own name
        // and no procedure is ended.
        report(failureOf(error, m_requester.name));
    }
    for (const MeterProcedure procedure : failing) {
        // If B's gain calibration failed, B is told the failure and then its ProcedureEndedEvent.
        // The same error can be rethrown for each procedure in the list.
        finish(procedure,
               [&](const std::string& requester) { report(failureOf(error, requester)); });
    }
}
