// SPDX-License-Identifier: MIT
// Each report of a meter as the event that tells it.
#include "meter_event_relay.h"

#include "calibration_error.h"
#include "serial_meter.h"

namespace {

// Turns each callback of a meter into one event value and hands it to relay(), keeping no state
// between calls. Failures take a path of their own: failureOf() sorts the exception into a kind
// and a message, and relayFailure() receives these together with who asked.
FailedEvent failureOf(std::exception_ptr error) {
    try {
        // Rethrowing is how the exception's type is found, so `error` must hold one. Handlers are
        // tried in order: the particular types have to stay ahead of std::exception.
        std::rethrow_exception(error);
    } catch (const MeterBusyError& busy) {
        return {FailureKind::Busy, busy.what()};
    } catch (const CalibrationError& calibration) {
        return {FailureKind::Calibration, calibration.what()};
    } catch (const std::exception& other) {
        return {FailureKind::Other, other.what()};
    } catch (...) {
        // What was thrown is no std::exception here, so it has no what() to quote.
        return {FailureKind::Other, "An unknown error."};
    }
}

} // namespace

void MeterEventRelay::unitKnown(PowerUnit unit) {
    relay(UnitEvent{unit});
}

void MeterEventRelay::powerReplied(double power) {
    relay(ReplyEvent{power});
}

// The event carries no unit: MeterBench takes that from the meter's unit() when it hears the
// reading.
void MeterEventRelay::readingAccepted(double power, std::int64_t clockMs) {
    relay(ReadingEvent{power, clockMs});
}

void MeterEventRelay::panelGainRead(double cala) {
    relay(PanelGainEvent{cala});
}

void MeterEventRelay::panelZeroOffsetRead(double calb) {
    relay(PanelZeroOffsetEvent{calb});
}

// The nested calibration is flattened, its gain and command becoming fields of the event.
void MeterEventRelay::gainCalibrated(const GainCalibrated& result) {
    relay(GainCalibratedEvent{result.reading, result.referencePower, result.calibration.gain,
                              result.calibration.command, result.startedBy});
}

void MeterEventRelay::zeroCalibrated(const ZeroCalibrated& result) {
    relay(ZeroCalibratedEvent{result.reading, result.command, result.startedBy});
}

void MeterEventRelay::parametersRead(const MeterParameters& parameters,
                                     const std::string& askedBy) {
    relay(ParametersEvent{parameters, askedBy});
}

void MeterEventRelay::procedureStarted(MeterProcedure procedure, const std::string& startedBy) {
    relay(ProcedureStartedEvent{procedure, startedBy});
}

void MeterEventRelay::procedureEnded(MeterProcedure procedure, const std::string& askedBy) {
    relay(ProcedureEndedEvent{procedure, askedBy});
}

void MeterEventRelay::parametersStored(const std::optional<std::string>& answer) {
    relay(StoredEvent{answer});
}

// On any state but Answering, MeterBench forgets the meter's newest reading.
void MeterEventRelay::linkStateChanged(MeterLinkState state) {
    relay(LinkEvent{state});
}

// MeterBench sets the meter's timer to this interval.
void MeterEventRelay::paceChanged(std::chrono::milliseconds tickInterval) {
    relay(PaceEvent{tickInterval});
}

void MeterEventRelay::failed(std::exception_ptr error, const std::string& askedBy) {
    relayFailure(failureOf(error), askedBy);
}
