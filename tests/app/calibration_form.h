// SPDX-License-Identifier: MIT
// The main window connected to the simulated meter and past its status query, for the
// calibration's tests; the wire at the meter's end starts empty.
#pragma once

#include "meter_form.h"

#include <string>
#include <vector>

class CalibrationForm : public MeterForm {
protected:
    using MeterForm::MeterForm;
    using Strings = std::vector<std::string>;

    void SetUp() override {
        connect();
        passStatus();
        takeCommands(1);
    }

    // One power query and its reply, the meter answering `reply`.
    void readPower(const std::string& reply) {
        meter.scriptReply("?pw%", reply);
        tick(2);
    }

    // The meter's answers to the three parameter queries.
    void scriptParameters(const std::string& cala, const std::string& calb,
                          const std::string& offset) {
        meter.scriptReply("?cala%", cala);
        meter.scriptReply("?calb%", calb);
        meter.scriptReply("?offset%", offset);
    }
};

class WattCalibrationForm : public CalibrationForm {
protected:
    WattCalibrationForm() : CalibrationForm(SimOptions::deterministic(SimUnit::Watt)) {}
};
