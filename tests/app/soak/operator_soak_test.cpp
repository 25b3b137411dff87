// SPDX-License-Identifier: MIT
// An operator typing anything into every field and pressing every button, in a seeded random
// order, for 100,000 polling ticks: the settings stay consistent, the menu always matches the run
// state, and (under the sanitizers) nothing is written outside the sample buffer.
#include "meter_form.h"
#include "run_settings.h"

#include <QTest>
#include <random>

namespace operator_soak_test {
namespace {

// Every reply is exactly 13 bytes, the most one read takes, so a read returns at once and the
// soak runs at full speed through the real serial path.
const std::pair<const char*, const char*> kFullLengthReplies[] = {
    {"?ST%", "0            "},   {"?pw%", "  200.1234567"},     {"?cala%", "cala=1.000000"},
    {"?calb%", "calb=+0.01000"}, {"?offset%", "offset=0.1000"}, {"saveall%", "SAVED        "},
};

// Each round of the test is one random operator action, a burst of polling ticks, and then the two
// consistency checks below. All the random choices draw from the one generator, so adding,
// removing or reordering a draw anywhere changes every action that follows it.
class OperatorSoak : public MeterForm {
protected:
    // The replies are scripted before connect(), so that the first query sent already finds its
    // full-length answer.
    void SetUp() override {
        for (const auto& [query, reply] : kFullLengthReplies) {
            meter.scriptReply(query, reply);
        }
        connect();
    }

    // Mixes plain numbers with signed, padded, fractional, hexadecimal-looking, empty and wordy
    // text, and with numbers next to limits: 2147483648 is one more than a signed 32-bit integer
    // holds.
    QString randomText() {
        static const QString pieces[] = {
            "0",     "1",     "7",     "60",    "599",        "600",      "36000",
            "65535", "65536", "10000", "10001", "9999999",    "10000001", "-1",
            "-100",  "$FF",   "0x1A",  "x7",    " 5",         "5 ",       "1.5",
            "1,5",   "abc",   "",      "+3",    "2147483648", "%",        "cala=1053%"};
        // Both bounds of the distribution are inclusive, hence the size less one.
        std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
        return pieces[pick(m_random)];
    }

    QString randomUnitText() {
        static const QString texts[] = {"Hrs", "Snd", "Min", "Mi", "hrs", "x", "9"};
        return texts[chance(int(std::size(texts)))];
    }

    // Gives 0 to sides - 1, each equally likely, so chance(4) == 0 holds one time in four. sides
    // must be at least 1, or the distribution's range is empty.
    int chance(int sides) { return std::uniform_int_distribution<int>(0, sides - 1)(m_random); }

    // One of sixteen equally likely actions. Cases 0 to 14 are written out and the draw of 15
    // falls to the default, so a new case must also raise the 16 or it takes the place of Close.
    void actAsOperator() {
        switch (chance(16)) {
        case 0:
            form->Edit2->setText(randomText());
            break;
        case 1:
            form->Edit6->setText(randomText());
            break;
        case 2:
            form->Edit7->setText(randomText());
            break;
        case 3:
            if (chance(4) == 0) {
                // Typed into the unit list's field, keystroke by keystroke.
                form->ComboBox3->lineEdit()->clear();
                QTest::keyClicks(form->ComboBox3->lineEdit(), randomUnitText());
            } else {
                const int index = chance(3);
                form->ComboBox3->setCurrentIndex(index);
                // A Qt combo box emits activated only for a choice made by the user, not for
                // setCurrentIndex, so the signal is sent by hand to reach whatever listens for the
                // operator's choice.
                emit form->ComboBox3->activated(index);
            }
            break;
        case 4:
            form->Edit4->setText(randomText());
            break;
        case 5:
            (chance(2) ? form->Edit5 : form->Edit9)->setText(randomText());
            break;
        case 6:
            form->Start1->Click();
            break;
        case 7:
            form->Pause1->Click();
            break;
        case 8:
            form->Stop1->Click();
            break;
        case 9:
            form->Calibration1->Click();
            break;
        case 10:
            form->Button3->click();
            break; // PCal
        case 11:
            form->Button2->click();
            break; // Pzero
        case 12:
            (chance(2) ? form->Button6 : form->Button7)->click();
            break;
        // The answer is queued before the click, since click() runs its handlers before it
        // returns. One action in 16 × 32 = 512 confirms.
        case 13:
            // Confirmed only now and then: each store holds the queries back for its answer.
            dialogs.confirmAnswers.push_back(chance(32) == 0);
            form->Button5->click(); // Save All Para
            break;
        case 14:
            // Every save names the same file, so later ones meet a file that may already be there.
            dialogs.saveAnswers.push_back(portsDir.filePath("soak.txt"));
            form->Data1->Click();
            break;
        default:
            form->Button1->click();
            break; // Close
        }
    }

