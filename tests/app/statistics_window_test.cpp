// SPDX-License-Identifier: MIT
// View > Statistics: a window beside the main one whose figures follow the run point by point, in
// the meter's unit, and "n/a" where a figure has no meaning yet; and the run's Allan deviation and
// histogram, worked out when their tab is opened. A bench's run shows the channel the operator
// chooses, a ratio's in percent.
#include "custom_plot.h"
#include "fake_clock.h"
#include "run_form.h"

#include "run_recorder.h"
#include "statistics_window.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <cmath>

namespace statistics_window_test {
namespace {

using namespace std::chrono_literals;

// The window's figures, on a meter in mW or in W.
template <class Form> class WithStatistics : public Form {
protected:
    // Looks the window up by its type among the form's children and gives null if there is none.
    // The calls need this-> and template because the base class depends on the template parameter.
    StatisticsWindow* window() const { return this->form->template findChild<StatisticsWindow*>(); }

    QString figure(const char* name) const {
        const auto* label = window()->template findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<none>");
    }
};

using StatisticsView = WithStatistics<RunForm>;
using WattStatisticsView = WithStatistics<WattRunForm>;

// Three readings a second apart, 2, 4 and 3 mW, are checked after the first point and after the
// third, then again once the run has been stopped.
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
    // The sample deviation, divided by n - 1: the distances from the mean of 3 are -1, 1 and 0, so
    // √(2/2) = 1. Stability is that over the mean, 1/3, and peak to peak is (4 - 2)/3.
    EXPECT_EQ(figure("deviation"), "1 mW");
    EXPECT_EQ(figure("rmsStability"), "33.33 %");
    EXPECT_EQ(figure("peakToPeak"), "66.67 %");
    // 0.5 mW/s is 1800 mW/h, or 600 times the mean of 3 mW: 60,000 %/h, written with an exponent
    // because the figure is kept to a few digits.
    EXPECT_EQ(figure("drift"), "6e+04 %/h") << "half a mW a second on a mean of 3 mW";
    EXPECT_EQ(figure("runningTime"), "3 s");

    form->Stop1->Click();
    // A minute passes after the stop and the window is asked for again, so a running time measured
    // up to the present would show 63 s here.
    clock.advance(60s);
    form->Statistics1->Click();
    EXPECT_EQ(figure("runningTime"), "3 s") << "a finished run's time stands still";
    EXPECT_EQ(figure("recorded"), "3") << "the last run's figures stay";
}

TEST_F(StatisticsView, AClosedWindowIsNotKeptUpToDateAndShowsTheRunWhenOpenedAgain) {
    form->Statistics1->Click();
    // Closing only hides the window: the lookups below still find it, with the figures it had when
    // it was closed.
    window()->close();
    type(form->Edit2, "0");
    form->Start1->Click();
    readAfter(400ms, 5.0);
    EXPECT_EQ(figure("recorded"), "0");
    form->Statistics1->Click();
    EXPECT_EQ(figure("recorded"), "1");
    EXPECT_EQ(figure("max"), "5 mW");
}

// The window is first opened after both readings, so its figures come from the points already
// recorded. The deviation is √((0.25² + 0.25²)/1) = 0.353553.
TEST_F(WattStatisticsView, ShowsThePowersInTheMetersUnit) {
    type(form->Edit2, "0");
    form->Start1->Click();
    readAfter(400ms, 0.25);
    readAfter(400ms, 0.75);
    form->Statistics1->Click();
    EXPECT_EQ(figure("mean"), "0.5 W");
    EXPECT_EQ(figure("deviation"), "0.353553 W");
}

// The Allan deviation and histogram tabs, worked out when opened.
class OnDemandStatistics : public WithStatistics<RunForm> {
protected:
    // The limit of 100 points is far above what these tests record, so the run is still going on
    // return and a test can add further points. For each reading to become a point, `every` must
    // not be shorter than the interval.
    void recordEveryReading(const QString& interval, std::initializer_list<double> powers,
                            std::chrono::milliseconds every) {
        type(form->Edit2, interval);
        type(form->Edit7, "100");
        form->Start1->Click();
        for (const double power : powers) {
            readAfter(every, power);
        }
    }

