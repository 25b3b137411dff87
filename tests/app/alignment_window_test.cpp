// SPDX-License-Identifier: MIT
// View > Alignment: a window of its own beside the main one that follows every accepted reading
// in large digits, holds the peak until it is reset, smooths the digits but never the recorded
// points, and says when the meter is lost. On a bench it follows the meter or ratio chosen, a ratio
// in percent as a power.
#include "run_form.h"

#include "alignment_window.h"
#include "glyph_cache_text.h"
#include "peak_bar.h"

#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <functional>

namespace alignment_window_test {
namespace {

using namespace std::chrono_literals;

QString shown(const AlignmentWindow& window, const char* name) {
    if (const auto* label = window.findChild<QLabel*>(QString::fromLatin1(name))) {
        return label->text();
    }
    const auto* big = window.findChild<GlyphCacheText*>(QString::fromLatin1(name));
    return big ? big->text() : QStringLiteral("<none>");
}

// Each test starts with the main form shown and the window open, before any reading has come in.
class AlignmentView : public RunForm {
protected:
    void SetUp() override {
        RunForm::SetUp();
        form->show();
        form->Alignment1->Click();
        ASSERT_NE(window(), nullptr);
    }

    // Looked up at each call instead of being stored, since one test closes the window and opens
    // it again.
    AlignmentWindow* window() const { return form->findChild<AlignmentWindow*>(); }

    QString text(const char* name) const { return shown(*window(), name); }
    // The bar counts thousandths of the peak, so 1000 is a reading equal to it.
    int bar() const { return window()->findChild<PeakBar*>("bar")->value(); }
    QSpinBox* smoothing() const { return window()->findChild<QSpinBox*>("smoothing"); }

