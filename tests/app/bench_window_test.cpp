// SPDX-License-Identifier: MIT
// The window's bench: a second meter in W beside the first in mW, each read at its own pace into
// its own readout and trace, their ratio with units converted, one run recording a cell of each
// and the ratio, and the files of several channels.
#include "run_form.h"

#include "add_meter_window.h"
#include "alignment_window.h"
#include "colors.h"
#include "glyph_cache_text.h"
#include "holding_program.h"
#include "port_meter.h"
#include "ratio_window.h"
#include "saved_run.h"
#include "statistics_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSerialPort>
#include <QTest>
#include <cmath>
#include <unistd.h>

namespace bench_window_test {
namespace {

using namespace std::chrono_literals;

// Drives the main window against simulated serial meters on a clock that moves only when a test
// moves it, apart from the tests that join another program. A scripted reply is read by ticking
// one meter by hand, completing the port's read and delivering the form's posted calls, after
// which readouts, ratio, recorder and files are compared. COM1 is read through the inherited
// helpers and COM2 through those here, so the order of the calls is the order of the readings. A
// meter has to be on the bench and past its status query before it is read, since the helpers
// reach it by its index there.
class BenchForm : public RunForm {
protected:
    BenchForm() : second(SimOptions::deterministic(SimUnit::Watt)) {
        // The link exists before any test body runs, so port 2 can be opened as soon as a test
        // adds it.
        second.linkAs(portsDir.path().toStdString(), 2);
    }

    // COM2 added from the menu's path, opened and past its status query.
    void addSecond() {
        // The opening may end after the call returns, so the wait runs the event loop until the
        // count rises. Messages shown meanwhile are printed if it never does.
        form->addBenchMeter(2);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->benchMeterCount() == 2; }, 3000))
            << dialogs.messages().join(" | ").toStdString();
        // A run would record COM2's column in a unit it has not told yet.
        EXPECT_FALSE(form->Start1->Enabled());
        // Two ticks make one exchange: the query goes out, then its reply is taken. Until then the
        // meter is on the bench but its unit is unknown, which is why Start is checked on both
        // sides of this line.
        tickBench(2);
        EXPECT_TRUE(form->Start1->Enabled()) << "COM2 told its unit by its status";
    }

    // The cast is to a reference, so a meter of another kind throws std::bad_cast and fails the
    // test instead of yielding a null to follow.
    PortMeter& benchPort(std::size_t meter) {
        return dynamic_cast<PortMeter&>(form->benchMeter(meter));
    }

    // COM2, or the bench's meter `meter` simulated by `simulator`, ticked as its timer would.
    void tickBench(int count = 1) { tickBench(count, 1, second); }
    void tickBench(int count, std::size_t meter, const MeterSimulator& simulator) {
        for (int i = 0; i < count; ++i) {
            form->meterBench().tick(meter);
            // A meter joined through another program has no port held here, and then there is no
            // read to complete.
            if (SerialMeter* held = benchPort(meter).held()) {
                completeReadOf(held->session().port(), simulator);
            }
            // Delivers just the calls queued for the form, such as a slot posted from inside the
            // tick. The event loop does not run, so no timer adds a tick of its own between two
            // steps of a test.
            QCoreApplication::sendPostedEvents(form.get(), QEvent::MetaCall);
        }
    }

    // Port `number`, simulated by `simulator`, added, opened and past its status query.
    void addMeter(int number, const MeterSimulator& simulator) {
        // A new meter goes to the end of the bench, so the count before the adding is its index.
        // With COM1 and COM2 there the count is 2, and 2 is the index ticked below.
        const std::size_t meters = form->benchMeterCount();
        // The call returns something true when it refuses the port, so false here means that the
        // meter was accepted.
        ASSERT_FALSE(form->addBenchMeter(number));
        ASSERT_EQ(form->benchMeterCount(), meters + 1);
        tickBench(2, meters, simulator);
    }

    // Chosen in File > Add meter as the operator types it; what the window says once the
    // opening has ended.
    QString chooseInAddMeter(const QString& typed) {
        form->AddMeter1->Click();
        auto* window = form->findChild<AddMeterWindow*>();
        auto* field = window->findChild<QComboBox*>(QStringLiteral("ports"));
        // Selecting the text first makes the typed port replace whatever the field held, rather
        // than be added to it.
        field->lineEdit()->selectAll();
        QTest::keyClicks(field->lineEdit(), typed);
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        const auto state = [&] {
            return window->findChild<QLabel*>(QStringLiteral("state"))->text();
        };
        // A busy port's holder is looked for first.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !state().startsWith("Opening "); }, 5000));
        return state();
    }

    QColor readoutColour(std::size_t meter) {
        return form->benchReadout(meter).palette().color(QPalette::Text);
    }

    // One accepted reading of COM2 `after` the last event.
    void readSecondAfter(std::chrono::milliseconds after, double power) {
        readBenchAfter(second, 1, after, power);
    }

    // One accepted reading of the bench's meter `meter`, simulated by `simulator`.
    void readBenchAfter(MeterSimulator& simulator, std::size_t meter,
                        std::chrono::milliseconds after, double power) {
        // The clock moves before the ticks, so the reading belongs to the later moment. The ticks
        // themselves take no time on this clock, which lets a test place two meters' readings
        // exactly 100 ms apart.
        clock.advance(after);
        // Six decimals and spaces up to 13 characters: 0.005 goes out as "0.005000" and five
        // spaces. A power finer than a millionth would be rounded here and fail the exact
        // comparison at the end.
        std::string reply = cFormat("%.6f", power);
        reply.resize(13, ' ');
        simulator.scriptReply("?pw%", reply);
        tickBench(2, meter, simulator);
        // A failed assertion ends this helper only. The test that called it goes on, and its later
        // checks may fail as a consequence.
        ASSERT_EQ(benchPort(meter).held()->session().power(), power);
    }

    // A run at interval 0 started once COM2 has read, as Start waits for.
    void startWithBothRead() {
        // This reading makes COM2 known before Start but enters no row: the first row takes the
        // value COM2 gives after the start.
        readSecondAfter(100ms, 0.001);
        type(form->Edit2, QStringLiteral("0"));
        form->Start1->Click();
        ASSERT_EQ(form->Recorder.state(), RunState::Running);
    }

    // A run at interval 0 of two rows, stopped: COM1's 10 mW with COM2's `secondPower` W, then
    // COM1's `nextPower` mW alone.
    void recordTwoRows(double secondPower, double nextPower) {
        // COM1's reading opens a row and COM2's, 100 ms later, completes it. The second row gets
        // nothing from COM2, so stopping leaves that cell as a gap and the run has two rows with
        // one number from COM2.
        startWithBothRead();
        readAfter(200ms, 10.0);
        readSecondAfter(100ms, secondPower);
        readAfter(200ms, nextPower);
        form->Stop1->Click();
    }

    MeterSimulator second;
    // Files the tests save go here, apart from the directory of port links, and QTemporaryDir
    // removes them when the fixture is destroyed.
    QTemporaryDir out;
};

