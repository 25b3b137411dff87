// SPDX-License-Identifier: MIT
// The meter's command texts: the fixed queries and one-shot commands, and the numeric ones.
#pragma once

#include "power_unit.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view kStatusQuery = "?ST%";
inline constexpr std::string_view kPowerQuery = "?pw%";
inline constexpr std::string_view kGainQuery = "?cala%";
inline constexpr std::string_view kZeroOffsetQuery = "?calb%";
inline constexpr std::string_view kOffsetQuery = "?offset%";
inline constexpr std::string_view kTempZeroCommand = "zero%";
inline constexpr std::string_view kDeleteOffsetCommand = "deloft%";
inline constexpr std::string_view kZeroOffsetResetCommand = "calb=+0000%";
inline constexpr std::string_view kSaveAllCommand = "saveall%";

// The meter takes signed 32-bit integers. A scaled value that is not finite or whose integer
// leaves that range has no command text, so these give nothing rather than a wrapped number.
std::optional<std::int32_t> truncatedCommandInteger(double scaled);
// Half up for non-negative values: 0.5 is added before the fraction is dropped.
std::optional<std::int32_t> roundedCommandInteger(double scaled);

// "cala=%04d%": 25 gives "cala=0025%", -4 gives "cala=-004%".
std::string gainForm(std::int32_t value);
// "calb=" + sign + "%04d%": 3 with '-' gives "calb=-0003%".
std::string signedZeroOffsetForm(char sign, std::int32_t value);
// "calb=%05d%": -12 gives "calb=-0012%", 0 gives "calb=00000%".
std::string negativeZeroOffsetDisplayForm(std::int32_t value);

// The gain factor × 1000, rounded, in the gain form.
std::optional<std::string> gainCommand(double gain);
// The gain as its command carries it, to the thousandth, as the calibration panel's field shows
// it: 0.975609756 gives "0.976", since the command is "cala=0976%".
std::optional<std::string> gainText(double gain);
// The zero offset × 1000, truncated: "+" signed form when not negative, else the display form.
std::optional<std::string> zeroOffsetDisplayCommand(double calb);
// The zero offset that cancels a reading: × 10 in mW, × 1000 in W, with the opposite sign; a
// reading of zero or more is truncated, a negative one rounded.
std::optional<std::string> zeroCalibrationCommand(double power, PowerUnit unit);

// The gain or zero offset a "cala=" or "calb=" command sets: "cala=0976%" sets 0.976,
// "calb=-0003%" -0.003. Nothing for a text that is no such command.
std::optional<double> parameterOf(std::string_view command);

// Whether a gain or zero offset the meter reports is what `command` set: the same in thousandths,
// the step of both commands. "cala=0976%" sets 0.976; "calb=-0003%" sets -0.003, and
// "calb=-0000%" as much as "calb=+0000%" sets 0. False for a text that is no such command.
bool parameterSetBy(double parameter, std::string_view command);
