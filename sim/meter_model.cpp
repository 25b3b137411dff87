// SPDX-License-Identifier: MIT
// The meter's inside: its calibration parameters, its sensor and its answer to each command.
#include "meter_model.h"

#include "number_text.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace {

constexpr std::string_view kCalaPrefix = "cala=";
constexpr std::string_view kCalbPrefix = "calb=";
constexpr std::string_view kOffsetPrefix = "offset=";
// Set commands carry whole thousandths: "cala=1234%" sets 1.234.
constexpr double kCommandScale = 1000.0;

// Every answer has to fit in the 13 bytes the program reads at once, so each parameter is kept
// within what its answer can spell: cala in 6 characters, calb in 8, offset in 6.
constexpr long long kCalaMinCommand = -9999;
constexpr long long kCalaMaxCommand = 99999;
// The largest magnitude, 99.999, is answered as "calb=+99.9990", exactly 13 bytes.
constexpr long long kCalbMaxCommandMagnitude = 99999;
constexpr double kOffsetMin = -9.999;
constexpr double kOffsetMax = 9.9999;
// The longest power answers stay below 13 bytes too: "-99999.00" on a mW meter, "-99999.0000" on a
// W meter.
constexpr double kPowerLimit = 99999.0;

bool isCommandWithValue(std::string_view command, std::string_view prefix) {
    return command.starts_with(prefix) && command.ends_with('%');
}

// Call this only after isCommandWithValue has accepted the same prefix, since cutting more than
// the view holds is undefined. "cala=%" passes that check and gives an empty value, which
// parseSignedInteger refuses.
std::string_view valueOf(std::string_view command, std::string_view prefix) {
    command.remove_prefix(prefix.size());
    command.remove_suffix(1);
    return command;
}

} // namespace

// The initialisers read m_options, not the parameter, which has been moved from by then. This
// relies on m_options being declared before the other members. A negative noise setting counts as
// zero.
MeterModel::MeterModel(SimOptions options)
    : m_options(std::move(options)), m_start(m_options.clock()), m_random(m_options.seed),
      m_noise(0.0, std::max(m_options.noise, 0.0)) {}

// Commands that change a parameter end at the final nullopt, and so do unknown commands and
// refused values. The caller therefore cannot tell from the result whether a setting was taken.
std::optional<std::string> MeterModel::respond(std::string_view command) {
    if (command == "?ST%") {
        return std::string(m_options.unit == SimUnit::Milliwatt ? "0" : "2");
    }
    if (command == "?pw%") {
        return powerReply();
    }
    if (command == "?cala%") {
        return calaReply();
    }
    if (command == "?calb%") {
        return calbReply();
    }
    if (command == "?offset%") {
        return offsetReply();
    }
    if (command == "saveall%") {
        return std::string("SAVED");
    }
    if (command == "zero%") {
        zero();
    } else if (command == "deloft%") {
        m_offset = 0.0;
    } else if (isCommandWithValue(command, kCalaPrefix)) {
        setCala(valueOf(command, kCalaPrefix));
    } else if (isCommandWithValue(command, kCalbPrefix)) {
        setCalb(valueOf(command, kCalbPrefix));
    }
    return std::nullopt;
}

double MeterModel::reading() const {
    return reportedPower(steadySignal());
}

void MeterModel::setLaserPower(double power) {
    if (!std::isfinite(power)) {
        throw std::invalid_argument("the laser power must be a finite number");
    }
    m_options.laserPower = power;
}

// The elapsed time is in fractional minutes, so a drift of 0.5 per minute has added 0.75 after 90
// seconds.
double MeterModel::steadySignal() const {
    const std::chrono::duration<double, std::ratio<60>> elapsed = m_options.clock() - m_start;
    return m_options.laserPower + m_options.darkPower + m_options.driftPerMinute * elapsed.count();
}

double MeterModel::reportedPower(double signal) const {
    return m_offset + calbScale() * m_calb + m_cala * signal;
}

double MeterModel::calbScale() const {
    return m_options.unit == SimUnit::Milliwatt ? 100.0 : 1.0;
}

std::string MeterModel::powerReply() {
    // Noise joins the sensor signal, not the finished power, so cala scales it as well. At zero
    // noise the random generator is not drawn from.
    const double noise = m_options.noise > 0.0 ? m_noise(m_random) : 0.0;
    const double power =
        std::clamp(reportedPower(steadySignal() + noise), -kPowerLimit, kPowerLimit);
    return fixedText(power, m_options.unit == SimUnit::Milliwatt ? 2 : 4);
}

std::string MeterModel::calaReply() const {
    // Dropping one decimal makes room for a minus sign or a second leading digit, so the value
    // always takes six characters: "1.0000", "12.345", "-1.500".
    const int decimals = m_cala < 0.0 || m_cala >= 10.0 ? 3 : 4;
    return std::string(kCalaPrefix) + fixedText(m_cala, decimals);
}

std::string MeterModel::calbReply() const {
    const std::string value = fixedText(m_calb, 4);
    return std::string(kCalbPrefix) + (value.front() == '-' ? "" : "+") + value;
}

std::string MeterModel::offsetReply() const {
    return std::string(kOffsetPrefix) + fixedText(m_offset, m_offset < 0.0 ? 3 : 4);
}

// The meter zeroes on its averaged signal, so the noise of one reading does not enter.
void MeterModel::zero() {
    // The old offset is left out of the sum, so zeroing twice does not add up. On a mW meter with
    // calb 0.01, cala 1 and signal 2, the offset becomes -(100 x 0.01 + 2) = -3. A sum of 15 is
    // beyond the range: the offset stops at -9.999 and the reading stays at 5.001.
    setOffset(-(calbScale() * m_calb + m_cala * steadySignal()));
}

void MeterModel::setCala(std::string_view digits) {
    const auto value = parseSignedInteger(digits);
    // Text that is no integer or lies out of range leaves the old value in place, without any
    // answer to say so.
    if (value && *value >= kCalaMinCommand && *value <= kCalaMaxCommand) {
        m_cala = static_cast<double>(*value) / kCommandScale;
    }
}

void MeterModel::setCalb(std::string_view digits) {
    const auto value = parseSignedInteger(digits);
    // llabs cannot overflow here, because parseSignedInteger negates a non-negative magnitude and
    // so never returns the lowest long long.
    if (value && std::llabs(*value) <= kCalbMaxCommandMagnitude) {
        m_calb = static_cast<double>(*value) / kCommandScale;
    }
}

void MeterModel::setOffset(double offset) {
    const double clamped = std::clamp(offset, kOffsetMin, kOffsetMax);
    // These are the decimals offsetReply prints, so the stored offset is the one answered:
    // -1.23456 is held as -1.235.
    m_offset = roundedTo(clamped, clamped < 0.0 ? 3 : 4);
}
