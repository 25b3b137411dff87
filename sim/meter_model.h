// SPDX-License-Identifier: MIT
// The meter's inside: its calibration parameters, its sensor and its answer to each command.
#pragma once

#include "sim_options.h"

#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <string_view>

// Reported power = offset + k x calb + cala x sensor signal, with k = 100 on a mW meter and 1 on a
// W meter, so one step of a zero-offset command (calb 0.001) is 0.1 mW or 1 mW respectively.
class MeterModel {
public:
    explicit MeterModel(SimOptions options);

    // Acts on one command text (the final "%" included); the answer, when the meter gives one.
    std::optional<std::string> respond(std::string_view command);

    double cala() const { return m_cala; }
    double calb() const { return m_calb; }
    double offset() const { return m_offset; }
    // What the power query reports now, without the noise.
    double reading() const;
    void setLaserPower(double power);

private:
    double steadySignal() const;
    double reportedPower(double signal) const;
    double calbScale() const;
    std::string powerReply();
    std::string calaReply() const;
    std::string calbReply() const;
    std::string offsetReply() const;
    void zero();
    void setCala(std::string_view digits);
    void setCalb(std::string_view digits);
    void setOffset(double offset);

    SimOptions m_options;
    std::chrono::steady_clock::time_point m_start;
    std::mt19937 m_random;
    std::normal_distribution<double> m_noise;
    double m_cala = 1.0;
    double m_calb = 0.0;
    double m_offset = 0.0;
};
