// SPDX-License-Identifier: MIT
#include "statistics_texts.h"

#include "c_format.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Formats figures as display text, with one shared text for a figure that has no value. The
// optional-valued functions pass their number through figure, which picks between the formatted
// number and that text. An absent unit marks a channel whose values are percentages, and the
// channel functions choose their suffix by it.
const QString kNotAvailable = QStringLiteral("n/a");

// The format must hold exactly one conversion for a double; a literal percent sign is written %%.
QString figure(const char* format, std::optional<double> value) {
    return value ? QString::fromStdString(cFormat(format, *value)) : kNotAvailable;
}

} // namespace

QString powerFigureText(std::optional<double> power, PowerUnit unit) {
    // The value is tested here as well, so that a missing power gives the bare text without a unit
    // after it.
    return power ? figure("%.6g ", power) + QString::fromLatin1(unitSymbol(unit)) : kNotAvailable;
}

QString percentFigureText(std::optional<double> percent) {
    return figure("%.4g %%", percent);
}

QString channelFigureText(std::optional<double> value, std::optional<PowerUnit> unit) {
    return unit ? powerFigureText(value, *unit) : percentFigureText(value);
}

QString channelUnitSymbol(std::optional<PowerUnit> unit) {
    return unit ? QString::fromLatin1(unitSymbol(*unit)) : QStringLiteral("%");
}

QString allanDeviationUnitSymbol(std::optional<PowerUnit> unit) {
    return unit ? QString::fromLatin1(unitSymbol(*unit)) : QStringLiteral("pp");
}

QString allanDeviationText(double deviation, std::optional<PowerUnit> unit) {
    return figure("%.4g ", deviation) + allanDeviationUnitSymbol(unit);
}

QString driftFigureText(std::optional<double> percentPerHour) {
    return figure("%.4g %%/h", percentPerHour);
}

QString runningTimeText(double seconds) {
    const auto whole = static_cast<std::int64_t>(std::floor(std::max(seconds, 0.0)));
    const std::int64_t hours = whole / 3600;
    // Minutes past the full hour: 7507 s is 125 whole minutes, 125 % 60 = 5, shown as "2 h 05 min
    // 07 s".
    const std::int64_t minutes = whole / 60 % 60;
    const std::int64_t rest = whole % 60;
    if (hours > 0) {
        return QString::fromStdString(
            cFormat("%lld h %02lld min %02lld s", static_cast<long long>(hours),
                    static_cast<long long>(minutes), static_cast<long long>(rest)));
    }
    if (minutes > 0) {
        return QString::fromStdString(cFormat("%lld min %02lld s", static_cast<long long>(minutes),
                                              static_cast<long long>(rest)));
    }
    return QString::fromStdString(cFormat("%lld s", static_cast<long long>(rest)));
}
