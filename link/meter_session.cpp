// SPDX-License-Identifier: MIT
// The meter's dialogue over time. One tick sends a query, the next reads its reply and hands it
// on. It never stops: a lost meter is probed until it answers, an unplugged one looked for until
// it is back.
#include "meter_session.h"

#include "meter_commands.h"
#include "meter_replies.h"
#include "polling_pace.h"
#include "reading_window.h"

namespace {

// A meter that leaves this many power queries in a row unanswered is lost.
constexpr int kSilentRepliesForLostMeter = 3;
// How often a lost meter is probed, or an unplugged one looked for: every fourth tick, with half
// a tick's room for the timer's jitter. A meter that answers again shows a reading within 1.5 s.
constexpr std::chrono::milliseconds kLinkAttemptPeriod = kPollingInterval * 7 / 2;
// The zero reading is taken at one tick a second, giving the meter time to settle after its
// offsets were cleared.
constexpr std::chrono::milliseconds kZeroCalibrationTick{1000};
// The meter answers the store command within this time, and hears nothing else meanwhile.
constexpr std::chrono::milliseconds kSaveAnswerTime{500};

// Runs a calibration step whose failure must not cut the tick short: the reading is still
// accepted, and the failure is passed on once the tick has finished.
template <class Step> void runKeepingTheTick(std::exception_ptr& failure, Step&& step) {
    try {
        step();
    } catch (...) {
        failure = std::current_exception();
    }
}

using Gain = GainCalibrationStage;
using Panel = PanelRefreshStage;
using Zero = ZeroCalibrationStage;
using Store = ParameterStoreStage;

} // namespace

MeterSession::MeterSession(Clock& clock, PortMap ports, Listener& listener)
    : m_clock(clock), m_ports(std::move(ports)), m_listener(listener),
      m_tickInterval(kPollingInterval) {}

MeterSession::Opening MeterSession::open(int portNumber) {
    m_ports.refresh();
    const std::optional<MappedPort> device = m_ports.port(portNumber);
    if (!device) {
        return {};
    }
    return openedOn(portNumber, *device, m_port.open(device->devicePath));
}

void MeterSession::openInBackground(int portNumber, std::function<void(const Opening&)> opened) {
    m_ports.refresh();
    const std::optional<MappedPort> device = m_ports.port(portNumber);
    if (!device) {
        opened({});
        return;
    }
    m_port.openInBackground(
        device->devicePath,
        [this, portNumber, device = *device, opened = std::move(opened)](const PortAccess& access) {
            opened(openedOn(portNumber, device, access));
        });
}

MeterSession::Opening MeterSession::openedOn(int portNumber, const MappedPort& device,
                                             const PortAccess& access) {
    if (access.result == PortAccess::Result::Free) {
        m_portNumber = portNumber;
        m_device = device;
        m_calaRead = false;
        m_calbRead = false;
    }
    return {device, access};
}

bool MeterSession::tick() {
    // The tick that started a read goes on when the reply is in; until then nothing else goes
    // out, so the dialogue keeps its order.
    if (m_port.readPending()) {
        return false;
    }
    // A command's own write may have found the device gone since the last tick.
    if (m_linkState != LinkState::Unplugged && !m_port.isOpen()) {
        meterUnplugged();
    }
    switch (m_linkState) {
    case LinkState::Answering:
        if (m_storeState == Store::AwaitAnswer) {
            readStoreAnswerWhenDue();
        } else if (m_awaitingReply) {
            readQueryReply();
        } else if (m_statusKnown && m_storeState == Store::Send) {
            sendStore();
        } else {
            sendNextQuery();
        }
        break;
    case LinkState::Lost:
        m_awaitingReply ? readProbeReply() : probeWhenDue();
        break;
    case LinkState::Unplugged:
        reopenWhenDue();
        break;
    }
    if (m_linkState != LinkState::Unplugged && !m_port.isOpen()) {
        meterUnplugged();
    }
    return true;
}

void MeterSession::refreshPanel() {
    m_panelState = Panel::AskGain;
}

void MeterSession::startGainCalibration() {
    m_calState = Gain::AskGain;
}

void MeterSession::startZeroCalibration() {
    sendCommand(kDeleteOffsetCommand);
    sendCommand(kZeroOffsetResetCommand);
    m_zeroState = Zero::AwaitPowerQuery;
    setPace(kZeroCalibrationTick);
}

void MeterSession::sendCommand(std::string_view command) {
    m_port.write(command);
}