TEST_F(BenchForm, EachMeterReadsIntoItsOwnReadoutAndTheRatioConvertsUnits) {
    addSecond();
    // The numbers are places on the bench, the meter divided first and the divisor second, so {0,
    // 1} is COM1 over COM2 and {1, 0} the reverse.
    ASSERT_TRUE(form->setRatio(RatioMeters{0, 1}));
    EXPECT_EQ(form->benchView().ratioReadout()->text(), " COM1/COM2 n/a")
        << "no reading of either yet";
    readAfter(200ms, 5.0);
    EXPECT_EQ(form->Edit3->text(), " COM1 5 mW");
    EXPECT_EQ(form->benchReadout(1).text(), " No Connection ") << "COM2 has not read yet";
    readSecondAfter(200ms, 0.010);
    EXPECT_EQ(form->benchReadout(1).text(), " COM2 0.01 W");
    EXPECT_EQ(form->Edit3->text(), " COM1 5 mW") << "COM2's reading is its own";
    // 0.010 W is 10 mW, so the ratio is 5 / 10 = 50 %, and 10 × log10(0.5) = -3.0103 is shown to
    // four significant digits. Without converting units it would be 500, or 50000 %.
    EXPECT_EQ(form->benchView().ratioReadout()->text(), " COM1/COM2 50 % -3.01 dB")
        << "5 mW over 0.010 W";
    EXPECT_EQ(form->benchView().ratioReadout()->toolTip(), "COM1/COM2");

    // COM1 read long after: COM2's reading is stale, and the ratio is no number, not a mix.
    readAfter(2s, 6.0);
    // Readings 200 ms apart made a ratio above, but here COM2's is 2 s old. Its age takes the
    // ratio away though COM2 still answers, and neither Start nor the choice of a ratio is
    // disabled by it.
    EXPECT_EQ(form->benchView().ratioReadout()->text(), " COM1/COM2 n/a");
    EXPECT_TRUE(form->Start1->Enabled());
    EXPECT_TRUE(form->Ratio1->Enabled());
}

