// SPDX-License-Identifier: MIT
// The log of a program that holds a meter or serves a web page: one line at a time, on standard
// error with the time and whose it is.
#pragma once

#include "clock.h"

#include <functional>
#include <string>

// Takes one line: a program that joined, left or was dropped, a browser let go.
using MeterLog = std::function<void(const std::string& line)>;

// The line as it is, on standard error.
void logToStandardError(const std::string& line);
// "TIME PROGRAM: PORT: LINE" on standard error: a LogEvent as the program whose meter told it
// writes it, `port` being the report's meter.
void logOnStandardError(const Clock& clock, const std::string& program, const std::string& port,
                        const std::string& line);
// The same for each line it is given, the port as it is named when the line is written.
MeterLog standardErrorLog(const Clock& clock, std::string program,
                          std::function<std::string()> portName);