bool MeterSession::readReply() {
    return takeReply(m_port.read());
}

void MeterSession::storeParameters() {
    if (m_storeState == Store::Idle) {
        m_storeState = Store::Send;
    }
}

// It goes out on a sending tick, after the reading tick took the last query's reply, so the
// answer read afterwards is the store's.
void MeterSession::sendStore() {
    sendCommand(kSaveAllCommand);
    m_storeState = Store::AwaitAnswer;
    m_storeSentAt = m_clock.now();
}

void MeterSession::readStoreAnswerWhenDue() {
    if (m_clock.now() - m_storeSentAt < kSaveAnswerTime) {
        return;
    }
    readReplyThen(&MeterSession::takeStoreAnswer);
}

void MeterSession::takeStoreAnswer(bool replied) {
    m_storeState = Store::Idle;
    m_listener.parametersStored(replied ? std::optional(m_lastReply) : std::nullopt);
}

void MeterSession::endStoreUnanswered() {
    if (m_storeState == Store::AwaitAnswer) {
        m_storeState = Store::Idle;
        m_listener.parametersStored(std::nullopt);
    }
}

void MeterSession::sendNextQuery() {
    m_awaitingReply = true;
    if (!m_statusKnown) {
        askStatus();
    } else if (m_calState == Gain::AskGain) {
        m_calState = Gain::AwaitGain;
        sendCommand(kGainQuery);
    } else if (m_panelState == Panel::AskGain) {
        m_panelState = Panel::AwaitGain;
        sendCommand(kGainQuery);
    } else if (m_calState == Gain::AskZeroOffset) {
        m_calState = Gain::AwaitZeroOffset;
        sendCommand(kZeroOffsetQuery);
    } else if (m_panelState == Panel::AskZeroOffset) {
        m_panelState = Panel::AwaitZeroOffset;
        sendCommand(kZeroOffsetQuery);
    } else if (m_calState == Gain::AskOffset) {
        m_calState = Gain::AwaitOffset;
        sendCommand(kOffsetQuery);
    } else {
        if (m_zeroState == Zero::AwaitPowerQuery) {
            m_zeroState = Zero::AwaitReading;
        }
        sendCommand(kPowerQuery);
        m_powerPending = true;
    }
}

void MeterSession::askStatus() {
    // The unit is read from the status reply alone: a late answer to an earlier query, left on
    // the line, would otherwise be taken for it, and a W meter read as mW.
    m_port.discardInput();
    sendCommand(kStatusQuery);
}

void MeterSession::readReplyThen(void (MeterSession::*step)(bool replied)) {
    m_port.startRead([this, step](const std::string& received) {
        try {
            (this->*step)(takeReply(received));
        } catch (...) {
            m_listener.failed(std::current_exception());
        }
    });
}

bool MeterSession::takeReply(const std::string& received) {
    if (received.empty()) {
        return false;
    }
    // A reply is text up to its first NUL byte.
    m_lastReply = received.substr(0, received.find('\0'));
    return true;
}

void MeterSession::readQueryReply() {
    m_awaitingReply = false;
    readReplyThen(&MeterSession::takeQueryReply);
}

void MeterSession::takeQueryReply(bool replied) {
    // The device has gone: no reply will come, and none is to be made up from the last one.
    if (!m_port.isOpen()) {
        meterUnplugged();
        return;
    }
    if (replied) {
        m_silentPowerReplies = 0;
    }

    if (!m_statusKnown) {
        m_statusKnown = true;
        takeStatusReply();
    } else if (m_calState == Gain::AwaitGain) {
        m_calState = Gain::AskZeroOffset;
        m_cala = parseCalaReply(m_lastReply, m_cala);
        m_calaRead = m_calaRead || replied;
    } else if (m_panelState == Panel::AwaitGain) {
        m_cala = parseCalaReply(m_lastReply, m_cala);
        m_calaRead = m_calaRead || replied;
        m_listener.panelGainRead(m_cala);
        m_panelState = Panel::AskZeroOffset;
    } else if (m_calState == Gain::AwaitZeroOffset) {
        m_calState = Gain::AskOffset;
        m_calb = parseCalbReply(m_lastReply);
        m_calbRead = m_calbRead || replied;
    } else if (m_panelState == Panel::AwaitZeroOffset) {
        m_panelState = Panel::Idle;
        m_calb = parseCalbReply(m_lastReply);
        m_calbRead = m_calbRead || replied;
        m_listener.panelZeroOffsetRead(m_calb);
    } else if (m_calState == Gain::AwaitOffset) {
        m_calState = Gain::AwaitReading;
        m_offset = parseOffsetReply(m_lastReply);
    } else if (m_powerPending) {
        // Only a power query's reply is a reading; one that answers nothing awaited is dropped,
        // never taken for the last power again.
        takePowerReading(replied);
    }
}