TEST_F(BenchForm, ReadoutsAreNamedWhileSeveralMetersReadAndEachKeepsItsColourWhileItStays) {
    readAfter(200ms, 5.0);
    EXPECT_EQ(form->Edit3->text(), " P=5mW") << "one meter reads as it always did";
    EXPECT_TRUE(form->FiguresOwnerText->isHidden());
    addSecond();
    // No new reading came in between: the 5 mW already on screen is written again in the form that
    // names its meter.
    EXPECT_EQ(form->Edit3->text(), " COM1 5 mW") << "named as soon as another is beside it";
    EXPECT_FALSE(form->FiguresOwnerText->isHidden()) << "the next run's figures are COM1's";
    EXPECT_EQ(form->FiguresOwnerText->Caption(), "COM1's figures:");
    MeterSimulator third(SimOptions::deterministic(SimUnit::Watt));
    third.linkAs(portsDir.path().toStdString(), 3);
    addMeter(3, third);
    EXPECT_EQ(readoutColour(0), vcl::clRed);
    EXPECT_EQ(readoutColour(1), vcl::clBlue);
    EXPECT_EQ(readoutColour(2), vcl::clGreen);

    // Removing index 1 moves COM3 from index 2 to 1. Its colour has to follow the meter and not
    // the index, or the readout would turn blue under the operator's eyes.
    form->removeBenchMeter(1);
    ASSERT_EQ(form->benchMeter(1).portName(), "COM3");
    EXPECT_EQ(readoutColour(1), vcl::clGreen) << "COM3 keeps its colour as COM2 leaves";
    addMeter(2, second);
    EXPECT_EQ(readoutColour(2), vcl::clBlue) << "COM2 back, in the colour left free";
    ASSERT_TRUE(form->setRatio(RatioMeters{1, 0}));
    readBenchAfter(third, 1, 100ms, 0.3);
    EXPECT_EQ(form->benchReadout(1).text(), " COM3 0.3 W");
    // 0.3 W is 300 mW, and 300 / 5 = 60, which is 6000 % or 10 × log10(60) = 17.78 dB. COM1's 5 mW
    // still counts, as the clock has moved only 100 ms since it was read.
    EXPECT_EQ(form->benchView().ratioReadout()->text(), " COM3/COM1 6000 % 17.78 dB");
    // Each readout shows its whole text, none over another.
    const std::vector<TEdit*> readouts{form->Edit3, &form->benchReadout(1), &form->benchReadout(2),
                                       form->benchView().ratioReadout()};
    for (std::size_t i = 0; i < readouts.size(); ++i) {
        const TEdit& readout = *readouts[i];
        EXPECT_LT(QFontMetrics(readout.font()).horizontalAdvance(readout.text()), readout.width())
            << readout.text().toStdString();
        // Starting at i + 1 compares each pair once, six pairs for these four readouts, and never
        // a readout with itself.
        for (std::size_t j = i + 1; j < readouts.size(); ++j) {
            EXPECT_FALSE(readout.geometry().intersects(readouts[j]->geometry()))
                << readout.text().toStdString() << " | " << readouts[j]->text().toStdString();
        }
    }

    // The run's traces in their meters' colours, the figures said to be COM1's.
    form->show();
    type(form->Edit2, QStringLiteral("0"));
    form->Start1->Click();
    ASSERT_EQ(form->Recorder.state(), RunState::Running);
    // Graphs follow the order of the bench, not of the port numbers: COM3 stands at index 1 and
    // COM2 was added again behind it, hence green before blue.
    const auto traceColour = [&](int graph) { return form->Chart1->graph(graph)->pen().color(); };
    EXPECT_EQ(traceColour(0), vcl::clRed);
    EXPECT_EQ(traceColour(1), vcl::clGreen) << "COM3's";
    EXPECT_EQ(traceColour(2), vcl::clBlue) << "COM2's";
    EXPECT_FALSE(form->FiguresOwnerText->isHidden());
    EXPECT_EQ(form->FiguresOwnerText->Caption(), "COM1's figures:");
    // The legend names the traces without hiding them.
    form->Chart1->replot();
    const QCPLegend& legend = *form->Chart1->legend;
    EXPECT_TRUE(legend.visible());
    EXPECT_LT(legend.brush().color().alpha(), 128);
    // Its rows no taller than the axes' labels' lines.
    const int labelLine = QFontMetrics(form->Chart1->xAxis->tickLabelFont()).height();
    // The bound scales with the rows and leaves 4 px for the frame: four rows of 15 px may take 64
    // px.
    EXPECT_LE(legend.outerRect().height(), legend.itemCount() * labelLine + 4)
        << legend.itemCount() << " rows of " << labelLine << " px";
    form->Stop1->Click();

    // The higher index goes first. Taking out index 1 first would move the other meter down to it,
    // and index 2 would name nothing.
    form->removeBenchMeter(2);
    form->removeBenchMeter(1);
    EXPECT_EQ(form->Edit3->text(), " P=5mW") << "alone again";
    EXPECT_FALSE(form->FiguresOwnerText->isHidden()) << "the run on screen is still of three";
    startOver();
    EXPECT_TRUE(form->FiguresOwnerText->isHidden()) << "a run of one meter, alone";
}

