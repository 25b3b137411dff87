// SPDX-License-Identifier: MIT
// The stages of the procedures the polling cycle steps through, one query or reading at a time.
// A stage that asks sends its query on the next sending tick; the stage that waits for that query's
// reply takes it on the reading tick after.
#pragma once

#include <cstdint>

// PCal: the meter's gain, zero offset and offset, then the next reading, which completes it.
enum class GainCalibrationStage : std::uint8_t {
    Idle,
    AskGain,
    AwaitGain,
    AskZeroOffset,
    AwaitZeroOffset,
    AskOffset,
    AwaitOffset,
    AwaitReading,
};

// File > Calibration: the gain and the zero offset, shown in the panel.
enum class PanelRefreshStage : std::uint8_t {
    Idle,
    AskGain,
    AwaitGain,
    AskZeroOffset,
    AwaitZeroOffset,
};

// Pzero: the next power query's reading goes back to the meter as its zero offset.
enum class ZeroCalibrationStage : std::uint8_t {
    Idle,
    AwaitPowerQuery,
    AwaitReading,
};

// Save All Para: the store command goes out in place of the next query, and its answer is read
// once the meter has had the time it needs to give it; no query goes out meanwhile.
enum class ParameterStoreStage : std::uint8_t {
    Idle,
    Send,
    AwaitAnswer,
};

// A stage whose query went out and whose reply will not come goes back to asking for it, so the
// query is sent again once the meter is back.
constexpr GainCalibrationStage askAgain(GainCalibrationStage stage) {
    switch (stage) {
    case GainCalibrationStage::AwaitGain:
        return GainCalibrationStage::AskGain;
    case GainCalibrationStage::AwaitZeroOffset:
        return GainCalibrationStage::AskZeroOffset;
    case GainCalibrationStage::AwaitOffset:
        return GainCalibrationStage::AskOffset;
    default:
        return stage;
    }
}

constexpr PanelRefreshStage askAgain(PanelRefreshStage stage) {
    switch (stage) {
    case PanelRefreshStage::AwaitGain:
        return PanelRefreshStage::AskGain;
    case PanelRefreshStage::AwaitZeroOffset:
        return PanelRefreshStage::AskZeroOffset;
    default:
        return stage;
    }
}
