// SPDX-License-Identifier: MIT
// A meter another laserpower holds, joined through its socket: its readings and reports come as
// they happen there, this program's procedures go there as requests.
#pragma once

#include "meter.h"
#include "meter_protocol.h"
#include "meter_socket_path.h"

#include <QLocalSocket>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// How long joining may wait for the holder's hello.
inline constexpr std::chrono::milliseconds kHelloWait{1000};

// A program joins to use the meter, or only looks who holds it: a look says no hello, so that the
// holder does not tell it in its log as a program that joined.
enum class JoinPurpose : std::uint8_t { Use, Look };

class SharedMeter final : public Meter {
public:
    // Starts joining the holder on `socketPath` and, to use the meter, sends this program's hello;
    // the holder's hello comes with the event loop, and without it within `helloWait` joining has
    // failed. `portNumber` is the port as this program numbers it.
    SharedMeter(const QString& socketPath, int portNumber, std::string requesterName,
                std::chrono::milliseconds helloWait = kHelloWait,
                JoinPurpose purpose = JoinPurpose::Use);
    ~SharedMeter() override;

    // Told once when joining is settled: joined(), or holderGone() with joinFailure(). It is
    // called from the socket's signals, so it must not destroy this meter.
    std::function<void()> joinSettled;
    // The holder's hello is in: unit(), linkState() and the parameters tell the holder's state,
    // and reports follow from then on.
    bool joined() const { return m_hello.has_value(); }
    // Why joining failed: nobody answered, no hello came in time, or the holder speaks another
    // protocol or version.
    const QString& joinFailure() const { return m_failure; }
    // The holder left, or said something that is no event; nothing is reported, the program may
    // take the port over.
    bool holderGone() const { return m_holderGone; }
    // "laserpower watch (process 4242)", from the holder's hello; empty until it came.
    std::string holderName() const;
    // The holder's hello as the meter stands now: the device and identity the holder told, the
    // unit, link, parameters, pace and procedure as its events have told since, the port as this
    // program names it.
    HelloEvent hello() const;
    const QString& socketPath() const { return m_socketPath; }
    // The procedure under way at the holder, as its hello and its events told.
    const std::optional<ProcedureStartedEvent>& procedureUnderWay() const { return m_procedure; }

    // Readings come by themselves: there is nothing to do at a tick.
    bool tick() override { return true; }
    std::chrono::milliseconds tickInterval() const override { return m_tickInterval; }
    void refreshPanel() override;
    void calibrateGain(double referencePower) override;
    void calibrateZero() override;
    void readParameters() override;
    void storeParameters() override;

    MeterLinkState linkState() const override { return m_link; }
    PowerUnit unit() const override { return m_unit; }
    std::optional<double> gainAsRead() const override { return m_gain; }
    std::optional<double> zeroOffsetAsRead() const override { return m_zeroOffset; }
    std::string portName() const override;
    std::string portDescription() const override;
    const std::string& requesterName() const override { return m_requesterName; }
    // Leaves the holder; nothing more is reported.
    void close() override;

private:
    // A command longer than the holder takes is refused with a FailedEvent; an empty one is
    // nothing.
    void sendBytes(std::string_view command) override;
    void readLines();
    // False when the line was no event and the holder is taken for gone.
    bool take(const QByteArray& line);
    void takeEvent(MeterEvent event);
    void takeHello(const HelloEvent& hello);
    void holderLeft(const QString& why);
    void request(const MeterRequest& request);
    void settleJoining();

    QString m_socketPath;
    int m_portNumber = 0;
    std::string m_requesterName;
    QLocalSocket m_socket;
    QByteArray m_partialLine;
    QByteArray m_unsentRequests;
    QTimer m_helloDeadline;
    std::optional<HelloEvent> m_hello;
    bool m_holderGone = false;
    bool m_closed = false;
    QString m_failure;
    std::chrono::milliseconds m_tickInterval{0};
    MeterLinkState m_link = MeterLinkState::Answering;
    PowerUnit m_unit = PowerUnit::Milliwatt;
    std::optional<double> m_gain;
    std::optional<double> m_zeroOffset;
    std::optional<ProcedureStartedEvent> m_procedure;
    // Outlived by a listener that destroys this meter while it is told something.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