    // Feeds the powers one at a time, 400 ms apart on the test's clock.
    void readings(std::initializer_list<double> powers) {
        for (const double power : powers) {
            readAfter(400ms, power);
        }
    }
};

TEST_F(AlignmentView, OpensBesideTheMainWindowWithDigitsReadableFromAcrossTheBench) {
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(window()->isWindow()) << "a window of its own";
    EXPECT_EQ(window()->windowTitle(), "Alignment");
    EXPECT_GE(window()->x(), form->frameGeometry().right()) << "beside the main window";
    const auto* digits = window()->findChild<GlyphCacheText*>("digits");
    // QFontInfo tells the size of the font really used, which can differ from the one asked for.
    EXPECT_GE(QFontInfo(digits->font()).pixelSize(), 72);
    EXPECT_GE(digits->height(), 72);
    EXPECT_EQ(text("digits"), "----") << "no reading yet";
    EXPECT_EQ(text("peak"), "Peak n/a");
    EXPECT_FALSE(window()->findChild<QComboBox*>("source")->isVisibleTo(window()))
        << "one meter has nothing to choose";
}

TEST_F(AlignmentView, FollowsEachReadingAgainstThePeakHeldSinceTheLastReset) {
    readings({5.0});
    EXPECT_EQ(text("digits"), "5");
    EXPECT_EQ(text("unit"), "mW");
    EXPECT_EQ(text("peak"), "Peak 5 mW");
    EXPECT_EQ(text("percent"), "100.0 % of peak");
    EXPECT_EQ(bar(), 1000);
    // The peak is the 8 in between, not the newest value: 6 / 8 gives 75.0 % and 750 on the bar.
    readings({8.0, 6.0});
    EXPECT_EQ(text("digits"), "6");
    EXPECT_EQ(text("peak"), "Peak 8 mW");
    EXPECT_EQ(text("percent"), "75.0 % of peak");
    EXPECT_EQ(bar(), 750);
}

// A reset sets the peak to the newest reading instead of clearing it: after 9 and 3 it is 3, so
// 1.5 is then 50 %. The next round's 9 exceeds what is held, so the ways can follow each other in
// one window.
TEST_F(AlignmentView, ResetsThePeakByButtonAndByKey) {
    const std::pair<const char*, std::function<void(AlignmentWindow&)>> ways[] = {
        {"the button", [](AlignmentWindow& w) { w.findChild<QPushButton*>("resetPeak")->click(); }},
        {"R", [](AlignmentWindow& w) { QTest::keyClick(&w, Qt::Key_R); }},
        {"Space", [](AlignmentWindow& w) { QTest::keyClick(&w, Qt::Key_Space); }},
    };
    // The keys are sent to the window itself, so it is made the active one before them.
    window()->activateWindow();
    QApplication::setActiveWindow(window());
    for (const auto& [name, reset] : ways) {
        SCOPED_TRACE(name);
        readings({9.0, 3.0});
        EXPECT_EQ(text("peak"), "Peak 9 mW");
        reset(*window());
        EXPECT_EQ(text("peak"), "Peak 3 mW");
        EXPECT_EQ(text("percent"), "100.0 % of peak");
        readings({1.5});
        EXPECT_EQ(text("percent"), "50.0 % of peak");
    }
}

TEST_F(AlignmentView, SmoothsTheDigitsButNeverTheRecordedPoints) {
    smoothing()->setValue(3);
    EXPECT_EQ(smoothing()->text(), "3 readings");
    // With 0 entered here, all four readings are expected as points, although they come only 400
    // ms apart.
    type(form->Edit2, "0");
    form->Start1->Click();
    readings({3.0, 6.0, 9.0, 12.0});
    // (6 + 9 + 12) / 3 = 9; the first reading, 3, has already dropped out.
    EXPECT_EQ(text("digits"), "9") << "the mean of the three newest";
    EXPECT_EQ(form->Edit3->text(), " P=12mW") << "the reading field shows the reading itself";
    const std::span<const double> points = form->Recorder.points().values();
    // Copied into a vector because std::span has no comparison of its own.
    EXPECT_EQ(std::vector<double>(points.begin(), points.end()),
              std::vector<double>({3.0, 6.0, 9.0, 12.0}));
    smoothing()->setValue(1);
    EXPECT_EQ(smoothing()->text(), "off");
    // Turning the smoothing off shows the newest reading at once, without waiting for another.
    EXPECT_EQ(text("digits"), "12");
}

TEST_F(AlignmentView, SaysNoConnectionWhileTheMeterIsLostAndFollowsAgainOnceItIsBack) {
    readings({7.0});
    // This reply to the power query makes the form lose the meter. The form's own field is
    // asserted first, so that the window is judged only once that has happened.
    meter.scriptReply("?pw%", "99999");
    tick(2);
    ASSERT_EQ(form->Edit3->text(), " No Connection ");
    EXPECT_EQ(text("digits"), " No Connection ");
    EXPECT_EQ(text("peak"), "Peak 7 mW") << "the peak outlives a lost meter";
    meter.clearScriptedReplies();
    // Advances the clock until the form shows a power again, for at most 50 × 200 ms = 10 s, so a
    // meter that stays lost fails the test instead of hanging it.
    for (int i = 0; i < 50 && !form->Edit3->text().startsWith(" P="); ++i) {
        clock.advance(200ms);
        tick();
    }
    EXPECT_EQ(text("digits"), "200.8") << "the meter's own power once it is back";
    readings({3.5});
    EXPECT_EQ(text("digits"), "3.5");
    // The first power after the loss, 200.8, counts for the peak like any other, and the 3.5 after
    // it does not lower it.
    EXPECT_EQ(text("peak"), "Peak 200.8 mW");
}

TEST_F(AlignmentView, AWindowOpenedAgainStartsAfresh) {
    readings({4.0});
    window()->close();
    // Read while the window is closed. Neither this 9 nor the earlier 4 may appear in the peak
    // after opening, which becomes 2.
    readings({9.0});
    form->Alignment1->Click();
    EXPECT_EQ(text("digits"), "----");
    EXPECT_EQ(text("peak"), "Peak n/a");
    readings({2.0});
    EXPECT_EQ(text("peak"), "Peak 2 mW");
}

// The window on a bench of COM1 and COM3 following their ratio, as its owner feeds it.
class AlignmentSources : public testing::Test {
protected:
    void SetUp() override {
        // Set before the sources are, so a call made by setSources itself would be recorded too
        // and fail the check of the operator's choices.
        window->onSourceChosen = [this](int chosen) { chosenByOperator.push_back(chosen); };
        window->setSources(kSources, 2);
    }

