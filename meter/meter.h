// SPDX-License-Identifier: MIT
// A meter as the window and the command line use it, whether this program holds its port or
// another laserpower holds it and shares it: readings and the link's state as reports, the unit
// and parameters as last read, the operator's procedures as operations, and its own pace.
#pragma once

#include "exceptions.h"
#include "meter_command.h"
#include "meter_events.h"
#include "port_map.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A procedure refused because another program's is under way.
class MeterBusyError : public Exception {
public:
    using Exception::Exception;
};

class Meter {
public:
    // Whoever hears a meter's reports. A listener may leave, or let another leave, while it is
    // told: one that has left hears nothing more. A listener added late hears from then on.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void heard(const MeterReport& report) = 0;
    };

    virtual ~Meter() = default;
    Meter() = default;
    Meter(const Meter&) = delete;
    Meter& operator=(const Meter&) = delete;

    void subscribe(Listener& listener);
    void unsubscribe(Listener& listener);

    // The program's timer calls this at tickInterval(): what is due is done. False when nothing
    // moved (a reply still being read).
    virtual bool tick() = 0;
    virtual std::chrono::milliseconds tickInterval() const = 0;

    // The operator's procedures; the results come as reports. One at a time: asked while another
    // program's is under way, it is refused with a FailedEvent and a ProcedureEndedEvent.
    virtual void refreshPanel() = 0;
    // The next reading made to equal `referencePower` (in the meter's unit) by a new gain.
    virtual void calibrateGain(double referencePower) = 0;
    // The meter's offsets cleared and the next reading sent back as its zero offset.
    virtual void calibrateZero() = 0;
    // The gain, zero offset and offset read after the meter's next reading; nothing is changed.
    virtual void readParameters() = 0;
    // The operator's command: a gain, a zero offset, Temp Zero, or a text as it was typed.
    // Refused, as a procedure is, while another program's procedure is under way, and refused
    // with a FailedEvent when the value has no command.
    void send(const MeterCommand& command);
    // Stores the meter's parameters, a procedure of its own; the answer comes as a
    // StoredEvent.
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
    // A command's bytes as they are, nothing added.
    virtual void sendBytes(std::string_view bytes) = 0;
    // The event, named by this meter's port, to every listener.
    void report(MeterEvent event);
    // A report another meter made, passed on as it is.
    void pass(const MeterReport& report);

private:
    // Shared with a walk under way, which outlives this meter when a listener ends it.
    std::shared_ptr<std::vector<Listener*>> m_listeners =
        std::make_shared<std::vector<Listener*>>();
};

// "COM1 /dev/ttyUSB0", with the system's stable link to the adapter when there is one.
std::string portDescriptionText(int portNumber, const MappedPort& device);

// "laserpower watch (process 4242) ended; the meter is held here now", or "... held by
// laserpower record (process 4300) now".
std::string holderChangeText(const HolderEvent& change);

// Who asks the meter for something, by the name the others know it by ("laserpower zero (process
// 42)"). A laserpower's name is made of its program and its process, which are kept apart too, so
// that whoever lists it says them its own way; a name given whole has neither.
struct Requester {
    Requester(std::string wholeName) : name(std::move(wholeName)) {}
    Requester(const char* wholeName) : name(wholeName) {}
    Requester(std::string programName, std::int64_t processNumber);

    std::string name;
    std::string program; // "laserpower zero"; empty for a name given whole
    std::int64_t process = 0;
};

// This process as it asks the meter for something: "laserpower zero (process 42)".
Requester requesterNameFor(const std::string& program);

// "a zero calibration", as a refusal names the procedure under way.
std::string procedureText(MeterProcedure procedure);
// "The meter is busy with a zero calibration started by laserpower zero (process 81)."
MeterBusyError meterBusyError(MeterProcedure busyWith, const std::string& startedBy);