TEST_F(BenchForm, AMeterThatCannotBeAddedIsToldWhyInTheWordsOfTheCommandLine) {
    // The other holder is this test process, which opens the device outside the window. That is
    // why the process id expected in the message is the test's own.
    QSerialPort otherProgram(QString::fromStdString(second.devicePath()));
    ASSERT_TRUE(otherProgram.open(QIODevice::ReadWrite));
    const QString held = chooseInAddMeter(QStringLiteral("COM2"));
    EXPECT_TRUE(held.startsWith(QStringLiteral("COM2 (%1) is held by another program: ")
                                    .arg(QString::fromStdString(second.devicePath()))))
        << held.toStdString();
    EXPECT_TRUE(held.endsWith(QStringLiteral(" (process %1).").arg(::getpid())))
        << held.toStdString();
    // Nothing is linked as port 5, so this refusal comes from a missing device and not from a busy
    // one.
    EXPECT_EQ(chooseInAddMeter(QStringLiteral("COM5")), "COM5 has no serial device behind it.");
    EXPECT_TRUE(form->findChild<AddMeterWindow*>()->isVisible());
    EXPECT_EQ(form->benchMeterCount(), 1U);
    EXPECT_TRUE(dialogs.shown.empty()) << "told in the window, not in a box";
}

TEST_F(BenchForm, UnpluggedMeterSaysSoInItsReadoutAloneAndTheOthersGoOn) {
    addSecond();
    form->setRatio(RatioMeters{1, 0});
    readAfter(200ms, 5.0);
    readSecondAfter(100ms, 0.004);
    // 0.004 W is 4 mW, and 4 / 5 = 80 %, or 10 × log10(0.8) = -0.9691 dB. Having a ratio on screen
    // first shows that the loss below is what removes it.
    ASSERT_EQ(form->benchView().ratioReadout()->text(), " COM2/COM1 80 % -0.9691 dB");
    second.setFault(SimFault::HangUp);
    // Gives the window up to ten ticks, 2 s on the test's clock, to notice the loss. The loop may
    // also end by running out, so the check after it decides whether the readout changed.
    for (int i = 0; i < 10 && form->benchReadout(1).text() != " No Connection "; ++i) {
        clock.advance(200ms);
        tickBench();
    }
    EXPECT_EQ(form->benchReadout(1).text(), " No Connection ");
    EXPECT_EQ(form->benchView().ratioReadout()->text(), " COM2/COM1 n/a")
        << "its last reading stands for nothing now";
    EXPECT_TRUE(form->Start1->Enabled()) << "a run leaves a lost meter's cells empty";
    readAfter(200ms, 7.0);
    EXPECT_EQ(form->Edit3->text(), " COM1 7 mW");
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(" | ").toStdString();
}

