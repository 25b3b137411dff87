// SPDX-License-Identifier: MIT
// The lines a laserpower that holds a meter and the programs that join it through its socket
// exchange: one JSON object a line, events from the holder and requests to it.
#pragma once

#include "meter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

inline constexpr std::string_view kMeterProtocolName = "laserpower-meter";
inline constexpr int kMeterProtocolVersion = 1;
// A request line longer than this, its newline not counted, is no request.
inline constexpr std::size_t kMaxRequestLineBytes = 4096;
// The longest command a client may have sent to the meter, in bytes.
inline constexpr std::size_t kMaxSentCommandBytes = 64;
// The longest name a client may give itself, in bytes of UTF-8.
inline constexpr std::size_t kMaxClientNameBytes = 200;

// Texts are UTF-8. Commands and the meter's answers are the meter's bytes, each written as the
// character of the same number (Latin-1), so that any byte survives the trip through JSON.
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
    bool operator==(const HelloEvent&) const = default;
};
struct ReadingEvent {
    double power = 0.0;
    std::int64_t clockMs = 0;
    bool operator==(const ReadingEvent&) const = default;
};
struct ReplyEvent {
    double power = 0.0;
    bool operator==(const ReplyEvent&) const = default;
};
struct UnitEvent {
    PowerUnit unit = PowerUnit::Milliwatt;
    bool operator==(const UnitEvent&) const = default;
};
struct LinkEvent {
    MeterLinkState state = MeterLinkState::Answering;
    bool operator==(const LinkEvent&) const = default;
};
struct PanelGainEvent {
    double cala = 0.0;
    bool operator==(const PanelGainEvent&) const = default;
};
struct PanelZeroOffsetEvent {
    double calb = 0.0;
    bool operator==(const PanelZeroOffsetEvent&) const = default;
};
struct GainCalibratedEvent {
    double reading = 0.0;
    double reference = 0.0;
    double gain = 0.0;
    std::string command;
    std::string startedBy;
    bool operator==(const GainCalibratedEvent&) const = default;
};
struct ZeroCalibratedEvent {
    double reading = 0.0;
    std::string command;
    std::string startedBy;
    bool operator==(const ZeroCalibratedEvent&) const = default;
};
struct ParametersEvent {
    MeterParameters parameters;
    std::string askedBy;
    bool operator==(const ParametersEvent& other) const {
        return parameters.gain == other.parameters.gain &&
               parameters.zeroOffset == other.parameters.zeroOffset &&
               parameters.offset == other.parameters.offset && askedBy == other.askedBy;
    }
};
struct ProcedureStartedEvent {
    MeterProcedure procedure = MeterProcedure::PanelRefresh;
    std::string startedBy;
    bool operator==(const ProcedureStartedEvent&) const = default;
};
struct ProcedureEndedEvent {
    MeterProcedure procedure = MeterProcedure::PanelRefresh;
    std::string askedBy;
    bool operator==(const ProcedureEndedEvent&) const = default;
};
struct StoredEvent {
    std::optional<std::string> answer;
    bool operator==(const StoredEvent&) const = default;
};
struct PaceEvent {
    std::chrono::milliseconds tickInterval{0};
    bool operator==(const PaceEvent&) const = default;
};
// What kind of failure, so that the joined program can tell a refusal from a calibration that
// could not be had, as it could with the meter in its own hands; `Protocol` is the reason a
// client is dropped, told just before.
enum class FailureKind : std::uint8_t { Busy, Calibration, Other, Protocol };
struct FailedEvent {
    FailureKind kind = FailureKind::Other;
    std::string message;
    bool operator==(const FailedEvent&) const = default;
};

using MeterEvent =
    std::variant<HelloEvent, ReadingEvent, ReplyEvent, UnitEvent, LinkEvent, PanelGainEvent,
                 PanelZeroOffsetEvent, GainCalibratedEvent, ZeroCalibratedEvent, ParametersEvent,
                 ProcedureStartedEvent, ProcedureEndedEvent, StoredEvent, PaceEvent, FailedEvent>;

// The event's line, its newline included. A number that is not finite is written as null.
QByteArray encodeMeterEvent(const MeterEvent& event);

// A line from the holder, its newline taken off: the event, or nothing with `ignorable` set for
// a well-formed event this version does not know, or nothing for anything else. A hello of
// another version carries that version alone.
struct ParsedEvent {
    std::optional<MeterEvent> event;
    bool ignorable = false;
};
ParsedEvent parseMeterEvent(QByteArrayView line);

enum class MeterRequestKind : std::uint8_t {
    Hello,
    RefreshPanel,
    CalibrateGain,
    CalibrateZero,
    Send,
    Store,
    ReadParameters,
};
struct MeterRequest {
    MeterRequestKind kind = MeterRequestKind::Hello;
    std::string client;     // Hello: the program's name, UTF-8
    double reference = 0.0; // CalibrateGain: the reference power in the meter's unit
    std::string command;    // Send: the bytes for the meter
    bool operator==(const MeterRequest&) const = default;
};

// The request's line, its newline included.
QByteArray encodeMeterRequest(const MeterRequest& request);

// A line from a client, its newline taken off: the request, or why it is none.
struct ParsedRequest {
    std::optional<MeterRequest> request;
    std::string rejection;
};
ParsedRequest parseMeterRequest(QByteArrayView line);

// "answering", "lost", "unplugged"; "panel_refresh", "gain_calibration", "zero_calibration", ...
std::string_view linkStateName(MeterLinkState state);
std::string_view procedureName(MeterProcedure procedure);
