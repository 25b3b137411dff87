// SPDX-License-Identifier: MIT
// The columns of a run's CSV after its time and running seconds, one per channel: a meter's powers
// or the ratio of two meters; and the keys of the header lines that describe one channel. A run of
// one meter keeps the names it always had: "power_mW" and unprefixed keys.
#pragma once

#include "power_unit.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

// "power_mW": the column of a run of one meter.
std::string powerColumnName(std::string_view unitSymbol);
// "power_COM1_mW": a meter's column among several, named by its port.
std::string powerColumnName(std::string_view port, std::string_view unitSymbol);

// "ratio_COM3_COM1_pct": the ratio of two meters' powers, in percent.
std::string ratioColumnName(std::string_view numeratorPort, std::string_view denominatorPort);
// The ports of the ratio whose column this is, numerator first, among the ports of the run's
// meters (a port's name may hold '_', so only the meters tell where one ends); nothing when no
// pair of them makes the column.
std::optional<std::pair<std::string, std::string>>
ratioColumnPorts(std::string_view column, std::span<const std::string> meterPorts);

// "time,elapsed_s,power_COM1_mW,ratio_COM3_COM1_pct"; no line end.
std::string csvColumnRow(std::span<const std::string> columns);

// "mean" in a run of one channel, "power_COM1_mW.mean" when there are several.
std::string channelHeaderKey(std::string_view column, std::string_view key,
                             std::size_t channelCount);
// The key a channel's header line has without its column's prefix; nothing for another column's
// line or a line of the whole run.
std::optional<std::string_view> keyOfChannel(std::string_view headerKey, std::string_view column);

enum class ChannelKind { Power, Ratio };

// What a column's name says of its channel.
struct ChannelColumn {
    ChannelKind kind = ChannelKind::Power;
    // The meter's port for "power_<PORT>_<unit>", empty for "power_<unit>" and the ratio.
    std::string port;
    // A meter's unit; nothing for the ratio, which is in percent.
    std::optional<PowerUnit> unit;
};

// The unit a symbol names, mW or W.
std::optional<PowerUnit> unitOfSymbol(std::string_view symbol);
// "power_mW", "power_<PORT>_mW" or "_W", "ratio_<NUM>_<DEN>_pct" read back; nothing for any other
// name.
std::optional<ChannelColumn> readColumnName(std::string_view name);
