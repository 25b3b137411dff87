// SPDX-License-Identifier: MIT
// Ending the program cleanly when the system or the user asks it to.
#pragma once

// From now on SIGTERM, SIGHUP (its terminal closed) and SIGINT (Ctrl+C) end the event loop as a
// normal exit does, without asking anything, so the window and the serial port are released and
// the port's lock file is removed. Call once, after the application object exists.
void quitOnTerminationSignals();
