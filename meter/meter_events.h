// SPDX-License-Identifier: MIT
// What a meter says, as one value: each kind of report is one alternative of MeterEvent, and a
// report names the meter that made it. A relay passes a report on as it is; a view takes the
// alternatives it shows and lets the rest go by.
#pragma once

#include "port_access.h"
#include "port_map.h"
#include "power_unit.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <variant>

// Whether the meter answers: it does; its port is open but it has stopped answering; its adapter
// is gone.
enum class MeterLinkState : std::uint8_t { Answering, Lost, Unplugged };

// What opening a port came to: its device, nothing when the port has none, and its access, Free
// when the meter was had, held here or joined through its holder.
struct PortOpening {
    std::optional<MappedPort> device;
    PortAccess access;
    bool operator==(const PortOpening& other) const {
        const auto fields = [](const PortOpening& o) {
            return std::tuple(o.device.has_value(), o.device ? o.device->devicePath : QString(),
                              o.device ? o.device->identity : QString(), o.access.result,
                              o.access.lockFile, o.access.holder);
        };
        return fields(*this) == fields(other);
    }
};

// The version of the holder's lines its hello names.
inline constexpr int kMeterProtocolVersion = 1;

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

// Texts are UTF-8. Commands and the meter's answers are the meter's bytes.

// The meter's state as a program that joins its holder finds it.
struct HelloEvent {
    int version = kMeterProtocolVersion;
    std::string holder;
    std::string port;
    std::string device;
    std::string identity;
    PowerUnit unit = PowerUnit::Milliwatt;
    MeterLinkState link = MeterLinkState::Answering;
    std::optional<double> gain;
    std::optional<double> zeroOffset;
    std::chrono::milliseconds tickInterval{0};
    // The procedure under way as the program joins, and who started it.
    std::optional<MeterProcedure> procedure;
    std::string procedureStartedBy;
    // A laserpower holder's program and process, which make its name; empty and 0 where the
    // holder's name was given whole.
    std::string holderProgram = {};
    std::int64_t holderProcess = 0;
    bool operator==(const HelloEvent&) const = default;
};
// A reading inside the validity window; `clockMs` is when the holder took it, in milliseconds
// since the epoch.
struct ReadingEvent {
    double power = 0.0;
    std::int64_t clockMs = 0;
    bool operator==(const ReadingEvent&) const = default;
};
// A power reply: the number it holds, or the last one when it holds none.
struct ReplyEvent {
    double power = 0.0;
    bool operator==(const ReplyEvent&) const = default;
};
// The meter's unit, told after the port was opened or the meter found again.
struct UnitEvent {
    PowerUnit unit = PowerUnit::Milliwatt;
    bool operator==(const UnitEvent&) const = default;
};
struct LinkEvent {
    MeterLinkState state = MeterLinkState::Answering;
    bool operator==(const LinkEvent&) const = default;
};
// The panel refresh read the meter's gain, then its zero offset.
struct PanelGainEvent {
    double cala = 0.0;
    bool operator==(const PanelGainEvent&) const = default;
};
struct PanelZeroOffsetEvent {
    double calb = 0.0;
    bool operator==(const PanelZeroOffsetEvent&) const = default;
};
// A finished gain calibration: the reading it took, the reference it was matched to, and the gain
// and command sent. `startedBy` names the program that asked for it.
struct GainCalibratedEvent {
    double reading = 0.0;
    double reference = 0.0;
    double gain = 0.0;
    std::string command;
    std::string startedBy;
    bool operator==(const GainCalibratedEvent&) const = default;
};
// A finished zero calibration: the zero reading and the zero-offset command sent.
struct ZeroCalibratedEvent {
    double reading = 0.0;
    std::string command;
    std::string startedBy;
    bool operator==(const ZeroCalibratedEvent&) const = default;
};
// The parameters read for whoever asked for them.
struct ParametersEvent {
    MeterParameters parameters;
    std::string askedBy;
    bool operator==(const ParametersEvent& other) const {
        return parameters.gain == other.parameters.gain &&
               parameters.zeroOffset == other.parameters.zeroOffset &&
               parameters.offset == other.parameters.offset && askedBy == other.askedBy;
    }
};
// A procedure began; until it ends, another program's procedures and commands are refused.
struct ProcedureStartedEvent {
    MeterProcedure procedure = MeterProcedure::PanelRefresh;
    std::string startedBy;
    bool operator==(const ProcedureStartedEvent&) const = default;
};
// A procedure ended, done or refused, after its result: whoever waited for it may ask again.
struct ProcedureEndedEvent {
    MeterProcedure procedure = MeterProcedure::PanelRefresh;
    std::string askedBy;
    bool operator==(const ProcedureEndedEvent&) const = default;
};
// What the meter answered the store command with; nothing when it gave no answer.
struct StoredEvent {
    std::optional<std::string> answer;
    bool operator==(const StoredEvent&) const = default;
};
// The tick's period changed: slower while a zero calibration waits, back after.
struct PaceEvent {
    std::chrono::milliseconds tickInterval{0};
    bool operator==(const PaceEvent&) const = default;
};
// What kind of failure, so that the joined program can tell a refusal from a calibration that
// could not be had, as it could with the meter in its own hands; `Protocol` is the reason a
// client is dropped, told just before.
enum class FailureKind : std::uint8_t { Busy, Calibration, Other, Protocol };
// What went wrong, for the error box or standard error of the program that asked: a procedure
// refused or one that could not be finished. `askedBy` names that program; it stays in this
// process, since a holder sends a failure to the program that asked and to no other.
struct FailedEvent {
    FailureKind kind = FailureKind::Other;
    std::string message;
    std::string askedBy = {};
    bool operator==(const FailedEvent&) const = default;
};
// The laserpower that held a joined meter ended, and the meter has a holder again: `holdsNow`
// names it, and is empty when the program that hears it holds the meter now.
struct HolderEvent {
    std::string ended;
    std::string holdsNow;
    bool operator==(const HolderEvent&) const = default;
};

// The two events below are this program's own and go to no other program: a holder sends them to
// none of the programs that joined it, and a browser is not told them either.

// Opening the port came to an end, the meter had or not; told once for each opening.
struct OpenedEvent {
    PortOpening opening;
    bool operator==(const OpenedEvent&) const = default;
};
// A line for this program's log about the meter it holds: a program that joined it, left or was
// dropped, or why the other programs cannot have it.
struct LogEvent {
    std::string line;
    bool operator==(const LogEvent&) const = default;
};

using MeterEvent =
    std::variant<HelloEvent, ReadingEvent, ReplyEvent, UnitEvent, LinkEvent, PanelGainEvent,
                 PanelZeroOffsetEvent, GainCalibratedEvent, ZeroCalibratedEvent, ParametersEvent,
                 ProcedureStartedEvent, ProcedureEndedEvent, StoredEvent, PaceEvent, FailedEvent,
                 HolderEvent, OpenedEvent, LogEvent>;

// Whether the event stays with this program's listeners: an opening's end or a log line.
inline bool staysInThisProgram(const MeterEvent& event) {
    return std::holds_alternative<OpenedEvent>(event) || std::holds_alternative<LogEvent>(event);
}

// An event and the meter that told it: its port as this program names it ("COM3"), so that
// whoever hears several meters tells them apart.
struct MeterReport {
    std::string meter;
    MeterEvent event;
};