    // Changing the current tab is what sets off the tab's calculation, so the points must be
    // recorded before this is called. The & that marks a shortcut key is taken out before titles
    // are compared; a title that matches nothing leaves the tab as it was.
    void openTab(const QString& title) {
        form->Statistics1->Click();
        auto* tabs = window()->findChild<QTabWidget*>();
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i).remove('&') == title) {
                tabs->setCurrentIndex(i);
            }
        }
    }

    // Reads the table as shown, one list of cell texts per row, so the tests compare the rounded
    // text and not the numbers behind it. Every cell must have an item.
    QList<QStringList> allanRows() const {
        const auto* table = window()->findChild<QTableWidget*>("allanTable");
        QList<QStringList> rows;
        for (int row = 0; row < table->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < table->columnCount(); ++column) {
                cells << table->item(row, column)->text();
            }
            rows << cells;
        }
        return rows;
    }
    QStringList allanColumns() const {
        const auto* table = window()->findChild<QTableWidget*>("allanTable");
        QStringList titles;
        for (int column = 0; column < table->columnCount(); ++column) {
            titles << table->horizontalHeaderItem(column)->text();
        }
        return titles;
    }
    QString labelText(const char* name) const {
        return window()->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
    // The markers are vertical lines, so the x of either point is the marked value. A hidden line
    // fails the test but its position is still returned.
    double markerAt(const char* name) const {
        const auto* line = window()->findChild<QCPItemStraightLine*>(QString::fromLatin1(name));
        EXPECT_TRUE(line->visible()) << name;
        return line->point1->coords().x();
    }
};

TEST_F(OnDemandStatistics, AllanDeviationOfAKnownRunOnLogarithmicAxes) {
    // Adjacent points differ by 1 and pairs of them by 2: σ(1 s) = √(7/14) and σ(2 s) = √(20/10)
    // on a mean of 4.5.
    recordEveryReading("1", {1, 2, 3, 4, 5, 6, 7, 8}, 1s);
    openTab("Allan deviation");
    EXPECT_EQ(labelText("tau0"), "τ0 = 1 s, the run's interval.");
    EXPECT_EQ(allanColumns(), QStringList({"τ (s)", "Deviation (mW)", "% of mean", "Pairs"}));
    // Pairs overlap: n points give n - 2m + 1 pairs at m intervals, so eight points give 7 at 1 s
    // and 5 at 2 s. At 4 s there would be a single pair, and no row is listed for it. The
    // percentages are 0.7071/4.5 and 1.414/4.5.
    EXPECT_EQ(allanRows(),
              QList<QStringList>({{"1", "0.7071", "15.71", "7"}, {"2", "1.414", "31.43", "5"}}));
    const auto* plot = window()->findChild<QCustomPlot*>("allanPlot");
    EXPECT_EQ(plot->xAxis->scaleType(), QCPAxis::stLogarithmic);
    EXPECT_EQ(plot->yAxis->scaleType(), QCPAxis::stLogarithmic);
    ASSERT_EQ(plot->graph(0)->dataCount(), 2);
    EXPECT_DOUBLE_EQ(plot->graph(0)->data()->at(1)->key, 2.0);
    // The graph holds the deviation in percent of the mean, not the mW of the table's second
    // column.
    EXPECT_NEAR(plot->graph(0)->data()->at(1)->value, 100.0 * std::sqrt(2.0) / 4.5, 1e-12);

    // The ninth point arrives while the tab is open. It gives 4 s a second pair, 9 - 8 + 1 = 2,
    // which is why the table grows to three rows once it is worked out again.
    readAfter(1s, 9);
    EXPECT_EQ(allanRows().size(), 2) << "not worked out again for each point";
    // The button is looked up within the current tab's page, so that an "update" button on another
    // page cannot be the one clicked.
    window()->findChild<QTabWidget*>()->currentWidget()->findChild<QPushButton*>("update")->click();
    EXPECT_EQ(allanRows().size(), 3) << "Update takes the points since";
}

