// SPDX-License-Identifier: MIT
// The window with a bench of meters, as a benchmark sets it up: COM2.. of its ports folder added
// to COM1 up to a number of meters, the ratio COM2/COM1 chosen when there are two or more, every
// meter reading; and a run at interval 0, each reading of the first meter a row.
#pragma once

#include "event_loop_waits.h"
#include "form1.h"

#include <QString>
#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void benchFailed(const char* why) {
    std::fprintf(stderr, "%s\n", why);
    std::exit(1);
}

inline bool everyMeterReads(TForm1& form) {
    for (std::size_t meter = 0; meter < form.benchMeterCount(); ++meter) {
        // A reading's text ends in its unit, W or mW; " No Connection " does not.
        if (!form.benchReadout(meter).text().endsWith(QLatin1Char('W'))) {
            return false;
        }
    }
    return true;
}

inline void addBenchMeters(TForm1& form, std::size_t meters) {
    for (std::size_t port = 2; port <= meters; ++port) {
        form.addBenchMeter(int(port));
    }
    if (!runUntil([&] { return form.benchMeterCount() == meters; }, 10'000)) {
        benchFailed("the bench's meters could not be added");
    }
    if (meters > 1 && !form.setRatio(RatioMeters{1, 0})) {
        benchFailed("the ratio could not be set");
    }
    if (!runUntil([&] { return everyMeterReads(form); }, 10'000)) {
        benchFailed("a meter of the bench gives no reading");
    }
}

inline void startRunAtIntervalZero(TForm1& form) {
    form.Edit2->setText(QStringLiteral("0"));
    form.Edit7->setText(QStringLiteral("1000000"));
    form.Start1->Click();
    if (form.Recorder.state() != RunState::Running) {
        benchFailed("the run did not start");
    }
}
