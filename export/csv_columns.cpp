// SPDX-License-Identifier: MIT
// The names of a run's CSV columns and of its channels' header lines.
#include "csv_columns.h"

namespace {

// Column names are put together and taken apart here from the same prefixes, suffix and separator,
// so a change to one of these constants alters what is written and what is recognised alike.
// Powers and ratios differ by prefix, which is how readColumnName() tells them apart. It leaves a
// ratio's ports unsplit; ratioColumnPorts() finds them with the run's port list.
constexpr std::string_view kPowerPrefix = "power_";
constexpr std::string_view kRatioPrefix = "ratio_";
constexpr std::string_view kRatioSuffix = "_pct";
constexpr std::string_view kTimeColumns = "time,elapsed_s";
constexpr char kChannelKeySeparator = '.';

} // namespace

std::string powerColumnName(std::string_view unitSymbol) {
    return std::string(kPowerPrefix) + std::string(unitSymbol);
}

std::string powerColumnName(std::string_view port, std::string_view unitSymbol) {
    return std::string(kPowerPrefix) + std::string(port) + '_' + std::string(unitSymbol);
}

std::string ratioColumnName(std::string_view numeratorPort, std::string_view denominatorPort) {
    return std::string(kRatioPrefix) + std::string(numeratorPort) + '_' +
           std::string(denominatorPort) + std::string(kRatioSuffix);
}

std::optional<std::pair<std::string, std::string>>
ratioColumnPorts(std::string_view column, std::span<const std::string> meterPorts) {
    for (const std::string& numerator : meterPorts) {
        for (const std::string& denominator : meterPorts) {
            // The name is built for each ordered pair and compared whole, so a '_' inside a port
            // needs no parsing. The first match in the order of meterPorts is returned.
            if (ratioColumnName(numerator, denominator) == column) {
                return std::pair(numerator, denominator);
            }
        }
    }
    return std::nullopt;
}

std::string csvColumnRow(std::span<const std::string> columns) {
    std::string row(kTimeColumns);
    for (const std::string& column : columns) {
        row += ',';
        row += column;
    }
    return row;
}

std::string channelHeaderKey(std::string_view column, std::string_view key,
                             std::size_t channelCount) {
    if (channelCount <= 1) {
        return std::string(key);
    }
    return std::string(column) + kChannelKeySeparator + std::string(key);
}

std::optional<std::string_view> keyOfChannel(std::string_view headerKey, std::string_view column) {
    // The length is tested first, which keeps the index below in range and rules out an empty key.
    // For the 13-character column "power_COM1_mW", the key "power_COM1_mW.mean" has its '.' at
    // index 13, and "mean" starts at 14.
    if (headerKey.size() <= column.size() + 1 || !headerKey.starts_with(column) ||
        headerKey[column.size()] != kChannelKeySeparator) {
        return std::nullopt;
    }
    return headerKey.substr(column.size() + 1);
}

std::optional<PowerUnit> unitOfSymbol(std::string_view symbol) {
    for (const PowerUnit unit : {PowerUnit::Milliwatt, PowerUnit::Watt}) {
        if (symbol == unitSymbol(unit)) {
            return unit;
        }
    }
    return std::nullopt;
}

std::optional<ChannelColumn> readColumnName(std::string_view name) {
    // The length test rejects names where prefix and suffix overlap or nothing stands between
    // them: "ratio_pct" has 9 characters and matches both ends, but more than 10 are needed.
    if (name.starts_with(kRatioPrefix) && name.ends_with(kRatioSuffix) &&
        name.size() > kRatioPrefix.size() + kRatioSuffix.size()) {
        return ChannelColumn{ChannelKind::Ratio, {}, std::nullopt};
    }
    if (!name.starts_with(kPowerPrefix)) {
        return std::nullopt;
    }
    const std::string_view rest = name.substr(kPowerPrefix.size());
    // Splitting at the last '_' lets a port contain that character: "power_COM_1_mW" gives the
    // port "COM_1" and the symbol "mW". Without a separator the whole rest is the symbol.
    const std::size_t lastSeparator = rest.rfind('_');
    const std::string_view symbol =
        lastSeparator == std::string_view::npos ? rest : rest.substr(lastSeparator + 1);
    const std::optional<PowerUnit> unit = unitOfSymbol(symbol);
    // A separator at position 0 means an empty port, as in "power__mW", which is no valid column.
    if (!unit || lastSeparator == 0) {
        return std::nullopt;
    }
    const std::string_view port = lastSeparator == std::string_view::npos
                                      ? std::string_view()
                                      : rest.substr(0, lastSeparator);
    return ChannelColumn{ChannelKind::Power, std::string(port), unit};
}
