// SPDX-License-Identifier: MIT
// The meter on the port the operator chose, whoever holds it: held here and served to the other
// laserpower programs that want it, or joined through the laserpower that holds it, and taken
// over when that one ends.
#pragma once

#include "holder_search.h"
#include "meter_on_port.h"
#include "meter_server.h"
#include "serial_meter.h"
#include "shared_meter.h"

#include <QDeadlineTimer>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class PortMeter final : public MeterOnPort, private Meter::Listener {
public:
    // The server's lines about the programs that join and leave come as LogEvents.
    PortMeter(Clock& clock, PortMap ports, Requester requester,
              QString systemFolder = kSystemMeterSocketFolder);
    ~PortMeter() override;

    PortMap& ports() override { return m_serial.ports(); }
    int portNumber() const override { return m_portNumber; }
    // A port another laserpower is just opening is joined once it serves.
    void startOpening(int portNumber, Opened opened) override;
    PortOpening open(int portNumber) override;
    bool isShared() const override { return m_shared != nullptr; }
    std::string holderName() const override;
    std::optional<QString> servedAt() const override;
    // The held meter's as its server tells it, served or not; as the joined meter stands while
    // joined.
    HelloEvent hello() override;
    // The meter held here, its server, and the joined one; each only while it is the one in use.
    SerialMeter* held() { return m_shared ? nullptr : &m_serial; }
    const SerialMeter* held() const { return m_shared ? nullptr : &m_serial; }
    MeterServer* server() { return m_server.get(); }
    SharedMeter* joined() { return m_shared.get(); }
    void completePendingRead() override;

    // Held: the serial dialogue's tick. Joined: the holder's readings come by themselves, and a
    // holder that has gone is replaced, this program holding the port or joining whichever
    // program took it first; a HolderEvent tells which.
    bool tick() override;
    std::chrono::milliseconds tickInterval() const override { return active().tickInterval(); }
    void refreshPanel() override { active().refreshPanel(); }
    void calibrateGain(double referencePower) override { active().calibrateGain(referencePower); }
    void calibrateZero() override { active().calibrateZero(); }
    void readParameters() override { active().readParameters(); }
    void storeParameters() override { active().storeParameters(); }
    MeterLinkState linkState() const override { return active().linkState(); }
    PowerUnit unit() const override { return active().unit(); }
    std::optional<double> gainAsRead() const override { return active().gainAsRead(); }
    std::optional<double> zeroOffsetAsRead() const override { return active().zeroOffsetAsRead(); }
    std::string portName() const override { return active().portName(); }
    std::string portDescription() const override { return active().portDescription(); }
    const std::string& requesterName() const override { return m_serial.requesterName(); }
    void close() override;

private:
    void sendBytes(std::string_view bytes) override {
        active().send(TextCommand{std::string(bytes)});
    }
    Meter& active() { return m_shared ? static_cast<Meter&>(*m_shared) : m_serial; }
    const Meter& active() const {
        return m_shared ? static_cast<const Meter&>(*m_shared) : m_serial;
    }
    // Opening and taking over, each a few stages driven by the event loop.
    enum class Stage : std::uint8_t {
        Closed,
        // Opening: a holder looked for, then the port tried.
        Joining,
        // Opening: the port is busy; a laserpower that has just opened it is looked for until a
        // deadline.
        AwaitingNewHolder,
        Held,
        Joined,
        // Joined, the holder gone: whoever took the port first is looked for, then the port tried.
        TakingOver,
    };
    void searchHolder();
    void advance();
    void holderFound();
    void noHolderFound();
    void portTried(const PortOpening& opening);
    void finishOpening(const PortOpening& opening);
    void serve(const MappedPort& device);
    void takeOver();
    void tookOver(HolderEvent change);

    // What the meter in use says is this meter's to say.
    void heard(const MeterReport& report) override;

    QString m_systemFolder;
    SerialMeter m_serial;
    std::unique_ptr<MeterServer> m_server;
    std::unique_ptr<SharedMeter> m_shared;
    int m_portNumber = 0;
    Stage m_stage = Stage::Closed;
    std::optional<MappedPort> m_device;
    std::unique_ptr<HolderSearch> m_search;
    Opened m_opened;
    PortOpening m_busyOpening;
    QDeadlineTimer m_newHolderDeadline;
    // Runs the next stage outside the socket signals that settled the last one, or after a pause.
    QTimer m_nextStage;
    // An adapter gone while taking over is told once.
    bool m_toldUnplugged = false;
};
