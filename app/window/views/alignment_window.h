// SPDX-License-Identifier: MIT
// A window for tuning a laser to its maximum: the live power in digits large enough to read from
// across the bench, a bar of it against the peak held since the last reset, the peak, the present
// power as a share of it, and smoothing of the digits over the newest readings. On a bench it
// follows the meter or the ratio of two that the operator chooses.
#pragma once

#include "alignment_tracker.h"
#include "power_unit.h"

#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class GlyphCacheText;
class PeakBar;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

class AlignmentWindow : public QWidget {
    Q_OBJECT

public:
    explicit AlignmentWindow(QWidget* owner);

    // What the window can follow, by name ("COM1", "COM3/COM1"), and the one it follows; the
    // list shows with more than one. Another list or choice starts afresh, peak included.
    void setSources(const QStringList& names, int chosen);
    // The operator chose the source at this place of the list; the window has started afresh and
    // shows what it is given from now on.
    std::function<void(int)> onSourceChosen;

    // An accepted reading in the meter's unit. A reading in another unit than the last one starts
    // afresh, peak included.
    void showReading(double power, PowerUnit unit);
    // A value in the unit its symbol names ("mW", "W", or "%" for a ratio), followed as a power
    // is: the same peak, bar and share of the peak, and afresh in another unit.
    void showValue(double value, const QString& unitSymbol);
    // The source has no number for now (a ratio without both readings, or with a denominator of
    // 0): the digits say "n/a" as for a lost meter, and the peak stays.
    void showNoNumber();
    // The meter is lost: the digits say so, and the average starts afresh once it is back.
    void showNoConnection();
    // Shows the window beside its owner's frame; opened anew, it starts from no reading and no
    // peak.
    void openBeside(const QWidget& owner);

    int smoothing() const;
    void setSmoothing(int readings);
    void resetPeak();

private:
    // Forgets the readings, the peak and the unit, as for another source.
    void startAfresh();
    // The digits' text in place of a value, the average starting afresh.
    void showNoValue(const QString& digits);
    void showFigures();

    AlignmentTracker m_tracker;
    // The symbol of the unit of the values shown.
    std::optional<QString> m_unit;
    // What the digits say while there is no value: the meter is lost, or the source has no number.
    std::optional<QString> m_noValue;
    QStringList m_sources;
    QComboBox* m_sourceList;
    GlyphCacheText* m_digits;
    QLabel* m_unitSymbol;
    PeakBar* m_bar;
    QLabel* m_peak;
    QLabel* m_percent;
    QSpinBox* m_smoothing;
    QPushButton* m_reset;
};
