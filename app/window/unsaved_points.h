// SPDX-License-Identifier: MIT
// What the operator is told has not been saved of a run, channel by channel where a data file took
// one channel's points and not the others'.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

struct UnsavedChannel {
    // "COM4", "COM3/COM1"; empty for the one meter of a run that names none.
    QString name;
    // Its points that no file holds.
    std::int64_t points = 0;
};

// "The run's 20 points have not been saved." while every channel has as many unsaved; otherwise
// the channels named, those with most unsaved first: "COM4's and COM3/COM1's 20 points and
// COM1's last 5 have not been saved."
QString unsavedPointsText(const std::vector<UnsavedChannel>& channels);
