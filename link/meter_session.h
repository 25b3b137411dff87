// SPDX-License-Identifier: MIT
// The meter's dialogue over time: the chosen port, the polling cycle with its query priority, the
// stages of the calibration procedures, and the link's life (answering, lost, unplugged) with its
// probing and reopening. One tick at a time, it tells its listener what happened; nothing here
// knows a window.
#pragma once

#include "clock.h"
#include "meter_stages.h"
#include "port_map.h"
#include "power_unit.h"
#include "serial_link.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class MeterSession {
public:
    // The meter answering; lost with the port open, probed with the status query; unplugged with
    // the port closed, its device looked for again.
    enum class LinkState : std::uint8_t { Answering, Lost, Unplugged };

    class Listener {
    public:
        virtual ~Listener() = default;
        // The status reply told the meter's unit, after the port was opened or the meter found
        // again.
        virtual void unitKnown(PowerUnit unit) = 0;
        // A power reply was read: the number it holds, or the last one when it holds none.
        virtual void powerReplied(double power) = 0;
        // A reading inside the validity window, after the calibrations waiting for it.
        virtual void readingAccepted(double power) = 0;
        // The panel refresh read the meter's gain, then its zero offset.
        virtual void panelGainRead(double cala) = 0;
        virtual void panelZeroOffsetRead(double calb) = 0;
        // The reading a gain or zero calibration waited for: the listener works out the new
        // parameter and sends it, or refuses by throwing. The reading is accepted either way, and
        // a refusal reaches failed() once the tick is over.
        virtual void gainCalibrationReading(double power) = 0;
        virtual void zeroCalibrationReading(double power) = 0;
        // What the meter answered the store command with; nothing when it gave no answer.
        virtual void parametersStored(const std::optional<std::string>& answer) = 0;
        virtual void linkStateChanged(LinkState state) = 0;
        // The tick's period changed: slower while a zero calibration waits, back after.
        virtual void paceChanged(std::chrono::milliseconds tickInterval) = 0;
        // What went wrong in a tick that finished once its reply was in, for the error box.
        virtual void failed(std::exception_ptr error) = 0;
    };

    // The port `number` would be, and whether it could be had.
    struct Opening {
        std::optional<MappedPort> device;
        PortAccess access;
    };

    MeterSession(Clock& clock, PortMap ports, Listener& listener);

    PortMap& ports() { return m_ports; }
    // Opens the port's device (the port list read afresh first), exclusively, at 9600 8N1; the
    // port is kept by its number and its adapter's identity, so it is found again if unplugged.
    Opening open(int portNumber);
    // The same, the device opened on a thread of its own (see SerialLink::openInBackground) and
    // `opened` told on this one.
    void openInBackground(int portNumber, std::function<void(const Opening&)> opened);

    // One tick of the cycle: a query goes out, or the reply of the last one is read (the rest of
    // the tick follows when it is in); a lost meter is probed and an unplugged one looked for.
    // False when the tick found a reply still being read and did nothing.
    bool tick();
    std::chrono::milliseconds tickInterval() const { return m_tickInterval; }

    // The operator's commands.
    void refreshPanel();
    void startGainCalibration();
    // Clears the meter's offsets and takes the next reading as the zero, at a slower pace.
    void startZeroCalibration();
    // Writes the command's bytes as they are, nothing added.
    void sendCommand(std::string_view command);
    // Reads one reply into lastReply(); false, the last reply kept, when nothing came.
    bool readReply();
    // Stores the meter's parameters: the store command goes out at the next sending tick, and its
    // answer, read once the meter has had its answer time, reaches parametersStored().
    void storeParameters();

    SerialLink& port() { return m_port; }
    const SerialLink& port() const { return m_port; }
    LinkState linkState() const { return m_linkState; }
    // The last reply that brought at least one byte, up to its first NUL.
    const std::string& lastReply() const { return m_lastReply; }
    // The last power reading and the meter's unit and parameters, as last read.
    double power() const { return m_power; }
    PowerUnit unit() const { return m_unit; }
    double cala() const { return m_cala; }
    double calb() const { return m_calb; }
    double offset() const { return m_offset; }
    // The gain and the zero offset as last read from the meter; nothing until they are.
    std::optional<double> gainAsRead() const;
    std::optional<double> zeroOffsetAsRead() const;
    // The chosen port's number and the device it was last opened as.
    int portNumber() const { return m_portNumber; }
    const MappedPort& device() const { return m_device; }
    bool statusKnown() const { return m_statusKnown; }
    bool awaitingReply() const { return m_awaitingReply; }
    GainCalibrationStage calState() const { return m_calState; }
    PanelRefreshStage panelState() const { return m_panelState; }
    ZeroCalibrationStage zeroState() const { return m_zeroState; }
    ParameterStoreStage storeState() const { return m_storeState; }

private:
    Opening openedOn(int portNumber, const MappedPort& device, const PortAccess& access);
    void sendNextQuery();
    void sendStore();
    void readStoreAnswerWhenDue();
    void takeStoreAnswer(bool replied);
    // A store whose answer can no longer come ends with none.
    void endStoreUnanswered();
    void askStatus();
    // Starts reading the reply; the step runs with it once it is in.
    void readReplyThen(void (MeterSession::*step)(bool replied));
    bool takeReply(const std::string& received);
    void readQueryReply();
    void takeQueryReply(bool replied);
    void takePowerReading(bool replied);
    void takeStatusReply();
    void meterLost();
    void meterUnplugged();
    void setLinkState(LinkState state);
    bool linkAttemptDue();
    void probeWhenDue();
    void readProbeReply();
    void takeProbeReply(bool replied);
    void reopenWhenDue();
    // The device found again is open: it is probed as a lost meter is.
    void reopened(const MappedPort& device);
    void setPace(std::chrono::milliseconds tickInterval);

    Clock& m_clock;
    PortMap m_ports;
    Listener& m_listener;
    SerialLink m_port;
    // The port the operator chose, kept through unplugging: its number and its device, whose
    // identity finds its adapter under another device name.
    int m_portNumber = 0;
    MappedPort m_device;
    std::chrono::milliseconds m_tickInterval;
    LinkState m_linkState = LinkState::Answering;
    int m_silentPowerReplies = 0;
    std::optional<Clock::TimePoint> m_lastLinkAttempt;

    std::string m_lastReply;
    double m_power = 0.0;
    PowerUnit m_unit = PowerUnit::Milliwatt;
    double m_cala = 1.0;
    double m_calb = 0.0;
    double m_offset = 0.0;
    bool m_calaRead = false;
    bool m_calbRead = false;
    bool m_awaitingReply = false;
    bool m_statusKnown = false;
    bool m_powerPending = false;
    GainCalibrationStage m_calState = GainCalibrationStage::Idle;
    PanelRefreshStage m_panelState = PanelRefreshStage::Idle;
    ZeroCalibrationStage m_zeroState = ZeroCalibrationStage::Idle;
    ParameterStoreStage m_storeState = ParameterStoreStage::Idle;
    Clock::TimePoint m_storeSentAt;
};