    QString text(const char* name) const { return shown(*window, name); }
    int bar() const { return window->findChild<PeakBar*>("bar")->value(); }
    QComboBox* sourceList() const { return window->findChild<QComboBox*>("source"); }

    const QStringList kSources{"COM1", "COM3", "COM3/COM1"};
    QWidget owner;
    // Created with the owner as its parent, which deletes it; the fixture must not.
    AlignmentWindow* window = new AlignmentWindow(&owner);
    std::vector<int> chosenByOperator;
};

TEST_F(AlignmentSources, ARatioDrivesThePeakTheBarAndTheShareOfThePeakAsAPowerDoes) {
    // The window is never shown in this fixture, so the list is asked whether it would be visible
    // within it.
    ASSERT_TRUE(sourceList()->isVisibleTo(window));
    EXPECT_EQ(sourceList()->currentText(), "COM3/COM1");
    window->showValue(50.0, "%");
    EXPECT_EQ(text("digits"), "50");
    EXPECT_EQ(text("unit"), "%");
    EXPECT_EQ(text("peak"), "Peak 50 %");
    EXPECT_EQ(text("percent"), "100.0 % of peak");
    EXPECT_EQ(bar(), 1000);
    window->showValue(40.0, "%");
    EXPECT_EQ(text("digits"), "40");
    EXPECT_EQ(text("peak"), "Peak 50 %");
    // 40 / 50 = 80.0 %, and 800 on the bar.
    EXPECT_EQ(text("percent"), "80.0 % of peak");
    EXPECT_EQ(bar(), 800);
}

TEST_F(AlignmentSources, ARatioWithoutANumberShowsNotAvailableAndKeepsThePeak) {
    window->showValue(50.0, "%");
    // Empties the digits, the share and the bar but leaves the peak alone, so the 25 that follows
    // is 50 % of the 50 from before.
    window->showNoNumber();
    EXPECT_EQ(text("digits"), "n/a");
    EXPECT_EQ(text("peak"), "Peak 50 %");
    EXPECT_EQ(text("percent"), "n/a % of peak");
    EXPECT_EQ(bar(), 0);
    window->showValue(25.0, "%");
    EXPECT_EQ(text("digits"), "25");
    EXPECT_EQ(text("percent"), "50.0 % of peak") << "against the peak held across";
}

TEST_F(AlignmentSources, AnotherSourceStartsAfreshPeakIncluded) {
    // The order counts, as each way starts from the source the last one left: index 2, then 0,
    // then 1. The third keeps index 1 and changes only the list, which must be enough to start
    // afresh.
    const std::pair<const char*, std::function<void(AlignmentWindow&)>> ways[] = {
        {"the operator",
         [](AlignmentWindow& w) { w.findChild<QComboBox*>("source")->setCurrentIndex(0); }},
        {"the owner", [this](AlignmentWindow& w) { w.setSources(kSources, 1); }},
        {"another list",
         [](AlignmentWindow& w) {
             w.setSources({"COM1", "COM2"}, 1);
         }},
    };
    for (const auto& [who, choose] : ways) {
        SCOPED_TRACE(who);
        window->showValue(50.0, "%");
        choose(*window);
        EXPECT_EQ(text("digits"), "----");
        EXPECT_EQ(text("unit"), "");
        EXPECT_EQ(text("peak"), "Peak n/a");
        EXPECT_EQ(bar(), 0);
        window->showReading(2.0, PowerUnit::Milliwatt);
        EXPECT_EQ(text("peak"), "Peak 2 mW") << "the new source's own peak";
    }
    // The source changed three times, but the two changes made through setSources are not reported
    // back, so only the operator's index 0 is there.
    EXPECT_EQ(chosenByOperator, std::vector<int>({0})) << "only the operator's choice is told";

    // Repeats exactly what the last way had set, so the peak of 2 mW must survive.
    window->setSources({"COM1", "COM2"}, 1);
    EXPECT_EQ(text("peak"), "Peak 2 mW") << "the same list and choice change nothing";
    window->setSources({"COM1"}, 0);
    EXPECT_FALSE(sourceList()->isVisibleTo(window)) << "one source has nothing to choose";
}

} // namespace
} // namespace alignment_window_test
