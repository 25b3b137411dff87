// SPDX-License-Identifier: MIT
// What a calibration raises when it has no command the meter could be given.
#pragma once

#include "exceptions.h"

class CalibrationError : public Exception {
public:
    using Exception::Exception;
};
