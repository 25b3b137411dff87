// SPDX-License-Identifier: MIT
// The commands the operator sends the meter by hand, as values: the meter writes their bytes, so
// that no view works them out. The calibration panel's fields show the meter's gain and zero
// offset as the commands that set them, and their Set buttons send whatever the fields hold.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

// A new gain, sent to the thousandth, rounded: 0.976 as "cala=0976%".
struct GainCommand {
    double gain = 1.0;
    bool operator==(const GainCommand&) const = default;
};
// A new zero offset, sent to the thousandth, truncated: -0.003 as "calb=-0003%", 0.0379 as
// "calb=+0037%".
struct ZeroOffsetCommand {
    double zeroOffset = 0.0;
    bool operator==(const ZeroOffsetCommand&) const = default;
};
// Temp Zero: the meter takes what it reads now for zero ("zero%").
struct TempZeroCommand {
    bool operator==(const TempZeroCommand&) const = default;
};
// What the operator typed, when it is no command above: its bytes as they are, nothing added.
struct TextCommand {
    std::string bytes;
    bool operator==(const TextCommand&) const = default;
};
using MeterCommand = std::variant<GainCommand, ZeroOffsetCommand, TempZeroCommand, TextCommand>;

// The bytes the meter is sent; nothing for a gain or zero offset no command can carry (not
// finite, or beyond the meter's 32-bit thousandths).
std::optional<std::string> commandBytes(const MeterCommand& command);
// Why such a command is refused: "No command sets a gain of 3e+06: its thousandths do not fit the
// meter's 32-bit number."
std::string unsendableCommandText(const MeterCommand& command);

// What a panel field's text asks for: a gain or a zero offset when the text is exactly the command
// that sets one ("cala=0976%"), Temp Zero for its command, else the text as it is ("cala=976%",
// anything typed), so that the meter is sent exactly what the field shows.
MeterCommand typedCommand(std::string_view text);

// The gain as its command carries it, to the thousandth: 0.975609756 gives "0.976".
std::optional<std::string> gainFigures(double gain);
// Whether a gain or zero offset the meter reports back is what the command `sent` set.
bool parameterHolds(double parameter, std::string_view sent);