TEST_F(BenchForm, OneRunRecordsEachMetersCellAndTheRatioAndLeavesASilentMetersCellsEmpty) {
    addSecond();
    ASSERT_TRUE(form->setRatio(RatioMeters{1, 0}));
    // Both windows are opened before the run so that Start has something to hide. Left open, they
    // would offer changes to a bench that the running record depends on.
    form->Ratio1->Click();
    form->AddMeter1->Click();
    startWithBothRead();
    EXPECT_FALSE(form->AddMeter1->Enabled()) << "the bench stays as the run records it";
    EXPECT_FALSE(form->findChild<RatioWindow*>()->isVisible());
    EXPECT_FALSE(form->findChild<AddMeterWindow*>()->isVisible());
    EXPECT_FALSE(form->RemoveMeter1->Enabled());
    // Taking the ratio away would drop a channel from the run's rows, so while recording even an
    // empty choice is refused.
    EXPECT_FALSE(form->setRatio(std::nullopt));

    readAfter(200ms, 10.0);
    readSecondAfter(100ms, 0.005);
    // COM2 silent for the next row: its cell stays empty, and only it misses the point.
    readAfter(200ms, 20.0);
    // This reading opens the third row while the second still lacks COM2. The earlier row is
    // closed with gaps, and Stop does the same to the last, which makes the two points COM2
    // misses.
    readAfter(200ms, 30.0);
    form->Stop1->Click();

    const RunBuffer& points = form->Recorder.points();
    ASSERT_EQ(points.channels(), 3U);
    ASSERT_EQ(points.count(), 3);
    EXPECT_DOUBLE_EQ(points.values(0)[0], 10.0);
    EXPECT_DOUBLE_EQ(points.values(1)[0], 0.005);
    EXPECT_DOUBLE_EQ(points.values(2)[0], 50.0) << "5 mW over 10 mW, in percent";
    // An empty cell is kept as NaN, so all channels stay equally long and one index means the same
    // row in each. The ratio is NaN wherever one of its meters has no value.
    EXPECT_TRUE(std::isnan(points.values(1)[1]));
    EXPECT_TRUE(std::isnan(points.values(2)[1]));
    EXPECT_EQ(form->Recorder.missedPoints(0), 0);
    EXPECT_EQ(form->Recorder.missedPoints(1), 2);

    EXPECT_EQ(form->Series1->Count(), 3);
    EXPECT_EQ(form->channelSeries(1)->Count(), 3) << "a gap is a point without a number";
    EXPECT_EQ(form->channelSeries(2)->Count(), 3);
    // section('\n', 3) returns the text from its fourth line on, so the three lines before the
    // value are left out of the comparison.
    EXPECT_EQ(form->Series1->PointText(0).section('\n', 3), "Power 10 mW");
    EXPECT_EQ(form->channelSeries(1)->PointText(0).section('\n', 3), "Power 0.005 W");
    EXPECT_EQ(form->channelSeries(1)->PointText(1).section('\n', 3), "Power n/a");
    EXPECT_EQ(form->channelSeries(2)->PointText(0).section('\n', 3), "Ratio 50 %");

    // Saved as CSV with times: a column per channel, each meter's header lines by its column.
    dialogs.saveAnswers.push_back(out.filePath(QStringLiteral("bench.csv")));
    form->Data1->Click();
    ASSERT_FALSE(dialogs.saveRequests.empty());
    EXPECT_TRUE(dialogs.saveRequests.back().filter.startsWith("CSV with times|*.csv|Data|*.txt"))
        << "offered first, as it alone keeps every channel";
    // Filters are counted from 1, so 1 is the CSV with times and 2, used for the data file
    // elsewhere, the plain text.
    EXPECT_EQ(dialogs.saveRequests.back().filterIndex, 1);
    const SavedRun saved = readSavedRun(out.filePath(QStringLiteral("bench.csv")),
                                        RunRecorder::kMaxRunPoints, kMaxRunChannels);
    ASSERT_EQ(saved.channels.size(), 3U);
    EXPECT_EQ(saved.channels[0].column, "power_COM1_mW");
    EXPECT_EQ(saved.channels[1].column, "power_COM2_W");
    EXPECT_EQ(saved.channels[2].column, "ratio_COM2_COM1_pct");
    EXPECT_DOUBLE_EQ(saved.channels[1].values[0], 0.005);
    EXPECT_TRUE(std::isnan(saved.channels[2].values[1]));
    // All three channels are in the CSV, so nothing of the run remains to be saved, unlike after a
    // data file that holds COM1 alone.
    EXPECT_EQ(form->unsavedPointCount(), 0);
}

// A run's rows wait for the meters that answer and for no other: with COM3 lost, each row is
// recorded once COM1 and COM2 have their cells, the last one too.
TEST_F(BenchForm, ALostMeterCostsTheOthersNoCellInAnyRowOfTheRun) {
    addSecond();
    MeterSimulator third(SimOptions::deterministic());
    third.linkAs(portsDir.path().toStdString(), 3);
    form->addBenchMeter(3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->benchMeterCount() == 3; }, 3000))
        << dialogs.messages().join(" | ").toStdString();
    tickBench(2, 2, third);
    third.setFault(SimFault::HangUp);
    // Ticks COM3 until the window no longer counts it as answering, at most ten times. The run has
    // to start with the meter already lost, or its first row could still wait for it.
    for (int i = 0; i < 10 && form->benchMeter(2).linkState() == MeterLinkState::Answering; ++i) {
        clock.advance(200ms);
        tickBench(1, 2, third);
    }
    ASSERT_NE(form->benchMeter(2).linkState(), MeterLinkState::Answering);
    readSecondAfter(100ms, 0.001);
    type(form->Edit2, QStringLiteral("1"));
    // Two points at interval 1: the rows are read at 1050 ms and 2050 ms after the start, just
    // past each due time. The run ends by itself with the second, so Stop is never clicked.
    type(form->Edit7, QStringLiteral("2"));
    form->Start1->Click();
    ASSERT_EQ(form->Recorder.state(), RunState::Running);

    readAfter(1050ms, 10.0);
    readSecondAfter(100ms, 0.002);
    EXPECT_EQ(form->Recorder.points().count(), 1) << "COM1 and COM2 have their cells";
    readAfter(900ms, 20.0);
    // COM1 has given the last point, but COM2 still answers and its cell is open. Stopping here
    // would lose the 0.004 that comes 100 ms later.
    EXPECT_EQ(form->Recorder.state(), RunState::Running) << "the last row waits for COM2";
    readSecondAfter(100ms, 0.004);
    EXPECT_EQ(form->Recorder.state(), RunState::Stopped);
    const RunBuffer& points = form->Recorder.points();
    ASSERT_EQ(points.count(), 2);
    EXPECT_DOUBLE_EQ(points.values(0)[1], 20.0);
    EXPECT_DOUBLE_EQ(points.values(1)[1], 0.004);
    EXPECT_EQ(form->Recorder.missedPoints(1), 0);
    // Both rows were recorded without COM3, and each counts as a point it missed.
    EXPECT_EQ(form->Recorder.missedPoints(2), 2);
}