// Five readings 400 ms apart span 1.6 s in four gaps, so the mean spacing is 0.4 s. With five
// points two spacings still have 5 - 4 + 1 = 2 pairs, which gives the second row at 0.8 s.
TEST_F(OnDemandStatistics, AtIntervalZeroTauZeroIsTheReadingsOwnSpacing) {
    recordEveryReading("0", {5.0, 5.5, 5.0, 5.5, 5.0}, 400ms);
    openTab("Allan deviation");
    EXPECT_EQ(labelText("tau0"),
              "τ0 = 0.4 s, the readings' own mean spacing (the run's interval is 0).");
    ASSERT_EQ(allanRows().size(), 2);
    EXPECT_EQ(allanRows()[0][0], "0.4");
    EXPECT_EQ(allanRows()[1][0], "0.8");
}

TEST_F(OnDemandStatistics, HistogramMarksTheMeanAndOneSigmaEitherSide) {
    recordEveryReading("1", {1, 2, 3, 4, 5, 6, 7, 8}, 1s);
    openTab("Histogram");
    const auto* plot = window()->findChild<QCustomPlot*>("histogramPlot");
    const auto* bars = plot->findChild<QCPBars*>();
    ASSERT_NE(bars, nullptr);
    // ⌈√8⌉ = 3 bins of 7/3 from 1: 1, 2, 3 | 4, 5 | 6, 7, 8.
    ASSERT_EQ(bars->dataCount(), 3);
    // The bins' edges lie at 1, 3.33, 5.67 and 8. The largest value, 8, sits on the last edge and
    // is counted in the last bin, not in a fourth.
    EXPECT_EQ(bars->data()->at(0)->value, 3);
    EXPECT_EQ(bars->data()->at(1)->value, 2);
    EXPECT_EQ(bars->data()->at(2)->value, 3);
    // The squared distances from 4.5 add up to 42, and 42/7 = 6 is the sample variance.
    const double sigma = std::sqrt(6.0);
    EXPECT_DOUBLE_EQ(markerAt("mean"), 4.5);
    EXPECT_NEAR(markerAt("minusSigma"), 4.5 - sigma, 1e-12);
    EXPECT_NEAR(markerAt("plusSigma"), 4.5 + sigma, 1e-12);
    EXPECT_EQ(labelText("histogramSummary"),
              "8 points in 3 bins of 2.33333 mW; mean 4.5 mW, σ 2.44949 mW (dashed: ±1σ).");
}

// A ratio has no power unit, and std::nullopt stands for percent. The unit passed as second
// argument does not override those the bench names, as COM3 stays in W; it serves the run whose
// channels are unnamed, which gets one entry with an empty name.
TEST(StatisticsChannels, EachMeterByItsPortInItsUnitThenTheRatioInPercent) {
    const RunChannels bench{{{"COM1", PowerUnit::Milliwatt}, {"COM3", PowerUnit::Watt}},
                            RatioChoice{"COM3", "COM1"}};
    EXPECT_EQ(statisticsChannels(bench, PowerUnit::Milliwatt),
              (std::vector<StatisticsChannel>{{"COM1", PowerUnit::Milliwatt},
                                              {"COM3", PowerUnit::Watt},
                                              {"COM3/COM1", std::nullopt}}));
    EXPECT_EQ(statisticsChannels(RunChannels{}, PowerUnit::Watt),
              (std::vector<StatisticsChannel>{{"", PowerUnit::Watt}}))
        << "the one meter of a run that names none";
}

