// SPDX-License-Identifier: MIT
// The run settings fields: interval, total time with its unit, and total points, kept consistent.
#include "form1.h"

#include "conversions.h"
#include "run_settings.h"

#include <optional>

namespace {

// What a field reads as when its text is no whole number: negative, so refused like one.
constexpr int kNotANumber = -100;

std::int64_t typedNumber(const TEdit* field) {
    return StrToIntDef(field->text(), kNotANumber);
}

// The program's own write of a field whose change event its echo flag absorbs. A write that
// leaves the text as it was raises no event, so it raises no flag either: a flag left standing
// would swallow the operator's next entry.
void writeOwnField(TEdit* field, std::uint8_t& echoFlag, const QString& text) {
    if (field->text() == text) {
        return;
    }
    echoFlag = 1;
    field->setText(text);
}

// True, with the flag lowered, when this change event is the echo of the program's own write.
bool absorbEcho(std::uint8_t& echoFlag) {
    if (echoFlag == 0) {
        return false;
    }
    echoFlag = 0;
    return true;
}

struct RunLength {
    std::int32_t totalSeconds = 0;
    std::int32_t totalPoints = 0;
};

// The run a total time in a unit gives at an interval; nothing when it leaves the run bounds.
std::optional<RunLength> runFromTime(std::int32_t timeValue, int unitIndex,
                                     std::int32_t currentTotalSeconds, std::uint16_t intervalSec) {
    const std::optional<std::int32_t> seconds =
        totalSecondsFromTime(timeValue, unitIndex, currentTotalSeconds);
    if (!seconds) {
        return std::nullopt;
    }
    const std::optional<std::int32_t> points = totalPointsFromSeconds(*seconds, intervalSec);
    if (!points) {
        return std::nullopt;
    }
    return RunLength{*seconds, *points};
}

} // namespace

void TForm1::Edit2Change(TObject* /*Sender*/) {
    BackToStopped();
    const std::optional<std::uint16_t> interval = intervalFromEntry(typedNumber(Edit2));
    const std::optional<std::int32_t> points =
        interval ? totalPointsFromSeconds(TotalSeconds, *interval) : std::nullopt;
    if (!points) {
        // The restored number comes back through this handler, which recomputes from it.
        Edit2->setText(QString::number(IntervalSec));
        return;
    }
    IntervalSec = *interval;
    TotalPoints = *points;
    writeOwnField(Edit7, PointsSetByInterval, QString::number(TotalPoints));
}

void TForm1::Edit6Change(TObject* /*Sender*/) {
    BackToStopped();
    if (absorbEcho(TimeSetByPoints)) {
        return;
    }
    const std::optional<std::int32_t> timeValue = timeValueFromEntry(typedNumber(Edit6));
    const std::optional<RunLength> run =
        timeValue ? runFromTime(*timeValue, ComboBox3->ItemIndex(), TotalSeconds, IntervalSec)
                  : std::nullopt;
    if (!run) {
        // The restored number comes back through this handler, which recomputes from it.
        Edit6->setText(QString::number(TimeValue));
        return;
    }
    TimeValue = *timeValue;
    TotalSeconds = run->totalSeconds;
    TotalPoints = run->totalPoints;
    writeOwnField(Edit7, PointsSetByTime, QString::number(TotalPoints));
}

void TForm1::ComboBox3Change(TObject* /*Sender*/) {
    BackToStopped();
    const int unitIndex = ComboBox3->ItemIndex();
    const std::optional<RunLength> run =
        runFromTime(TimeValue, unitIndex, TotalSeconds, IntervalSec);
    if (!run) {
        // Selecting from code raises no change event: the list simply shows the old unit again.
        ComboBox3->setItemIndex(m_timeUnitIndex);
        return;
    }
    m_timeUnitIndex = unitIndex;
    TotalSeconds = run->totalSeconds;
    TotalPoints = run->totalPoints;
    writeOwnField(Edit7, PointsSetByUnit, QString::number(TotalPoints));
}

void TForm1::Edit7Change(TObject* /*Sender*/) {
    BackToStopped();
    if (absorbEcho(PointsSetByTime) || absorbEcho(PointsSetByUnit) ||
        absorbEcho(PointsSetByInterval)) {
        return;
    }
    const std::optional<std::int32_t> points =
        totalPointsFromEntry(typedNumber(Edit7), IntervalSec);
    if (!points) {
        // The restored number comes back through this handler, which derives the time from it.
        Edit7->setText(QString::number(TotalPoints));
        return;
    }
    TotalPoints = *points;
    // The points and seconds stay exact; only the time shown in its unit is rounded.
    TotalSeconds = totalSecondsFromPoints(TotalPoints, IntervalSec);
    const TimeInUnit time = timeInUnitFromSeconds(TotalSeconds);
    TimeValue = time.timeValue;
    writeOwnField(Edit6, TimeSetByPoints, QString::number(TimeValue));
    // Selecting from code raises no change event, so there is no echo to absorb.
    ComboBox3->setItemIndex(time.unitIndex);
    m_timeUnitIndex = time.unitIndex;
}