TEST_F(BenchForm, DataFileOfSeveralMetersIsWrittenOnlyOnceTheOperatorKnowsWhoseItHolds) {
    addSecond();
    recordTwoRows(0.005, 11.0);

    const QString path = out.filePath(QStringLiteral("bench"));
    // The refusal comes first, while no file exists, so its absence proves that nothing was
    // written. In the other order the file of the accepted save would still be there.
    for (const bool answer : {false, true}) {
        dialogs.confirmAnswers = {answer};
        dialogs.saveAnswers.push_back(path);
        dialogs.saveFilterIndex = 2;
        form->Data1->Click();
        EXPECT_EQ(QFile::exists(path + ".txt"), answer);
    }
    EXPECT_EQ(form->unsavedPointCount(), 2) << "COM2's cells are in no file yet";
    EXPECT_EQ(QDir(journalDir()).entryList({QStringLiteral("*.csv")}, QDir::Files).size(), 1)
        << "nor is their journal given up";
    ASSERT_FALSE(dialogs.texts(ShownBox::Kind::Confirm).isEmpty());
    EXPECT_TRUE(dialogs.texts(ShownBox::Kind::Confirm)
                    .back()
                    .contains("COM1's alone, without power_COM2_W"))
        << dialogs.texts(ShownBox::Kind::Confirm).back().toStdString();
    // What closing would give up is COM2's, not COM1's too.
    bool canClose = true;
    // The form answers through the reference. It starts true, so false afterwards is the form's
    // doing: no confirming answer is left, and the question counts as declined.
    form->FormCloseQuery(form.get(), canClose);
    EXPECT_FALSE(canClose);
    EXPECT_EQ(dialogs.texts(ShownBox::Kind::Confirm).back(),
              "COM2's 2 points have not been saved. Close anyway?");
}

TEST_F(BenchForm, CtrlMOffersThePortsNotOnTheBenchAndEnterAddsTheChosenMeter) {
    form->show();
    form->activateWindow();
    // Without an active window there may be no focus widget, and the key press below needs one to
    // be sent to.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::ControlModifier);
    auto* window = form->findChild<AddMeterWindow*>();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    auto* ports = window->findChild<QComboBox*>(QStringLiteral("ports"));
    ASSERT_EQ(ports->count(), 1) << "COM1 is on the bench";
    EXPECT_EQ(ports->itemText(0), "COM2");
    // The port field has the focus of its window.
    QTest::keyClick(window->focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->benchMeterCount() == 2; }, 3000));
    EXPECT_FALSE(window->isVisible()) << "done once the meter is on the bench";
    EXPECT_EQ(benchPort(1).portName(), "COM2");

    // Chosen again, the port on the bench is refused in the window, which stays open.
    form->addBenchMeter(2);
    EXPECT_EQ(form->benchMeterCount(), 2U);
}

