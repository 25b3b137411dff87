// SPDX-License-Identifier: MIT
#include "comma_locale.h"
#include "meter_form.h"

namespace polling_test {
namespace {

using Strings = std::vector<std::string>;

// Runs the form's polling cycle tick by tick against a simulated meter and checks what the fields
// and the run menu show. The port is opened before each test; most tests then call passStatus to
// get to the power readings and use readPower to script a reply and let the form fetch it. Faults
// set on the meter, or replies outside the valid range, lead to the lost state, from which the
// cycle keeps probing.
class PollingCycle : public MeterForm {
protected:
    using MeterForm::MeterForm;
    void SetUp() override { connect(); }

    // One query and its reply with the meter answering `reply` to the power query.
    void readPower(const std::string& reply) {
        // The reply has to be in place before the ticks, because the two of them carry the whole
        // exchange.
        meter.scriptReply("?pw%", reply);
        tick(2);
    }
};

struct ReadingInTheMetersUnit {
    SimUnit unit;
    const char* axisTitle;
    const char* status;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Failures then show the unit instead of raw bytes.
void PrintTo(const ReadingInTheMetersUnit& c, std::ostream* out) {
    PrintTo(c.unit, out);
}

using UnitMeterCycle = OnEachUnit<PollingCycle, ReadingInTheMetersUnit>;

TEST_P(UnitMeterCycle, ShowsTheReadingInTheMetersUnit) {
    passStatus();
    // Checked before any power reading, so the axis title can't depend on one.
    EXPECT_EQ(form->Chart1->yAxis->label().trimmed(), GetParam().axisTitle);
    readPower(" 12.5");
    EXPECT_EQ(form->Edit3->text(), GetParam().status);
    EXPECT_EQ(form->Edit1->text(), "12.5");
}

// Both units get the same reply and must show the same number: the value is not converted, only
// its unit changes.
INSTANTIATE_TEST_SUITE_P(
    MetersUnit, UnitMeterCycle,
    ::testing::Values(ReadingInTheMetersUnit{SimUnit::Milliwatt, "Milliwatt", " P=12.5mW"},
                      ReadingInTheMetersUnit{SimUnit::Watt, "Watt", " P=12.5W"}));

TEST_F(PollingCycle, ShowsReadingsWithSixSignificantDigitsAndTheUsersSeparatorInTheValueField) {
    passStatus();
    // The two fields differ for 1234.5678: the status rounds it to 1234.57, while the value field
    // keeps all eight digits.
    const struct {
        const char* reply;
        const char* status;
        const char* value;
    } cases[] = {
        {"0.5", " P=0.5mW", "0.5"},
        {"1234.5678", " P=1234.57mW", "1234.5678"},
        {"-0.25", " P=-0.25mW", "-0.25"},
        {"200.00", " P=200mW", "200"},
    };
    for (const auto& c : cases) {
        readPower(c.reply);
        EXPECT_EQ(form->Edit3->text(), c.status) << c.reply;
        EXPECT_EQ(form->Edit1->text(), c.value) << c.reply;
    }
    // Created only after the loop, so the cases above ran without it.
    CommaLocale comma;
    readPower("1234.5678");
    EXPECT_EQ(form->Edit1->text(), "1234,5678");
    EXPECT_EQ(form->Edit3->text(), " P=1234.57mW") << "the meter's own texts keep the point";
}

TEST_F(PollingCycle, AReplyWithoutANumberKeepsThePreviousReading) {
    passStatus();
    readPower("42.5");
    // Text without a number leaves both fields alone and does not lose the meter, unlike "nan" in
    // the next test.
    readPower("ERR");
    EXPECT_EQ(form->Edit1->text(), "42.5");
    EXPECT_EQ(form->Edit3->text(), " P=42.5mW");
}

TEST_F(PollingCycle, BothBoundsOfTheValidityWindowAreValidReadings) {
    passStatus();
    // Each bound is paired with a value 0.01 beyond it, so a comparison that excludes the bound,
    // or a window that is too wide, fails.
    const struct {
        const char* reply;
        bool valid;
    } cases[] = {
        {"-100.0", true}, {"9999.0", true}, {"-100.01", false}, {"9999.01", false}, {"nan", false},
    };
    for (const auto& c : cases) {
        // Overwrites the text of the case before, so a " No Connection " left from it can't pass
        // for this one's result.
        form->Edit3->setText("before");
        readPower(c.reply);
        EXPECT_TRUE(form->meterBench().ticking(0)) << c.reply;
        EXPECT_EQ(form->Start1->Enabled(), c.valid) << c.reply;
        EXPECT_EQ(form->Edit3->text() == " No Connection ", !c.valid) << c.reply;
        if (!c.valid) {
            // The meter answers the next probe, which brings the readings back.
            clock.advance(std::chrono::seconds(1));
            tick(2);
            EXPECT_TRUE(form->Start1->Enabled()) << c.reply;
        }
    }
}

TEST_F(PollingCycle, ALostMeterDisablesTheWholeRunMenu) {
    passStatus();
    // No run is going, so both items would be disabled anyway; enabling them by hand makes the
    // checks below mean something.
    form->Pause1->setEnabled(true);
    form->Stop1->setEnabled(true);
    readPower("12345.6");
    EXPECT_FALSE(form->Start1->Enabled());
    EXPECT_FALSE(form->Pause1->Enabled());
    EXPECT_FALSE(form->Stop1->Enabled());
}

TEST_F(PollingCycle, SilenceIsNotAReadingAndThreeSilentPowerQueriesLoseTheMeter) {
    passStatus();
    readPower("55.5");
    meter.setFault(SimFault::Silent);
    // Four ticks are two unanswered queries, one short of losing the meter; the two ticks further
    // down make the third.
    tick(4);
    EXPECT_EQ(form->Edit3->text(), " P=55.5mW") << "the last reading is not shown again as live";
    EXPECT_TRUE(form->meterBench().ticking(0));

    tick(2);
    EXPECT_EQ(form->Edit3->text(), " No Connection ");
    EXPECT_TRUE(form->meterBench().ticking(0)) << "the cycle goes on probing";
    EXPECT_FALSE(form->Start1->Enabled());
}

TEST_F(PollingCycle, AMeterThatNeverAnsweredIsLostInsteadOfReadingZero) {
    meter.setFault(SimFault::Silent);
    // passStatus is not called here, so two ticks go by before the six that hold three silent
    // power queries.
    tick(2 + 6);
    EXPECT_EQ(form->Edit3->text(), " No Connection ");
    EXPECT_EQ(form->Edit1->text(), "") << "no reading was ever shown";
}

TEST_F(PollingCycle, GainCalibrationAndPanelRefreshShareTheQueriesStageByStage) {
    passStatus();
    // Takes the earlier command out of the way, so the list below begins with the calibration's
    // own queries.
    takeCommands(1);
    form->Button3->click(); // PCal against the reference 200 mW
    form->Calibration1->Click();
    tick(12);
    // The meter reads 200.80 mW with gain 1 and no offsets, so the new gain is 200 / 200.8.
    EXPECT_EQ(takeCommands(7),
              Strings({"?cala%", "?cala%", "?calb%", "?calb%", "?offset%", "?pw%", "cala=0996%"}));
    // 200 / 200.8 is about 0.996, sent as thousandths padded to four digits: 0996.
    EXPECT_EQ(form->Edit5->text(), "cala=0996%");
}

} // namespace
} // namespace polling_test
