// SPDX-License-Identifier: MIT
// The texts of the live readouts, and of the run's Max, Min, Aver and RmsDev readouts.
#include "readouts.h"

#include "c_format.h"
#include "power_ratio.h"

namespace {

// Formats the readouts as text, giving the run's maximum, minimum and average fewer decimals as
// they grow so that the texts stay about equally long. Those values are compared with the limits
// before rounding, from the smallest limit up, and the first that fits decides the format. The
// ratio readout takes its percent and decibels from the ratio functions and leaves out what has no
// value.
constexpr double kMinPowerClampBelow = -10.0;
constexpr double kClampedMinPower = -9.999;

QString text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

} // namespace

QString maxPowerText(double maxPower, PowerUnit unit) {
    if (maxPower < 10) {
        return text(cFormat(" Max:%.3f%s ", maxPower, unitSymbol(unit)));
    }
    if (maxPower < 100) {
        return text(cFormat(" Max:%.2f%s ", maxPower, unitSymbol(unit)));
    }
    return text(cFormat(" Max:%.1f%s ", maxPower, unitSymbol(unit)));
}

QString minPowerText(double minPower, PowerUnit unit) {
    if (minPower < 0) {
        // The minus sign is part of the format text, so the value is negated before printing:
        // -0.25 prints as -0.250, while -12.5 is below the limit and prints as -9.999.
        const double shown = minPower < kMinPowerClampBelow ? kClampedMinPower : minPower;
        return text(cFormat("Min:-%.3f%s ", -shown, unitSymbol(unit)));
    }
    if (minPower < 10) {
        return text(cFormat(" Min:%.3f%s ", minPower, unitSymbol(unit)));
    }
    if (minPower < 100) {
        return text(cFormat(" Min:%.2f%s ", minPower, unitSymbol(unit)));
    }
    return text(cFormat(" Min:%.1f%s ", minPower, unitSymbol(unit)));
}

QString averPowerText(double averPower, PowerUnit unit) {
    if (averPower < 10) {
        return text(cFormat(" Aver:%.4f%s ", averPower, unitSymbol(unit)));
    }
    if (averPower < 100) {
        return text(cFormat(" Aver:%.3f%s ", averPower, unitSymbol(unit)));
    }
    return text(cFormat(" Aver:%.2f%s ", averPower, unitSymbol(unit)));
}

QString rmsDevText(double deviation, PowerUnit unit) {
    // Below 0.1 the deviation is shown in thousandths of the unit: 0.00523 becomes 5.23 and 0.05
    // becomes 50.0, while 0.5 stays 0.500. From 10 up no number is shown.
    if (deviation < 0.01) {
        return text(cFormat(" RmsDev:%.2f%s ", deviation * 1000, thousandthUnitSymbol(unit)));
    }
    if (deviation < 0.1) {
        return text(cFormat(" RmsDev:%.1f%s ", deviation * 1000, thousandthUnitSymbol(unit)));
    }
    if (deviation < 1) {
        return text(cFormat(" RmsDev:%.3f%s ", deviation, unitSymbol(unit)));
    }
    if (deviation < 10) {
        return text(cFormat(" RmsDev:%.2f%s ", deviation, unitSymbol(unit)));
    }
    return QStringLiteral(" RmsDev:over ");
}

QString meterReadoutText(double power, PowerUnit unit, const std::optional<QString>& port) {
    if (!port) {
        // The %g format gives up to six significant digits and drops trailing zeros, so 5.0 reads
        // as 5.
        return text(cFormat(" P=%g%s", power, unitSymbol(unit)));
    }
    return QStringLiteral(" %1 %2").arg(*port, text(cFormat("%g %s", power, unitSymbol(unit))));
}

QString ratioReadoutText(const QString& name, std::optional<double> fraction) {
    if (!fraction) {
        return QStringLiteral(" %1 n/a").arg(name);
    }
    const QString percent = QString::number(ratioPercent(*fraction), 'g', 4);
    const std::optional<double> decibels = ratioDecibels(*fraction);
    // A fraction of 0 or less has no decibels, so its percentage stands alone. For 0.5 the text
    // reads 50 % -3.01 dB; a % followed by a space is no marker and stays as it is.
    return decibels ? QStringLiteral(" %1 %2 % %3 dB")
                          .arg(name, percent, QString::number(*decibels, 'g', 4))
                    : QStringLiteral(" %1 %2 %").arg(name, percent);
}
