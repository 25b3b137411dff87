// SPDX-License-Identifier: MIT
// The meter on a serial port this program holds.
#include "serial_meter.h"

#include "calibration_commands.h"

#include <QString>
#include <utility>

namespace {

std::size_t indexOf(MeterProcedure procedure) {
    return static_cast<std::size_t>(procedure);
}

} // namespace

std::string procedureText(MeterProcedure procedure) {
    switch (procedure) {
    case MeterProcedure::PanelRefresh:
        return "a reading of its calibration data";
    case MeterProcedure::GainCalibration:
        return "a power calibration";
    case MeterProcedure::ZeroCalibration:
        return "a zero calibration";
    case MeterProcedure::ParameterReading:
        return "a reading of its parameters";
    }
    return "a procedure";
}

SerialMeter::SerialMeter(Clock& clock, PortMap ports, std::string requesterName)
    : m_clock(clock), m_session(clock, std::move(ports), *this),
      m_requesterName(std::move(requesterName)) {}

MeterSession::Opening SerialMeter::open(int portNumber) {
    m_startedBy = {};
    return m_session.open(portNumber);
}

bool SerialMeter::tick() {
    return m_session.tick();
}

std::chrono::milliseconds SerialMeter::tickInterval() const {
    return m_session.tickInterval();
}

void SerialMeter::sendCommand(std::string_view command) {
    m_session.sendCommand(command);
}

void SerialMeter::storeParameters() {
    storeParametersNow();
}

std::optional<std::string> SerialMeter::storeParametersNow() {
    const std::optional<std::string> answer = m_session.saveAllParameters();
    report([&](Meter::Listener& listener) { listener.parametersStored(answer); });
    return answer;
}

void SerialMeter::refreshPanelFor(const std::string& requester) {
    if (admit(MeterProcedure::PanelRefresh, requester)) {
        m_session.refreshPanel();
    }
}

void SerialMeter::calibrateGainFor(double referencePower, const std::string& requester) {
    if (admit(MeterProcedure::GainCalibration, requester)) {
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
    if (admit(MeterProcedure::ParameterReading, requester)) {
        m_session.startGainCalibration();
    }
}

bool SerialMeter::admit(MeterProcedure procedure, const std::string& requester) {
    for (std::size_t i = 0; i < kMeterProcedureCount; ++i) {
        if (!m_startedBy[i].empty() && m_startedBy[i] != requester) {
            const auto busyWith = static_cast<MeterProcedure>(i);
            const std::exception_ptr refusal = std::make_exception_ptr(
                MeterBusyError(QStringLiteral("The meter is busy with %1 started by %2.")
                                   .arg(QString::fromStdString(procedureText(busyWith)),
                                        QString::fromStdString(m_startedBy[i]))));
            report([&](Meter::Listener& listener) {
                listener.failed(refusal, requester);
                listener.procedureEnded(procedure, requester);
            });
            return false;
        }
    }
    m_startedBy[indexOf(procedure)] = requester;
    return true;
}

void SerialMeter::end(MeterProcedure procedure) {
    const std::string requester = std::exchange(m_startedBy[indexOf(procedure)], {});
    report([&](Meter::Listener& listener) { listener.procedureEnded(procedure, requester); });
}

std::optional<MeterProcedure> SerialMeter::procedureUnderWay() const {
    for (std::size_t i = 0; i < kMeterProcedureCount; ++i) {
        if (!m_startedBy[i].empty()) {
            return static_cast<MeterProcedure>(i);
        }
    }
    return std::nullopt;
}

const std::string& SerialMeter::startedBy(MeterProcedure procedure) const {
    return m_startedBy[indexOf(procedure)];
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
    report([&](Meter::Listener& listener) { listener.unitKnown(unit); });
}

void SerialMeter::powerReplied(double power) {
    report([&](Meter::Listener& listener) { listener.powerReplied(power); });
}

void SerialMeter::readingAccepted(double power) {
    const std::int64_t clockMs = m_clock.wallTimeMs();
    report([&](Meter::Listener& listener) { listener.readingAccepted(power, clockMs); });
}

void SerialMeter::panelGainRead(double cala) {
    report([&](Meter::Listener& listener) { listener.panelGainRead(cala); });
}

void SerialMeter::panelZeroOffsetRead(double calb) {
    report([&](Meter::Listener& listener) { listener.panelZeroOffsetRead(calb); });
    end(MeterProcedure::PanelRefresh);
}

// Runs inside the session's tick: a refusal thrown here reaches failed() once the tick is over,
// and the procedure is over either way.
void SerialMeter::gainCalibrationReading(double power) {
    if (!startedBy(MeterProcedure::ParameterReading).empty()) {
        const std::string requester = startedBy(MeterProcedure::ParameterReading);
        end(MeterProcedure::ParameterReading);
        const MeterParameters parameters{
            .gain = m_session.cala(), .zeroOffset = m_session.calb(), .offset = m_session.offset()};
        report([&](Meter::Listener& listener) { listener.parametersRead(parameters, requester); });
        if (startedBy(MeterProcedure::GainCalibration).empty()) {
            return;
        }
    }
    const std::string requester = startedBy(MeterProcedure::GainCalibration);
    end(MeterProcedure::GainCalibration);
    // A gain that cannot be had is its requester's to hear.
    m_failureConcerns = requester;
    const GainCalibration calibration = gainCalibrationFor(m_session, m_referencePower, power);
    m_session.sendCommand(calibration.command);
    const GainCalibrated result{.reading = power,
                                .referencePower = m_referencePower,
                                .calibration = calibration,
                                .startedBy = requester};
    m_failureConcerns.clear();
    report([&](Meter::Listener& listener) { listener.gainCalibrated(result); });
}

void SerialMeter::zeroCalibrationReading(double power) {
    const std::string requester = startedBy(MeterProcedure::ZeroCalibration);
    end(MeterProcedure::ZeroCalibration);
    m_failureConcerns = requester;
    const std::string command = zeroCalibrationCommandFor(power, m_session.unit());
    m_session.sendCommand(command);
    const ZeroCalibrated result{.reading = power, .command = command, .startedBy = requester};
    m_failureConcerns.clear();
    report([&](Meter::Listener& listener) { listener.zeroCalibrated(result); });
}

void SerialMeter::linkStateChanged(MeterSession::LinkState state) {
    report([&](Meter::Listener& listener) { listener.linkStateChanged(state); });
}

void SerialMeter::paceChanged(std::chrono::milliseconds tickInterval) {
    report([&](Meter::Listener& listener) { listener.paceChanged(tickInterval); });
}

void SerialMeter::failed(std::exception_ptr error) {
    std::string concerns = std::exchange(m_failureConcerns, {});
    if (concerns.empty()) {
        concerns = m_requesterName;
    }
    report([&](Meter::Listener& listener) { listener.failed(error, concerns); });
}
