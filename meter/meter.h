// SPDX-License-Identifier: MIT
// A meter as the window and the command line use it, whether this program holds its port or
// another laserpower holds it and shares it: readings and the link's state as reports, the unit
// and parameters as last read, the operator's procedures as operations, and its own pace.
#pragma once

#include "gain_calibration.h"
#include "meter_session.h"
#include "power_unit.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using MeterLinkState = MeterSession::LinkState;

// The procedures that take the meter's dialogue for a while; one program's at a time.
enum class MeterProcedure : std::uint8_t {
    PanelRefresh,
    GainCalibration,
    ZeroCalibration,
    ParameterReading,
    ParameterStore,
};
inline constexpr std::size_t kMeterProcedureCount = 5;

// The meter's calibration parameters as it reported them.
struct MeterParameters {
    double gain = 1.0;       // cala
    double zeroOffset = 0.0; // calb
    double offset = 0.0;
};

// A finished gain calibration: the reading it took, the reference it was matched to, and the gain
// and command sent. `startedBy` names the program that asked for it.
struct GainCalibrated {
    double reading = 0.0;
    double referencePower = 0.0;
    GainCalibration calibration;
    std::string startedBy;
};

// A finished zero calibration: the zero reading and the zero-offset command sent.
struct ZeroCalibrated {
    double reading = 0.0;
    std::string command;
    std::string startedBy;
};

// The laserpower that held the meter ended, and the meter has a holder again: `holdsNow` names
// it, and is empty when this program holds the meter now.
struct HolderChange {
    std::string ended;
    std::string holdsNow;
};

class Meter {
public:
    // Every report reaches every listener; a listener added late hears from then on.
    class Listener {
    public:
        virtual ~Listener() = default;
        // The meter's unit, told after the port was opened or the meter found again.
        virtual void unitKnown(PowerUnit unit) = 0;
        // A power reply: the number it holds, or the last one when it holds none.
        virtual void powerReplied(double power) = 0;
        // A reading inside the validity window; `clockMs` is when the holder took it, in
        // milliseconds since the epoch.
        virtual void readingAccepted(double power, std::int64_t clockMs) = 0;
        // The panel refresh read the meter's gain, then its zero offset.
        virtual void panelGainRead(double cala) = 0;
        virtual void panelZeroOffsetRead(double calb) = 0;
        virtual void gainCalibrated(const GainCalibrated& result) = 0;
        // The parameters read for whoever asked with readParameters().
        virtual void parametersRead(const MeterParameters& parameters,
                                    const std::string& askedBy) = 0;
        virtual void zeroCalibrated(const ZeroCalibrated& result) = 0;
        // A procedure began; until it ends, another program's procedures and commands are
        // refused.
        virtual void procedureStarted(MeterProcedure procedure, const std::string& startedBy) = 0;
        // A procedure ended, done or refused, after its result: whoever waited for it may ask
        // again.
        virtual void procedureEnded(MeterProcedure procedure, const std::string& askedBy) = 0;
        // What the meter answered the store command with; nothing when it gave no answer.
        virtual void parametersStored(const std::optional<std::string>& answer) = 0;
        virtual void linkStateChanged(MeterLinkState state) = 0;
        // Only a meter joined through another program has holders that change.
        virtual void holderChanged(const HolderChange& /*change*/) {}
        // The tick's period changed: slower while a zero calibration waits, back after.
        virtual void paceChanged(std::chrono::milliseconds tickInterval) = 0;
        // What went wrong, for the error box or standard error of the program that asked (see
        // requesterName()): a procedure refused or one that could not be finished.
        virtual void failed(std::exception_ptr error, const std::string& askedBy) = 0;
    };

    virtual ~Meter() = default;
    Meter() = default;
    Meter(const Meter&) = delete;
    Meter& operator=(const Meter&) = delete;

    void addListener(Listener& listener);
    void removeListener(Listener& listener);

    // The program's timer calls this at tickInterval(): what is due is done. False when nothing
    // moved (a reply still being read).
    virtual bool tick() = 0;
    virtual std::chrono::milliseconds tickInterval() const = 0;

    // The operator's procedures; the results come as reports. One at a time: asked while another
    // program's is under way, it is refused through failed() and procedureEnded().
    virtual void refreshPanel() = 0;
    // The next reading made to equal `referencePower` (in the meter's unit) by a new gain.
    virtual void calibrateGain(double referencePower) = 0;
    // The meter's offsets cleared and the next reading sent back as its zero offset.
    virtual void calibrateZero() = 0;
    // The gain, zero offset and offset read after the meter's next reading; nothing is changed.
    virtual void readParameters() = 0;
    // A command's bytes as they are, nothing added: the gain and zero-offset fields, Temp Zero.
    // Refused, as a procedure is, while another program's procedure is under way.
    virtual void sendCommand(std::string_view command) = 0;
    // Stores the meter's parameters, a procedure of its own; the answer comes through
    // parametersStored().
    virtual void storeParameters() = 0;

    virtual MeterLinkState linkState() const = 0;
    virtual PowerUnit unit() const = 0;
    // The gain and the zero offset as last read from the meter; nothing until they are.
    virtual std::optional<double> gainAsRead() const = 0;
    virtual std::optional<double> zeroOffsetAsRead() const = 0;
    // The port as this program names it ("COM3"), and as a file says where a run came from:
    // portDescriptionText().
    virtual std::string portName() const = 0;
    virtual std::string portDescription() const = 0;
    // Who asks through this meter, as a refusal names it: "laserpower watch (process 4242)".
    virtual const std::string& requesterName() const = 0;
    // Lets the meter go: the port freed, or the holder left.
    virtual void close() = 0;

protected:
    template <class Report> void report(Report&& tell) {
        // A listener may leave while it is told; the copy keeps the walk valid.
        const std::vector<Listener*> listeners = m_listeners;
        for (Listener* listener : listeners) {
            tell(*listener);
        }
    }

private:
    std::vector<Listener*> m_listeners;
};

// "COM1 /dev/ttyUSB0", with the system's stable link to the adapter when there is one.
std::string portDescriptionText(int portNumber, const MappedPort& device);

// "laserpower watch (process 4242) ended; the meter is held here now", or "... held by
// laserpower record (process 4300) now".
std::string holderChangeText(const HolderChange& change);

// How this process is named when it asks the meter for something: "laserpower zero (process 42)".
std::string requesterNameFor(const std::string& program);