void MeterSession::takeStatusReply() {
    m_unit = statusReplyUnit(m_lastReply);
    m_listener.unitKnown(m_unit);
}

void MeterSession::takePowerReading(bool replied) {
    m_powerPending = false;
    // Silence is not a reading: the last value is neither shown as live nor recorded again.
    if (!replied) {
        if (++m_silentPowerReplies >= kSilentRepliesForLostMeter) {
            meterLost();
        }
        return;
    }
    if (const std::optional<double> reading = scanPowerReply(m_lastReply)) {
        m_power = *reading;
    }
    m_listener.powerReplied(m_power);
    if (!isValidReading(m_power)) {
        meterLost();
        return;
    }

    std::exception_ptr calibrationFailure;
    if (m_calState == Gain::AwaitReading) {
        m_calState = Gain::Idle;
        runKeepingTheTick(calibrationFailure,
                          [this] { m_listener.gainCalibrationReading(m_power); });
    }
    if (m_zeroState == Zero::AwaitReading) {
        // The procedure is over either way: the cycle goes back to its pace.
        m_zeroState = Zero::Idle;
        setPace(kPollingInterval);
        runKeepingTheTick(calibrationFailure,
                          [this] { m_listener.zeroCalibrationReading(m_power); });
    }
    m_listener.readingAccepted(m_power);
    if (calibrationFailure) {
        std::rethrow_exception(calibrationFailure);
    }
}

void MeterSession::meterLost() {
    endStoreUnanswered();
    m_awaitingReply = false;
    m_powerPending = false;
    m_silentPowerReplies = 0;
    m_calState = askAgain(m_calState);
    m_panelState = askAgain(m_panelState);
    setLinkState(LinkState::Lost);
}

void MeterSession::meterUnplugged() {
    // Closed at once, so the system can free the device and nothing is retried on it.
    m_port.close();
    meterLost();
    setLinkState(LinkState::Unplugged);
}

void MeterSession::setLinkState(LinkState state) {
    m_linkState = state;
    m_listener.linkStateChanged(state);
}

bool MeterSession::linkAttemptDue() {
    const Clock::TimePoint now = m_clock.now();
    if (m_lastLinkAttempt && now - *m_lastLinkAttempt < kLinkAttemptPeriod) {
        return false;
    }
    m_lastLinkAttempt = now;
    return true;
}

void MeterSession::probeWhenDue() {
    if (!linkAttemptDue()) {
        return;
    }
    m_awaitingReply = true;
    askStatus();
}

void MeterSession::readProbeReply() {
    m_awaitingReply = false;
    readReplyThen(&MeterSession::takeProbeReply);
}

void MeterSession::takeProbeReply(bool replied) {
    if (!replied) {
        return;
    }
    // Back as after opening the port: another meter may have been plugged in, so its unit is
    // taken afresh.
    takeStatusReply();
    setLinkState(LinkState::Answering);
    // The first query goes out at once: the meter has been missed long enough.
    sendNextQuery();
}

void MeterSession::reopenWhenDue() {
    if (m_port.openPending() || !linkAttemptDue()) {
        return;
    }
    const std::optional<MappedPort> device = m_ports.portAgain(m_portNumber, m_device.identity);
    if (!device) {
        return;
    }
    // Opened beside the event loop, as at the first open: a run goes on being drawn meanwhile.
    m_port.openInBackground(device->devicePath, [this, device = *device](const PortAccess& access) {
        if (access.result == PortAccess::Result::Free) {
            reopened(device);
        }
    });
}

void MeterSession::reopened(const MappedPort& device) {
    m_device = device;
    setLinkState(LinkState::Lost);
    m_awaitingReply = true;
    askStatus();
}

void MeterSession::setPace(std::chrono::milliseconds tickInterval) {
    m_tickInterval = tickInterval;
    m_listener.paceChanged(tickInterval);
}

std::optional<double> MeterSession::gainAsRead() const {
    return m_calaRead ? std::optional(m_cala) : std::nullopt;
}

std::optional<double> MeterSession::zeroOffsetAsRead() const {
    return m_calbRead ? std::optional(m_calb) : std::nullopt;
}