TEST_F(BenchForm, AlignmentFollowsTheRatioWhenChosenAndStatisticsListEveryChannel) {
    addSecond();
    form->setRatio(RatioMeters{1, 0});
    form->Alignment1->Click();
    auto* alignment = form->findChild<AlignmentWindow*>();
    auto* sources = alignment->findChild<QComboBox*>(QStringLiteral("source"));
    ASSERT_EQ(sources->count(), 3);
    EXPECT_EQ(sources->itemText(2), "COM2/COM1");
    sources->setCurrentIndex(2);
    // Qt emits activated() when a user picks an entry, not when code sets the index, so the test
    // sends it itself to stand for the operator's choice.
    emit sources->activated(2);
    const auto digits = [&] { return alignment->findChild<GlyphCacheText*>("digits")->text(); };
    const auto label = [&](QWidget* window, const char* name) {
        return window->findChild<QLabel*>(QString::fromLatin1(name))->text();
    };

    readAfter(200ms, 10.0);
    readSecondAfter(100ms, 0.008);
    EXPECT_EQ(label(alignment, "unit"), "%");
    EXPECT_EQ(digits(), "80") << "8 mW over 10 mW";
    // COM2 reads again beside the same 10 mW of COM1: 4 / 10 = 40 %, half of the 80 % held as the
    // peak. The peak was set by the ratio, since neither meter gives 80 in its own unit.
    readSecondAfter(100ms, 0.004);
    EXPECT_EQ(label(alignment, "percent"), "50.0 % of peak") << "the peak held is the ratio's";
    readAfter(3s, 10.0);
    EXPECT_EQ(digits(), "n/a") << "COM2's reading is stale";

    recordTwoRows(0.002, 12.0);
    form->Statistics1->Click();
    auto* statistics = form->findChild<StatisticsWindow*>();
    auto* channels = statistics->findChild<QComboBox*>(QStringLiteral("channel"));
    ASSERT_EQ(channels->count(), 3);
    EXPECT_TRUE(label(statistics, "mean").contains("mW"))
        << label(statistics, "mean").toStdString();
    channels->setCurrentIndex(2);
    emit channels->activated(2);
    // Only the first row has a ratio, 2 / 10 = 20 %. The second has COM1's 12 mW alone, so it adds
    // to the missed count and is left out of the mean; taken as zero it would halve it.
    EXPECT_EQ(label(statistics, "mean"), "20 %") << "2 mW over 10 mW";
    EXPECT_EQ(label(statistics, "missed"), "1");
}

TEST_F(BenchForm, ARunOfSeveralMetersComesBackFromItsCsvAndItsJournal) {
    addSecond();
    ASSERT_TRUE(form->setRatio(RatioMeters{1, 0}));
    startWithBothRead();
    readAfter(200ms, 10.0);
    readSecondAfter(100ms, 0.005);
    readAfter(200ms, 20.0); // COM2 silent for this row
    readAfter(200ms, 30.0);
    readSecondAfter(100ms, 0.012);
    form->Stop1->Click();
    const QStringList journals =
        QDir(journalDir()).entryList({QStringLiteral("run-*.csv")}, QDir::Files);
    ASSERT_EQ(journals.size(), 1);
    const QString journal = out.filePath(journals[0]);
    // The journal is copied before the run is saved, because a run saved whole no longer needs it
    // and the original may be gone by the time it is opened below.
    ASSERT_TRUE(QFile::copy(journalDir() + '/' + journals[0], journal));
    const QString saved = out.filePath(QStringLiteral("bench.csv"));
    dialogs.saveAnswers.push_back(saved);
    form->Data1->Click();

    // Used after opening the CSV and again after opening the journal, so both have to restore the
    // same rows, gaps and missed count. A failed assertion leaves only the lambda.
    const auto expectTheRun = [&] {
        const RunBuffer& points = form->Recorder.points();
        ASSERT_EQ(points.channels(), 3U);
        ASSERT_EQ(points.count(), 3);
        EXPECT_EQ(points.values(0)[2], 30.0);
        EXPECT_EQ(points.values(1)[0], 0.005);
        EXPECT_TRUE(std::isnan(points.values(1)[1]));
        EXPECT_EQ(points.values(2)[2], 40.0) << "12 mW over 30 mW";
        EXPECT_TRUE(std::isnan(points.values(2)[1]));
        EXPECT_EQ(form->Series1->Count(), 3);
        EXPECT_EQ(form->channelSeries(1)->Count(), 3);
        EXPECT_EQ(form->channelSeries(2)->Count(), 3);
        EXPECT_EQ(form->channelSeries(2)->PointText(2).section('\n', 3), "Ratio 40 %");
        EXPECT_EQ(form->Recorder.missedPoints(1), 1);
    };
    form->removeBenchMeter(1); // the file's meters need not be on the bench
    dialogs.openAnswers.push_back(saved);
    form->Open1->Click();
    ASSERT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(" | ").toStdString();
    expectTheRun();
    const QString again = out.filePath(QStringLiteral("again.csv"));
    dialogs.saveAnswers.push_back(again);
    form->Data1->Click();
    QFile savedFile(saved);
    QFile againFile(again);
    ASSERT_TRUE(savedFile.open(QIODevice::ReadOnly) && againFile.open(QIODevice::ReadOnly));
    // Equal bytes show that reading loses nothing the file holds, including the gaps and the
    // header lines of a meter that has left the bench.
    EXPECT_EQ(againFile.readAll(), savedFile.readAll()) << "written again byte for byte";

    dialogs.openAnswers.push_back(journal);
    form->Open1->Click();
    ASSERT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(" | ").toStdString();
    expectTheRun();
}