// A bench of COM1 in mW and COM3 in W with their ratio COM3/COM1, recorded at interval 0: row i
// (from 1) has COM1 at i mW and COM3 at 0.1 i² mW, so that the ratio is 10 i %; COM3 gave nothing
// in the third row.
class BenchStatistics : public testing::Test, private RunRecorder::Listener {
protected:
    // Records the whole run without a main form and then hands it to the window, so each test
    // starts with a finished run of eight rows and the figures already shown.
    void SetUp() override {
        const RunPlan plan{0,
                           100,
                           {{{"COM1", PowerUnit::Milliwatt}, {"COM3", PowerUnit::Watt}},
                            RatioChoice{"COM3", "COM1"}}};
        // The buffer is obtained first and moved into start(). Either step can fail, an empty
        // optional or a false return, and both are asserted because every test rests on this run.
        std::optional<RunBuffer> buffer = RunRecorder::bufferFor(plan);
        ASSERT_TRUE(buffer);
        ASSERT_TRUE(recorder.start(plan, std::move(*buffer)));
        for (int i = 1; i <= 8; ++i) {
            clock.advance(400ms);
            recorder.takeReading(0, double(i), clock.wallTimeMs());
            // Each channel's reading is given in its own unit, here W: row 8 has 0.0064 W against
            // 8 mW, a ratio of 80 %. Both readings of a row carry the same time. Row 3 still
            // counts as a row though COM3 and the ratio have no value in it.
            if (i != 3) {
                recorder.takeReading(1, 0.0001 * i * i, clock.wallTimeMs());
            }
        }
        recorder.stop();
        ASSERT_EQ(recorder.points().count(), 8);
        channels = statisticsChannels(plan.channels, PowerUnit::Milliwatt);
        window->showFigures(recorder, channels);
    }

    QString figure(const char* name) const {
        return window->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
    QComboBox* channelList() const { return window->findChild<QComboBox*>("channel"); }
    void openTab(int index) const { window->findChild<QTabWidget*>()->setCurrentIndex(index); }
    QString allanCell(int row, int column) const {
        const auto* table = window->findChild<QTableWidget*>("allanTable");
        return row < table->rowCount() ? table->item(row, column)->text()
                                       : QStringLiteral("<none>");
    }
    QString allanColumn(int column) const {
        return window->findChild<QTableWidget*>("allanTable")->horizontalHeaderItem(column)->text();
    }

    FakeClock clock;
    // The recorder is given the clock and this fixture as its listener, so the clock must be
    // declared before it.
    RunRecorder recorder{clock, *this};
    std::vector<StatisticsChannel> channels;
    QWidget owner;
    // Owned by `owner` as its Qt parent, which deletes it. Being declared after the recorder,
    // `owner` goes first, and the window with it, while the recorder still exists.
    StatisticsWindow* window = new StatisticsWindow(&owner);

private:
    // The recorder's notices are ignored: these tests call showFigures themselves when the window
    // is to take in the run.
    void pointRecorded() override {}
    void runEnded() override {}
    void pointsLeftChanged() override {}
};

TEST_F(BenchStatistics, ShowsTheChosenChannelsFiguresARatioInPercent) {
    // The window is never shown in these tests, so isVisible() would be false whatever the list's
    // state; isVisibleTo asks whether the list would show if the window did.
    ASSERT_TRUE(channelList()->isVisibleTo(window));
    EXPECT_EQ(channelList()->count(), 3);
    EXPECT_EQ(channelList()->currentText(), "COM1") << "the first channel to begin with";
    const struct {
        const char* name;
        const char* recorded;
        const char* missed;
        const char* mean;
        const char* min;
        const char* max;
    } cases[] = {
        {"COM1", "8", "0", "4.5 mW", "1 mW", "8 mW"},
        {"COM3", "7", "1", "0.00278571 W", "0.0001 W", "0.0064 W"},
        {"COM3/COM1", "7", "1", "47.14 %", "10 %", "80 %"},
    };
    // COM3's seven values add up to 0.0195 W, and 0.0195/7 = 0.00278571. The ratio's mean is that
    // of the rows' ratios, 330/7 = 47.14 %, not the ratio of the two means, which would be about
    // 62 %. The running time is 8 × 0.4 = 3.2 s, shown as 3 s.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        channelList()->setCurrentIndex(channelList()->findText(c.name));
        EXPECT_EQ(figure("recorded"), c.recorded);
        EXPECT_EQ(figure("missed"), c.missed);
        EXPECT_EQ(figure("mean"), c.mean);
        EXPECT_EQ(figure("min"), c.min);
        EXPECT_EQ(figure("max"), c.max);
        EXPECT_EQ(figure("runningTime"), "3 s") << "the run's, whichever channel";
    }
    // The loop has left the ratio chosen, so this is the deviation of its seven percentages.
    EXPECT_EQ(figure("deviation"), "25.63 %");
}

