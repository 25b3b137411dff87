// SPDX-License-Identifier: MIT
// View > Alignment: a window of its own beside the main one that follows every accepted reading
// in large digits, holds the peak until it is reset, smooths the digits but never the recorded
// points, and says when the meter is lost.
#include "run_form.h"

#include "alignment_window.h"
#include "glyph_cache_text.h"
#include "peak_bar.h"

#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <functional>

namespace alignment_window_test {
namespace {

using namespace std::chrono_literals;

class AlignmentView : public RunForm {
protected:
    void SetUp() override {
        RunForm::SetUp();
        form->show();
        form->Alignment1->Click();
        ASSERT_NE(window(), nullptr);
    }

    AlignmentWindow* window() const { return form->findChild<AlignmentWindow*>(); }

    QString text(const char* name) const {
        if (const auto* label = window()->findChild<QLabel*>(QString::fromLatin1(name))) {
            return label->text();
        }
        const auto* big = window()->findChild<GlyphCacheText*>(QString::fromLatin1(name));
        return big ? big->text() : QStringLiteral("<none>");
    }
    int bar() const { return window()->findChild<PeakBar*>("bar")->value(); }
    QSpinBox* smoothing() const { return window()->findChild<QSpinBox*>("smoothing"); }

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
    EXPECT_GE(QFontInfo(digits->font()).pixelSize(), 72);
    EXPECT_GE(digits->height(), 72);
    EXPECT_EQ(text("digits"), "----") << "no reading yet";
    EXPECT_EQ(text("peak"), "Peak n/a");
}

TEST_F(AlignmentView, FollowsEachReadingAgainstThePeakHeldSinceTheLastReset) {
    readings({5.0});
    EXPECT_EQ(text("digits"), "5");
    EXPECT_EQ(text("unit"), "mW");
    EXPECT_EQ(text("peak"), "Peak 5 mW");
    EXPECT_EQ(text("percent"), "100.0 % of peak");
    EXPECT_EQ(bar(), 1000);
    readings({8.0, 6.0});
    EXPECT_EQ(text("digits"), "6");
    EXPECT_EQ(text("peak"), "Peak 8 mW");
    EXPECT_EQ(text("percent"), "75.0 % of peak");
    EXPECT_EQ(bar(), 750);
}

TEST_F(AlignmentView, ResetsThePeakByButtonAndByKey) {
    const std::pair<const char*, std::function<void(AlignmentWindow&)>> ways[] = {
        {"the button", [](AlignmentWindow& w) { w.findChild<QPushButton*>("resetPeak")->click(); }},
        {"R", [](AlignmentWindow& w) { QTest::keyClick(&w, Qt::Key_R); }},
        {"Space", [](AlignmentWindow& w) { QTest::keyClick(&w, Qt::Key_Space); }},
    };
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
    type(form->Edit2, "0");
    form->Start1->Click();
    readings({3.0, 6.0, 9.0, 12.0});
    EXPECT_EQ(text("digits"), "9") << "the mean of the three newest";
    EXPECT_EQ(form->Edit3->text(), " P=12mW") << "the reading field shows the reading itself";
    const std::span<const double> points = form->Recorder.points().values();
    EXPECT_EQ(std::vector<double>(points.begin(), points.end()),
              std::vector<double>({3.0, 6.0, 9.0, 12.0}));
    smoothing()->setValue(1);
    EXPECT_EQ(smoothing()->text(), "off");
    EXPECT_EQ(text("digits"), "12");
}

TEST_F(AlignmentView, SaysNoConnectionWhileTheMeterIsLostAndFollowsAgainOnceItIsBack) {
    readings({7.0});
    meter.scriptReply("?pw%", "99999");
    tick(2);
    ASSERT_EQ(form->Edit3->text(), " No Connection ");
    EXPECT_EQ(text("digits"), " No Connection ");
    EXPECT_EQ(text("peak"), "Peak 7 mW") << "the peak outlives a lost meter";
    meter.clearScriptedReplies();
    for (int i = 0; i < 50 && !form->Edit3->text().startsWith(" P="); ++i) {
        clock.advance(200ms);
        tick();
    }
    EXPECT_EQ(text("digits"), "200.8") << "the meter's own power once it is back";
    readings({3.5});
    EXPECT_EQ(text("digits"), "3.5");
    EXPECT_EQ(text("peak"), "Peak 200.8 mW");
}

TEST_F(AlignmentView, AWindowOpenedAgainStartsAfresh) {
    readings({4.0});
    window()->close();
    readings({9.0});
    form->Alignment1->Click();
    EXPECT_EQ(text("digits"), "----");
    EXPECT_EQ(text("peak"), "Peak n/a");
    readings({2.0});
    EXPECT_EQ(text("peak"), "Peak 2 mW");
}

} // namespace
} // namespace alignment_window_test
