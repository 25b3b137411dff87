// SPDX-License-Identifier: MIT
// A window for tuning a laser to its maximum: the live power in digits large enough to read from
// across the bench, a bar of it against the peak held since the last reset, the peak, the present
// power as a share of it, and smoothing of the digits over the newest readings.
#pragma once

#include "alignment_tracker.h"
#include "power_unit.h"

#include <QWidget>
#include <optional>

class GlyphCacheText;
class PeakBar;
class QLabel;
class QPushButton;
class QSpinBox;

class AlignmentWindow : public QWidget {
    Q_OBJECT

public:
    explicit AlignmentWindow(QWidget* owner);

    // An accepted reading in the meter's unit. A reading in another unit than the last one starts
    // afresh, peak included.
    void showReading(double power, PowerUnit unit);
    // The meter is lost: the digits say so, and the average starts afresh once it is back.
    void showNoConnection();
    // Shows the window beside its owner's frame; opened anew, it starts from no reading and no
    // peak.
    void openBeside(const QWidget& owner);

    int smoothing() const;
    void setSmoothing(int readings);
    void resetPeak();

private:
    void showFigures();

    AlignmentTracker m_tracker;
    std::optional<PowerUnit> m_unit;
    bool m_meterLost = false;
    GlyphCacheText* m_digits;
    QLabel* m_unitSymbol;
    PeakBar* m_bar;
    QLabel* m_peak;
    QLabel* m_percent;
    QSpinBox* m_smoothing;
    QPushButton* m_reset;
};