    // Agreement in either direction is enough: whichever of seconds and points was worked out from
    // the other, a rounded conversion need not lead back to the number it began with. An empty
    // derivedPoints counts as no agreement in that direction.
    void expectSettingsConsistent() const {
        const auto derivedPoints = totalPointsFromSeconds(form->TotalSeconds, form->IntervalSec);
        const bool pointsFromSeconds = derivedPoints && *derivedPoints == form->TotalPoints;
        const bool secondsFromPoints =
            totalSecondsFromPoints(form->TotalPoints, form->IntervalSec) == form->TotalSeconds;
        ASSERT_TRUE(pointsFromSeconds || secondsFromPoints)
            << "interval " << form->IntervalSec << ", " << form->TotalSeconds << " s, "
            << form->TotalPoints << " points";
        ASSERT_GE(form->TotalPoints, 0);
        ASSERT_LE(form->TotalPoints, kMaxPoints);
    }

    // Paused counts as a run in progress: Start stays disabled, Pause and Stop stay enabled, and
    // only the caption of Pause tells it from Running.
    void expectMenuMatchesRunState() const {
        const bool stopped = form->Recorder.state() == RunState::Stopped;
        ASSERT_EQ(form->Start1->Enabled(), stopped) << int(form->Recorder.state());
        ASSERT_EQ(form->Pause1->Enabled(), !stopped);
        ASSERT_EQ(form->Stop1->Enabled(), !stopped);
        ASSERT_EQ(form->Pause1->Caption(),
                  form->Recorder.state() == RunState::Paused ? "&Resume" : "&Pause");
    }

    // The fixed seed makes a failure repeatable with the same standard library; the distributions'
    // results may differ between libraries.
    std::mt19937 m_random{20261215};
};

TEST_F(OperatorSoak, HundredThousandTicksOfRandomOperationKeepTheProgramConsistent) {
    constexpr int kTicks = 100'000;
    int ticks = 0;
    int actions = 0;
    while (ticks < kTicks) {
        actAsOperator();
        ++actions;
        // A burst is 1 to 6 ticks, 3.5 on average, which makes about 28,600 actions in all. The
        // second condition cuts the last burst short so that the count ends at exactly kTicks.
        for (int burst = 1 + chance(6); burst > 0 && ticks < kTicks; --burst, ++ticks) {
            // The clock moves before the tick, so each tick finds 200 ms gone by; the whole soak
            // covers 20,000 s, about five and a half hours, of the test's clock.
            clock.advance(std::chrono::milliseconds(200));
            tick();
        }
        ASSERT_TRUE(form->meterBench().ticking(0)) << "a full-length valid reply never loses "
                                                      "the meter; "
                                                   << form->Edit3->text().toStdString();
        expectSettingsConsistent();
        expectMenuMatchesRunState();
    }
    RecordProperty("operator_actions", actions);
    RecordProperty("polling_ticks", ticks);
}

} // namespace
} // namespace operator_soak_test
