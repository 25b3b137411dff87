// SPDX-License-Identifier: MIT
// Reading the meter's five replies: fixed positions, a default for no number, a fallback range.
#include "meter_replies.h"

#include "c_format.h"
#include "conversions.h"
#include "latin1_text.h"

#include <QString>
#include <cstdint>

namespace {

// The meter writes its parameters in ASCII with a decimal point, whatever the operator's
// regional settings are.
double meterNumber(std::string_view field, double defaultValue) {
    const QString text = latin1Text(field);
    return StrToFloatDef(text, defaultValue, u'.');
}

bool strictlyWithinTen(double value) {
    return value > -10.0 && value < 10.0;
}

} // namespace

PowerUnit statusReplyUnit(std::string_view reply) {
    const auto unit = static_cast<std::int8_t>(reply.empty() ? '\0' : reply.front());
    const bool milliwatts = unit <= '1' || unit == '6';
    return milliwatts ? PowerUnit::Milliwatt : PowerUnit::Watt;
}

std::optional<double> scanPowerReply(std::string_view reply) {
    return scanLeadingDouble(reply);
}

double parseCalaReply(std::string_view reply, double currentCala) {
    if (reply.size() < 10) {
        return currentCala;
    }
    const double gain = meterNumber(reply.substr(5, 5), -10.0);
    return gain >= 0.0 && gain < 10.0 ? gain : 1.0;
}

double parseCalbReply(std::string_view reply) {
    if (reply.size() < 7) {
        return 0.0;
    }
    const double zeroOffset = meterNumber(reply.substr(5), -100.0);
    return strictlyWithinTen(zeroOffset) ? zeroOffset : 0.0;
}

double parseOffsetReply(std::string_view reply) {
    if (reply.size() < 12) {
        return 0.0;
    }
    const double offset = meterNumber(reply.substr(7), -100.0);
    return strictlyWithinTen(offset) ? offset : 0.0;
}