TEST_F(BenchForm, ASecondNameOfADeviceOnTheBenchIsNotAddedAgain) {
    addSecond();
    // Each simulator now has two port names. The refusals compare the devices behind the names,
    // since adding COM3 would put the meter of COM2 on the bench twice.
    second.linkAs(portsDir.path().toStdString(), 3);
    meter.linkAs(portsDir.path().toStdString(), 4);
    const struct {
        const char* typed;
        const char* refusal;
    } cases[] = {
        {"COM2", "COM2 is on the bench already."},
        {"COM3", "COM3 is COM2's device, on the bench already."},
        {"COM4", "COM4 is COM1's device, on the bench already."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chooseInAddMeter(QString::fromLatin1(c.typed)), c.refusal);
        EXPECT_EQ(form->benchMeterCount(), 2U) << c.typed;
    }
    for (const int port : {2, 3, 4}) {
        EXPECT_TRUE(form->addBenchMeter(port)) << "refused, wherever asked: COM" << port;
    }
}

TEST_F(BenchForm, RemovedMeterLeavesTheBenchAndTheRatioThatNamedIt) {
    addSecond();
    form->setRatio(RatioMeters{1, 0});
    ASSERT_NE(form->benchView().ratioReadout(), nullptr);
    EXPECT_TRUE(form->RemoveMeter1->Enabled());
    // A meter over itself is no ratio. The refused call must not clear the earlier choice, which
    // the next line checks.
    EXPECT_FALSE(form->setRatio(RatioMeters{1, 1}));
    EXPECT_TRUE(form->ratio()) << "a ratio refused leaves the one chosen";
    // The indexes in the ratio would name a missing meter after this, so the ratio is dropped with
    // the meter, and with one left there is nothing to remove or to divide.
    form->removeBenchMeter(1);
    EXPECT_EQ(form->benchMeterCount(), 1U);
    EXPECT_FALSE(form->ratio());
    EXPECT_EQ(form->benchView().ratioReadout(), nullptr) << "its readout goes with it";
    EXPECT_FALSE(form->RemoveMeter1->Enabled());
    EXPECT_FALSE(form->Ratio1->Enabled());
    // The port is free again, for this window or another program.
    form->addBenchMeter(2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->benchMeterCount() == 2; }, 3000));
}

// COM2 held by another program's `watch`: the window joins it for the bench, and takes it over when
// that program ends, while COM1 is held here throughout.
class JoinedBenchForm : public BenchForm {
protected:
    // The base class has linked COM2 by now, so the program finds its port. A failure is reported
    // with EXPECT because a fatal assertion cannot be used in a constructor.
    JoinedBenchForm() {
        EXPECT_TRUE(startHoldingProgram(
            watch, portsDir.path(),
            {QStringLiteral("watch"), QStringLiteral("--port"), QStringLiteral("COM2")}))
            << "the holder gave no reading";
    }
    // Ends the program if a test left it running and waits for it, before the base class takes
    // down the simulator it reads. After a test that killed it already this does nothing.
    ~JoinedBenchForm() override {
        watch.kill();
        watch.waitForFinished();
    }

    QProcess watch;
};

TEST_F(JoinedBenchForm, MeterJoinedThroughItsHolderReadsBesideTheHeldOneAndIsTakenOverWhenItEnds) {
    // The event loop runs here for the holder's reports; COM1 is still ticked by the test alone.
    form->meterBench().setTicking(false);
    form->addBenchMeter(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->benchMeterCount() == 2; }, 5000))
        << dialogs.messages().join(" | ").toStdString();
    ASSERT_TRUE(benchPort(1).isShared());
    EXPECT_FALSE(form->benchMeter(0).isShared());
    // The holder's values are not scripted by this test, so only the name and the unit are
    // checked, not a number.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form->benchReadout(1).text().startsWith(QStringLiteral(" COM2 ")); }, 5000))
        << form->benchReadout(1).text().toStdString();
    EXPECT_TRUE(form->benchReadout(1).text().endsWith(QStringLiteral(" W")));

    readAfter(200ms, 5.0);
    watch.kill();
    watch.waitForFinished();
    // The holder's end is COM2's news alone: the window takes the port over, and COM1 goes on.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            form->meterBench().tick(1);
            return !benchPort(1).isShared();
        },
        5000));
    EXPECT_EQ(form->benchReadout(1).text(), " Holder ended ");
    EXPECT_TRUE(form->benchReadout(1).toolTip().contains(QStringLiteral("held here now")))
        << form->benchReadout(1).toolTip().toStdString();
    readAfter(200ms, 6.0);
    EXPECT_EQ(form->Edit3->text(), " COM1 6 mW");
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(" | ").toStdString();
}

} // namespace
} // namespace bench_window_test