TEST_F(BenchStatistics, TheAllanDeviationAndHistogramFollowTheChosenChannel) {
    // Tabs are opened by position here: 1 is the Allan deviation and 2 the histogram.
    openTab(1);
    EXPECT_EQ(allanColumn(1), "Deviation (mW)");
    EXPECT_EQ(allanCell(0, 3), "7") << "COM1's eight points in a row";
    // Choosing another channel works the open tab out again at once, with no press of Update.
    channelList()->setCurrentIndex(2);
    // The ratio's values are percents: its deviation is in percentage points, and what is drawn
    // is the deviation in % of its mean.
    EXPECT_EQ(allanColumn(1), "Deviation (pp)");
    EXPECT_EQ(allanColumn(2), "% of mean");
    EXPECT_EQ(window->findChild<QCustomPlot*>("allanPlot")->yAxis->label(),
              "Allan deviation (% of mean)");
    // The ratio's empty third cell is a hole: of the seven neighbours, five pairs remain.
    EXPECT_EQ(allanCell(0, 3), "5");
    // A pair at two spacings needs four rows in a row without a hole. With row 3 empty only rows 4
    // to 7 and 5 to 8 qualify, where eight full rows would give five.
    EXPECT_EQ(allanCell(1, 3), "2");

    openTab(2);
    const auto* plot = window->findChild<QCustomPlot*>("histogramPlot");
    EXPECT_EQ(plot->xAxis->label(), "Ratio (%)");
    // ⌈√7⌉ = 3 bins of 70/3 from 10 %: 10, 20 | 40, 50 | 60, 70, 80; the empty cell left out.
    const auto* bars = plot->findChild<QCPBars*>();
    ASSERT_EQ(bars->dataCount(), 3);
    // The edges lie at 10, 33.3, 56.7 and 80 %. Counting the empty cell as zero would start the
    // bins at 0 and shift them all.
    EXPECT_EQ(bars->data()->at(0)->value, 2);
    EXPECT_EQ(bars->data()->at(1)->value, 2);
    EXPECT_EQ(bars->data()->at(2)->value, 3);
    EXPECT_EQ(window->findChild<QLabel*>("histogramSummary")->text(),
              "7 points in 3 bins of 23.3333 %; mean 47.1429 %, σ 25.6348 % (dashed: ±1σ).");
    channelList()->setCurrentIndex(0);
    EXPECT_EQ(plot->xAxis->label(), "Power (mW)");
    EXPECT_TRUE(window->findChild<QLabel*>("histogramSummary")->text().startsWith("8 points"));
}

TEST_F(BenchStatistics, TheChoiceStaysWhileTheChannelsDoAndAOneMeterRunListsNone) {
    channelList()->setCurrentIndex(1);
    // showFigures is called again with an equal list, as for a further point of the same run, and
    // must not disturb the operator's choice.
    window->showFigures(recorder, channels);
    EXPECT_EQ(channelList()->currentText(), "COM3") << "the same channels, the next point";
    EXPECT_EQ(figure("mean"), "0.00278571 W");

    const std::vector<StatisticsChannel> noRatio(channels.begin(), channels.begin() + 2);
    // COM3 is in the shorter list as well, yet the choice returns to the first channel: it is kept
    // for an unchanged list, not looked up by name in a new one.
    window->showFigures(recorder, noRatio);
    EXPECT_EQ(channelList()->count(), 2);
    EXPECT_EQ(channelList()->currentText(), "COM1") << "other channels start from the first";
    EXPECT_EQ(figure("mean"), "4.5 mW");

    // This overload takes a unit in place of a list and shows the run's first channel. The unit
    // only labels the figures: COM1's recorded 4.5 appears as 4.5 W without conversion.
    window->showFigures(recorder, PowerUnit::Watt);
    EXPECT_FALSE(channelList()->isVisibleTo(window)) << "nothing to choose";
    EXPECT_EQ(figure("mean"), "4.5 W");
}

} // namespace
} // namespace statistics_window_test
