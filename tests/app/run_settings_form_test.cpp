// SPDX-License-Identifier: MIT
// The interval, total time, unit and points fields on the window: what each entry derives, what
// is refused, and entries right after the program's own writes.
#include "run_form.h"

#include "run_settings.h"

namespace run_settings_form_test {
namespace {

// The run the fields describe, as the operator reads them.
struct Shown {
    // The order of these fields matters: shown() and the expected values fill them by position.
    // The texts are compared exactly, so a leading blank counts.
    QString interval;
    QString time;
    int unitIndex;
    QString points;
    bool operator==(const Shown&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it when a comparison fails; it has
// to stay in the namespace of Shown.
void PrintTo(const Shown& shown, std::ostream* out) {
    *out << "{interval " << shown.interval.toStdString() << ", time " << shown.time.toStdString()
         << " at unit " << shown.unitIndex << ", points " << shown.points.toStdString() << '}';
}

class RunSettingsForm : public RunForm {
protected:
    // Overriding with an empty body keeps the base fixture's set-up from running.
    void SetUp() override {} // the settings need no meter

    Shown shown() const {
        return {form->Edit2->text(), form->Edit6->text(), form->ComboBox3->ItemIndex(),
                form->Edit7->text()};
    }
};

TEST_F(RunSettingsForm, StartsWithTheDesignedRun) {
    EXPECT_EQ(form->IntervalSec, 60);
    EXPECT_EQ(form->TimeValue, 60);
    // 60 minutes are 3600 s, and at one point each 60 s that makes 60 points. The points text
    // starts with a leading blank, which goes once the program writes the field itself.
    EXPECT_EQ(form->TotalSeconds, 3600);
    EXPECT_EQ(form->TotalPoints, 60);
    EXPECT_EQ(shown(), (Shown{"60", "60", kMinutesUnit, " 60"}));
    EXPECT_EQ(form->ComboBox3->Text(), "Min");
}

TEST_F(RunSettingsForm, IntervalDerivesThePointsOfTheTotalTime) {
    const struct {
        const char* interval;
        std::int32_t points;
    } cases[] = {
        {"30", 120}, {"0", 9000}, {"1", 3600}, {"7200", 0}, {"$3C", 60}, {"65535", 0},
    };
    // Points are the total seconds divided by the interval and truncated, so 3600 / 7200 gives 0.
    // Interval 0 counts 2.5 readings a second, 3600 × 2.5 = 9000. "$3C" is hexadecimal for 60. One
    // form takes all entries in turn, and the total time must not drift.
    for (const auto& c : cases) {
        type(form->Edit2, c.interval);
        EXPECT_EQ(form->TotalPoints, c.points) << c.interval;
        EXPECT_EQ(form->Edit7->text(), QString::number(c.points)) << c.interval;
        EXPECT_EQ(form->TotalSeconds, 3600) << c.interval;
    }
}

TEST_F(RunSettingsForm, TimeAndUnitDeriveThePoints) {
    chooseUnit(kHoursUnit);
    // 60 hours are 216000 s, or 3600 points at 60 s. The time text stays as typed when the unit
    // changes; what it means changes instead.
    EXPECT_EQ(form->TotalSeconds, 216000);
    EXPECT_EQ(shown(), (Shown{"60", "60", kHoursUnit, "3600"}));

    chooseUnit(kSecondsUnit);
    type(form->Edit6, "10");
    EXPECT_EQ(form->TotalSeconds, 10);
    EXPECT_EQ(shown(), (Shown{"60", "10", kSecondsUnit, "0"})) << "shorter than the interval";

    chooseUnit(kMinutesUnit);
    type(form->Edit6, "10000");
    EXPECT_EQ(form->TimeValue, 10000);
    EXPECT_EQ(form->TotalPoints, 10000);
    type(form->Edit6, "0");
    EXPECT_EQ(form->TotalPoints, 0);
}

TEST_F(RunSettingsForm, PointsPickTheTimeAndTheUnitThatSuitsIt) {
    type(form->Edit7, "720");
    // Here the derivation runs backwards: 720 points × 60 s are 43200 s, shown as 12 hours.
    EXPECT_EQ(form->TotalSeconds, 43200);
    EXPECT_EQ(shown(), (Shown{"60", "12", kHoursUnit, "720"}));
    EXPECT_EQ(form->ComboBox3->Text(), "Hrs");

    // At an interval of 1 the points equal the seconds, so the borders can be read directly:
    // minutes start at 600 s and hours at 36000 s. The time shown is rounded, so 35999 s appear as
    // 600 minutes.
    type(form->Edit2, "1");
    const struct {
        const char* points;
        const char* time;
        int unitIndex;
    } borders[] = {
        {"599", "599", kSecondsUnit}, {"600", "10", kMinutesUnit},  {"35999", "600", kMinutesUnit},
        {"36000", "10", kHoursUnit},  {"5430", "91", kMinutesUnit}, // 90.5 minutes go up
    };
    for (const auto& b : borders) {
        type(form->Edit7, b.points);
        EXPECT_EQ(form->Edit6->text(), b.time) << b.points;
        EXPECT_EQ(form->ComboBox3->ItemIndex(), b.unitIndex) << b.points;
    }
    // The unit chosen for the points recomputes nothing: the run stays exactly as typed.
    EXPECT_EQ(form->TotalSeconds, 5430);
    EXPECT_EQ(form->TotalPoints, 5430);

    type(form->Edit2, "0");
    type(form->Edit7, "7");
    // 7 / 2.5 is 2.8 s, kept as 2. Going back from 2 s would give 5 points, yet the 7 stays.
    EXPECT_EQ(form->TotalSeconds, 2) << "2.5 readings a second, truncated";
    EXPECT_EQ(shown(), (Shown{"0", "2", kSecondsUnit, "7"}));
}

TEST_F(RunSettingsForm, RefusedEntriesBringThePreviousNumberBack) {
    const struct {
        TEdit* TForm1::*field;
        const char* text;
    } cases[] = {
        {&TForm1::Edit2, "abc"},   {&TForm1::Edit2, "-5"}, {&TForm1::Edit2, ""},
        {&TForm1::Edit2, "65536"}, {&TForm1::Edit6, "-1"}, {&TForm1::Edit6, "10001"},
        {&TForm1::Edit6, "1e3"},   {&TForm1::Edit7, "-1"}, {&TForm1::Edit7, "10000001"},
        {&TForm1::Edit7, "abc"},
    };
    // The form is not renewed between cases, so a refused entry that left anything behind would
    // show in the following ones. The values sit just outside the range where there is one: 65535
    // and 10000 are accepted elsewhere, 65536 and 10001 are not.
    for (const auto& c : cases) {
        TEdit* field = form.get()->*c.field;
        type(field, c.text);
        EXPECT_EQ(field->text(), "60") << c.text;
        EXPECT_EQ(form->IntervalSec, 60) << c.text;
        EXPECT_EQ(form->TimeValue, 60) << c.text;
        EXPECT_EQ(form->TotalSeconds, 3600) << c.text;
        EXPECT_EQ(form->TotalPoints, 60) << c.text;
        // Trimmed because the field may still hold its starting text with the leading blank.
        EXPECT_EQ(form->Edit7->text().trimmed(), "60") << c.text;
    }
}

TEST_F(RunSettingsForm, ChangesThatWouldDeriveTooManyPointsAreRefused) {
    type(form->Edit2, "1");
    type(form->Edit6, "10000");
    ASSERT_EQ(form->TotalPoints, 600000);

    // 10000 hours at 1 s would need 36,000,000 points. The refusal must restore the unit's index,
    // its text and the derived numbers together.
    chooseUnit(kHoursUnit); // 36,000,000 points
    EXPECT_EQ(form->ComboBox3->ItemIndex(), kMinutesUnit);
    EXPECT_EQ(form->ComboBox3->Text(), "Min");
    EXPECT_EQ(form->TotalSeconds, 600000);
    EXPECT_EQ(form->Edit7->text(), "600000");

    // At 60 s the same 10000 hours give 600,000 points and are accepted, so the limit applies to
    // the derived points, not to the time. Halving thirty times over to 2 s then breaks it from
    // the interval's side.
    type(form->Edit2, "60");
    chooseUnit(kHoursUnit);
    ASSERT_EQ(form->TotalPoints, 600000);
    type(form->Edit2, "2"); // 18,000,000 points
    EXPECT_EQ(form->Edit2->text(), "60");
    EXPECT_EQ(form->IntervalSec, 60);
    EXPECT_EQ(form->TotalPoints, 600000);

    type(form->Edit6, "2000");
    type(form->Edit2, "1");
    ASSERT_EQ(form->TotalPoints, 7'200'000);
    type(form->Edit6, "3000"); // 10,800,000 points
    EXPECT_EQ(form->Edit6->text(), "2000");
    EXPECT_EQ(form->TotalPoints, 7'200'000);

    type(form->Edit2, "65535");
    type(form->Edit7, "32769"); // interval × points leaves 32 bits
    // 32769 × 65535 is 2,147,516,415, above the signed 32-bit maximum of 2,147,483,647; 32768 ×
    // 65535 is 2,147,450,880 and still fits.
    EXPECT_EQ(form->Edit7->text(), QString::number(form->TotalPoints));
    EXPECT_NE(form->TotalPoints, 32769);
    type(form->Edit7, "32768");
    EXPECT_EQ(form->TotalPoints, 32768);
}

TEST_F(RunSettingsForm, AnEntryRightAfterTheProgramsOwnUnchangedWriteIsHonoured) {
    // A refused interval writes the points the field already shows.
    type(form->Edit2, "-5");
    // A write that leaves the text as it was must not cause the operator's next entry to be taken
    // for the program's own and ignored.
    type(form->Edit7, "720");
    EXPECT_EQ(form->TotalPoints, 720);
    EXPECT_EQ(shown(), (Shown{"60", "12", kHoursUnit, "720"}));

    // A refused time likewise.
    type(form->Edit6, "99999");
    type(form->Edit7, "60");
    EXPECT_EQ(shown(), (Shown{"60", "60", kMinutesUnit, "60"}));

    // Points that leave the time text as it was, then a time entry.
    type(form->Edit7, "060");
    // "060" is 60 points, so the time stays "60" and its field is written without changing. The
    // typed 30 minutes must still count: 1800 s / 60 s = 30 points.
    type(form->Edit6, "30");
    EXPECT_EQ(form->TotalPoints, 30);

    // The unit set for a points entry, then the operator's own unit choice.
    type(form->Edit7, "720");
    // 720 points had set 12 hours. Choosing minutes keeps the 12, so the run becomes 720 s and 12
    // points.
    chooseUnit(kMinutesUnit);
    EXPECT_EQ(form->TotalSeconds, 720);
    EXPECT_EQ(form->Edit7->text(), "12");
}

} // namespace
} // namespace run_settings_form_test
