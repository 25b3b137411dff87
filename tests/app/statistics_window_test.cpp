// SPDX-License-Identifier: MIT
// View > Statistics: a window beside the main one whose figures follow the run point by point, in
// the meter's unit, and "n/a" where a figure has no meaning yet.
#include "run_form.h"

#include "statistics_window.h"

#include <QLabel>

using namespace std::chrono_literals;

namespace {

// The window's figures, on a meter in mW or in W.
template <class Form> class WithStatistics : public Form {
protected:
    StatisticsWindow* window() const { return this->form->template findChild<StatisticsWindow*>(); }

    QString figure(const char* name) const {
        const auto* label = window()->template findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<none>");
    }
};

using StatisticsView = WithStatistics<RunForm>;
using WattStatisticsView = WithStatistics<WattRunForm>;

} // namespace

TEST_F(StatisticsView, FollowsTheRunPointByPoint) {
    form->show();
    form->Statistics1->Click();
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(window()->windowTitle(), "Statistics");
    EXPECT_GE(window()->x(), form->frameGeometry().right()) << "beside the main window";
    EXPECT_EQ(figure("recorded"), "0");
    EXPECT_EQ(figure("mean"), "n/a");

    type(form->Edit2, "1");
    type(form->Edit7, "10");
    form->Start1->Click();
    readAfter(1s, 2.0);
    EXPECT_EQ(figure("recorded"), "1");
    EXPECT_EQ(figure("mean"), "2 mW");
    EXPECT_EQ(figure("deviation"), "n/a") << "one point has no deviation";
    EXPECT_EQ(figure("rmsStability"), "n/a");
    readAfter(1s, 4.0);
    readAfter(1s, 3.0);
    EXPECT_EQ(figure("recorded"), "3");
    EXPECT_EQ(figure("missed"), "0");
    EXPECT_EQ(figure("mean"), "3 mW");
    EXPECT_EQ(figure("min"), "2 mW");
    EXPECT_EQ(figure("max"), "4 mW");
    EXPECT_EQ(figure("deviation"), "1 mW");
    EXPECT_EQ(figure("rmsStability"), "33.33 %");
    EXPECT_EQ(figure("peakToPeak"), "66.67 %");
    EXPECT_EQ(figure("drift"), "6e+04 %/h") << "half a mW a second on a mean of 3 mW";
    EXPECT_EQ(figure("runningTime"), "3 s");

    form->Stop1->Click();
    clock.advance(60s);
    form->Statistics1->Click();
    EXPECT_EQ(figure("runningTime"), "3 s") << "a finished run's time stands still";
    EXPECT_EQ(figure("recorded"), "3") << "the last run's figures stay";
}

TEST_F(StatisticsView, AClosedWindowIsNotKeptUpToDateAndShowsTheRunWhenOpenedAgain) {
    form->Statistics1->Click();
    window()->close();
    type(form->Edit2, "0");
    form->Start1->Click();
    readAfter(400ms, 5.0);
    EXPECT_EQ(figure("recorded"), "0");
    form->Statistics1->Click();
    EXPECT_EQ(figure("recorded"), "1");
    EXPECT_EQ(figure("max"), "5 mW");
}

TEST_F(WattStatisticsView, ShowsThePowersInTheMetersUnit) {
    type(form->Edit2, "0");
    form->Start1->Click();
    readAfter(400ms, 0.25);
    readAfter(400ms, 0.75);
    form->Statistics1->Click();
    EXPECT_EQ(figure("mean"), "0.5 W");
    EXPECT_EQ(figure("deviation"), "0.353553 W");
}
