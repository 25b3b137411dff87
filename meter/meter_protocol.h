// SPDX-License-Identifier: MIT
// The lines a laserpower that holds a meter and the programs that join it through its socket
// exchange: one JSON object a line, events from the holder and requests to it.
#pragma once

#include "meter_events.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view kMeterProtocolName = "laserpower-meter";
// A request line longer than this, its newline not counted, is no request.
inline constexpr std::size_t kMaxRequestLineBytes = 4096;
// The longest command a client may have sent to the meter, in bytes.
inline constexpr std::size_t kMaxSentCommandBytes = 64;
// The longest name a client may give itself, in bytes of UTF-8.
inline constexpr std::size_t kMaxClientNameBytes = 200;

// Texts are UTF-8. Commands and the meter's answers are the meter's bytes, each written as the
// character of the same number (Latin-1), so that any byte survives the trip through JSON. A
// failure's `askedBy` is not written: the holder sends the failure to that program alone.

// The event's line, its newline included. A number that is not finite is written as null. Nothing
// for an event that stays in this program (staysInThisProgram).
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
