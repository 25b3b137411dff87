// SPDX-License-Identifier: MIT
// File > Open: a run saved as CSV with times, a data file and a lost run's journal come back as a
// finished run with their chart, readouts and figures, and File > Save writes them again; a file
// that is not a run, cut off, damaged or enormous is refused with its name and line and costs the
// run on screen nothing.
#include "run_form.h"

#include "statistics_window.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <cmath>

namespace open_run_test {
namespace {

using namespace std::chrono_literals;

// Drives a real form through its menu items and compares what it then holds, shows and writes with
// the run that went in. Answers to the file dialogs and questions are queued in `dialogs` before
// the click that needs them, so each helper queues first and clicks after. A typical test records
// or writes a file into `out`, opens it, and checks the recorder's points, the chart, the captions
// and the statistics window. Where figures have to agree with the command line, the `analyse`
// program runs on the same file and its output is the reference.
class OpenRun : public RunForm {
protected:
    // A new run at `interval` seconds of one point a reading, each `every` apart.
    void recordRun(const QString& interval, std::initializer_list<double> powers,
                   std::chrono::milliseconds every) {
        // The interval has to be in its box before Start is clicked. With "0" each reading becomes
        // a point, so the number of powers given is the number of points expected.
        type(form->Edit2, interval);
        if (form->unsavedPointCount() > 0) {
            // Starting over unsaved points raises a question, so its answer is queued just when it
            // will be asked. An answer queued without need would stay behind for a later question,
            // such as the one about opening another run.
            dialogs.confirmAnswers.push_back(true);
        }
        form->Start1->Click();
        for (const double power : powers) {
            readAfter(every, power);
        }
        form->Stop1->Click();
    }

    // Saves the run on screen through the menu: filter 1 writes the data file of times and powers,
    // filter 2 the CSV with header and clock times. The assertion returns from this helper alone,
    // so a failed save marks the test failed but the caller goes on.
    void save(const QString& name, int filterIndex) {
        dialogs.saveAnswers.push_back(out.filePath(name));
        dialogs.saveFilterIndex = filterIndex;
        form->Data1->Click();
        ASSERT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(" | ").toStdString();
    }

    // Checks no errors itself, since some tests expect a refusal; callers look at
    // `dialogs.errors()` afterwards.
    void open(const QString& path) {
        dialogs.openAnswers.push_back(path);
        form->Open1->Click();
    }

    // Copies the first channel's points out of the recorder's buffer, so a result kept by a test
    // does not change when another run replaces the one on screen. For a file of several channels
    // this is the first meter's column.
    std::vector<double> values() const {
        const std::span<const double> points = form->Recorder.points().values();
        return {points.begin(), points.end()};
    }
    std::vector<double> times() const {
        const std::span<const double> points = form->Recorder.points().timesSec();
        return {points.begin(), points.end()};
    }

    // Clicks the menu item before looking for the window, so the window exists when `findChild` is
    // dereferenced and its label is read after the latest change to the run. Tests that use the
    // Allan table rely on an earlier call of this to have opened the window.
    QString statistic(const char* name) const {
        form->Statistics1->Click();
        return form->findChild<StatisticsWindow*>()->findChild<QLabel*>(name)->text();
    }

    // A file that cannot be opened gives a marker text instead of an empty array, so it is not
    // mistaken for an empty file.
    static QByteArray contentOf(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    }

    // The file is closed when `file` goes out of scope, so the bytes are on disk before the form
    // or the `analyse` process reads them.
    static void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Includes questions from starting and saving as well as from opening, so tests either filter
    // by text or clear `dialogs.shown` first.
    QStringList questions() const { return dialogs.texts(ShownBox::Kind::Confirm); }

    // The statistics window's Allan tab shows `rows` averaging times, each what analyse gives.
    void expectAllanTableAsAnalysed(const QString& path, int rows);

    // Holds the saved and hand-written files of one test and is deleted with the fixture, so names
    // may repeat between tests.
    QTemporaryDir out;
};

// One row of the refusal table. `make` puts the bad file at `path`, deriving it from a good CSV
// where the damage has to be small, and `error` is a part of the message that tells this cause
// from the others.
struct RefusedFile {
    const char* name;
    std::function<void(const QString& path, const QByteArray& goodCsv)> make;
    const char* error;
};

TEST_F(OpenRun, ACsvWithTimesComesBackAsTheRunItWasAndIsWrittenAgainByteForByte) {
    recordRun("0", {2.0, 4.0, 3.0}, 400ms);
    const std::vector<double> recordedTimes = times();
    const auto clockTimes = form->Recorder.points().clockTimesMs();
    // The span looks into the recorder's buffer, which the second run below refills, so the clock
    // times are copied now to be compared later.
    const std::vector<std::int64_t> recordedClock(clockTimes.begin(), clockTimes.end());
    const QString mean = statistic("mean");
    const QString deviation = statistic("deviation");
    const QString running = statistic("runningTime");
    const QString rmsdev = form->rmsdev_text->Caption();
    save("first.csv", 2);
    // A second run with other values, count and interval takes the screen, so the checks after
    // opening cannot pass on leftovers of the first. Saving it leaves nothing unsaved, and opening
    // therefore asks nothing.
    recordRun("1", {7.0, 7.5}, 1s);
    save("second.csv", 2);

    open(out.filePath("first.csv"));
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(" | ").toStdString();
    EXPECT_TRUE(questions().filter("Open another run").isEmpty()) << "nothing was unsaved";
    EXPECT_EQ(form->Recorder.state(), RunState::Stopped);
    EXPECT_TRUE(menuIsStopped());
    EXPECT_EQ(values(), std::vector<double>({2.0, 4.0, 3.0}));
    EXPECT_EQ(times(), recordedTimes);
    const auto openedClock = form->Recorder.points().clockTimesMs();
    EXPECT_EQ(std::vector<std::int64_t>(openedClock.begin(), openedClock.end()), recordedClock);
    EXPECT_EQ(pointsOnChart(), 3);
    EXPECT_EQ(form->max_power_text->Caption(), " Max:4.000mW ");
    EXPECT_EQ(form->min_power_text->Caption(), " Min:2.000mW ");
    // The mean of 2, 4 and 3 is 9 / 3 = 3, shown with one more decimal than the maximum and
    // minimum.
    EXPECT_EQ(form->aver_power_text->Caption(), " Aver:3.0000mW ");
    EXPECT_EQ(form->rmsdev_text->Caption(), rmsdev);
    EXPECT_EQ(statistic("recorded"), "3");
    EXPECT_EQ(statistic("mean"), mean);
    EXPECT_EQ(statistic("deviation"), deviation);
    EXPECT_EQ(statistic("runningTime"), running);
    EXPECT_EQ(form->unsavedPointCount(), 0) << "its points are in its file";

    save("again.csv", 2);
    // The header's figures are part of the comparison, so times and powers must survive the trip
    // through text exactly enough to give the same figures again.
    EXPECT_EQ(contentOf(out.filePath("again.csv")), contentOf(out.filePath("first.csv")));
}

TEST_F(OpenRun, ARunOfReadingsBetweenMillisecondsIsWrittenAgainByteForByte) {
    // Readings come when they come, not on whole milliseconds; the drift rests on their times.
    type(form->Edit2, QStringLiteral("0"));
    form->Start1->Click();
    for (const double power : {2.0, 4.1, 3.3, 5.7, 4.9}) {
        // The extra steps add up to 373, 746, 1119, 1492 and 1865 µs, so the points lie at
        // differing fractions of a millisecond and times rounded to milliseconds would shift
        // unevenly. Equal offsets would hide a difference between the times in memory and those in
        // the file.
        clock.advance(373us);
        readAfter(400ms, power);
    }
    form->Stop1->Click();
    save("recorded.csv", 2);
    open(out.filePath("recorded.csv"));
    ASSERT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(" | ").toStdString();
    save("again.csv", 2);
    EXPECT_EQ(contentOf(out.filePath("again.csv")), contentOf(out.filePath("recorded.csv")));
}

TEST_F(OpenRun, ADataFileComesBackWithoutClockTimesAndItsCsvSaysNotKnown) {
    recordRun("1", {1.5, 1.25, 1.75}, 1s);
    save("run.txt", 1);
    type(form->Edit2, "5"); // the settings are not the opened run's
    open(out.filePath("run.txt"));
    EXPECT_EQ(values(), std::vector<double>({1.5, 1.25, 1.75}));
    // The data file does carry elapsed times, so these come back although the clock times do not.
    EXPECT_EQ(times(), std::vector<double>({0.0, 1.0, 2.0}));
    EXPECT_EQ(statistic("started"), "n/a");

    save("again.txt", 1);
    EXPECT_EQ(contentOf(out.filePath("again.txt")), contentOf(out.filePath("run.txt")));
    save("again.csv", 2);
    const QString csv = QString::fromUtf8(contentOf(out.filePath("again.csv")));
    // The interval is 1, as the points' times are spaced, and not the 5 typed into the box before
    // opening.
    EXPECT_TRUE(csv.contains("# port: n/a\r\n# unit: mW\r\n# interval_s: 1\r\n# started: n/a\r\n"
                             "# ended: n/a\r\n# points: 3\r\n"))
        << csv.toStdString();
    EXPECT_TRUE(csv.endsWith("time,elapsed_s,power_mW\r\n"
                             "n/a,0.000,1.5\r\n"
                             "n/a,1.000,1.25\r\n"
                             "n/a,2.000,1.75\r\n"))
        << csv.toStdString();
}

TEST_F(OpenRun, AnUnsavedRunOnScreenIsAskedAboutFirst) {
    recordRun("0", {5.0, 6.0}, 400ms);
    save("saved.csv", 2);
    recordRun("0", {8.0}, 400ms);

    // Assigning replaces the whole queue, so this answer is sure to be the one the next question
    // gets.
    dialogs.confirmAnswers = {false};
    open(out.filePath("saved.csv"));
    EXPECT_EQ(questions().filter("Open another").join(""),
              "The run's 1 points have not been saved. Open another run anyway?");
    EXPECT_EQ(values(), std::vector<double>({8.0})) << "Cancel keeps the run on screen";

    dialogs.confirmAnswers = {true};
    open(out.filePath("saved.csv"));
    EXPECT_EQ(values(), std::vector<double>({5.0, 6.0}));
    EXPECT_EQ(pointsOnChart(), 2);
}

// Each bad file is opened over the same unsaved run of two points, which has to survive them all.
// The good CSV is saved beforehand from a run of 5, 6 and 7, and the damaged files are cut from
// it.
TEST_F(OpenRun, AFileThatIsNoRunIsRefusedWithItsLineAndLosesNothing) {
    recordRun("0", {5.0, 6.0, 7.0}, 400ms);
    save("good.csv", 2);
    const QByteArray goodCsv = contentOf(out.filePath("good.csv"));
    recordRun("0", {9.0, 9.5}, 400ms); // unsaved, on screen
    const RefusedFile files[] = {
        {"not a run",
         [](const QString& path, const QByteArray&) { write(path, "Dear diary,\nhot today.\n"); },
         "line 1:"},
        {"cut off",
         [](const QString& path, const QByteArray& good) {
             // The file ends in a line break at size - 2, so searching back from size - 3 finds
             // the break before the last row. Keeping two bytes more retains that break: the
             // result is well formed with two rows, while its header still counts three.
             write(path, good.left(good.lastIndexOf("\r\n", good.size() - 3) + 2));
         },
         "the header counts 3 points, the file holds 2"},
        {"a damaged row",
         [](const QString& path, const QByteArray& good) {
             QByteArray damaged = good;
             // Matches the row whose power is 6, since the power is the last cell of its line.
             write(path, damaged.replace(",6\r\n", ",6x\r\n"));
         },
         "the power \"6x\" is not a number"},
        {"enormous",
         [](const QString& path, const QByteArray&) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             // 2 shifted by 30 is 2,147,483,648 bytes, or 2 GiB. The size alone has to lead to the
             // refusal, as reading such a file into memory would be slow and costly.
             ASSERT_TRUE(file.resize(qint64{2} << 30)); // sparse: nothing is written
         },
         "more than a run of at most"},
        {"missing", [](const QString&, const QByteArray&) {}, "cannot be read"},
    };
    for (const RefusedFile& file : files) {
        SCOPED_TRACE(file.name);
        const QString path = out.filePath(QString::fromLatin1(file.name) + ".csv");
        file.make(path, goodCsv);
        // Clears the boxes of the previous file, so the counts below belong to this one.
        dialogs.shown.clear();
        open(path);
        ASSERT_EQ(dialogs.errors().size(), 1);
        EXPECT_TRUE(dialogs.errors()[0].startsWith(path + ": "))
            << dialogs.errors()[0].toStdString();
        EXPECT_TRUE(dialogs.errors()[0].contains(file.error)) << dialogs.errors()[0].toStdString();
        // The question about unsaved points may come up just after a file has been read and
        // accepted. Asked earlier, it would have the operator give up a run for a file that then
        // fails to open.
        EXPECT_TRUE(questions().isEmpty()) << "nothing to give up for a file that opens nothing";
        EXPECT_EQ(values(), std::vector<double>({9.0, 9.5}));
        EXPECT_EQ(pointsOnChart(), 2);
        EXPECT_EQ(form->unsavedPointCount(), 2);
        // Removes the 2 GiB file before the next case; for the missing file there is nothing to
        // remove and the result is ignored.
        QFile::remove(path);
    }
}

TEST_F(OpenRun, IsChosenByCtrlOAndNotWhileARunIsUnderWay) {
    form->show();
    // Qt delivers shortcuts to the active window, so without this the key press would not reach
    // the menu item.
    QApplication::setActiveWindow(form.get());
    QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(dialogs.openRequests.size(), 1u);
    EXPECT_EQ(dialogs.openRequests[0].title, "Open a saved run");

    form->Start1->Click();
    EXPECT_FALSE(form->Open1->Enabled());
    // A paused run is still under way, so Open has to stay disabled until Stop.
    form->Pause1->Click();
    EXPECT_FALSE(form->Open1->Enabled());
    form->Stop1->Click();
    EXPECT_TRUE(form->Open1->Enabled());
}

TEST_F(OpenRun, ALostRunToldAtStartUpIsOpenedOnRequest) {
    recordRun("0", {3.25, 3.5}, 400ms);
    // Answers the question Start asks about the two unsaved points. The run started next holds one
    // point, which is how the checks tell the two runs apart.
    dialogs.confirmAnswers.push_back(true);
    form->Start1->Click(); // the points are given up, the journal is kept
    readAfter(400ms, 4.0);
    form.reset(); // ended without closing its window, as when killed

    // The new form gets the same application object and clock as the old one, as a restarted
    // program would find what its predecessor left behind.
    form = std::make_unique<TForm1>(application, clock, PortMap::fromDirectory(portsDir.path()));
    form->FormCreate(form.get());
    dialogs.shown.clear();
    // The question comes up during `connect()`, so the old boxes must be cleared and the answer
    // queued before that call.
    dialogs.confirmAnswers = {true};
    connect();
    ASSERT_EQ(questions().size(), 1);
    EXPECT_TRUE(questions()[0].contains("ended without being saved; its 1 points are in "));
    EXPECT_TRUE(questions()[0].endsWith(".csv.\nOpen it now?")) << questions()[0].toStdString();
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(" | ").toStdString();
    EXPECT_EQ(values(), std::vector<double>({4.0}));
    EXPECT_EQ(pointsOnChart(), 1);
}

// A saved run with figures nobody would get right by accident: values that wander and drift, a
// point missed, and enough points for several averaging times.
QByteArray wanderingRunCsv() {
    QByteArray csv = "# program: laserpower 1.0\r\n# port: COM3\r\n# unit: mW\r\n"
                     "# interval_s: 2\r\n# started: 2026-12-15T09:00:00.000+01:00\r\n"
                     "# ended: 2026-12-15T09:01:20.000+01:00\r\n# points: 40\r\n"
                     "# points_missed: 1\r\ntime,elapsed_s,power_mW\r\n";
    // The 40 points lie at 0, 2, up to 78 s, while the header ends the run at 80 s. Steps of 2 s
    // up to 80 s make 41 points, which leaves the one missed. The power rises by 0.013 a point
    // under a sine and a pattern of three, so the drift and the deviations are not zero.
    for (int i = 0; i < 40; ++i) {
        const double power = 12.5 + 0.013 * i + 0.4 * std::sin(i * 1.7) + 0.05 * (i % 3);
        // Each `arg` fills the lowest placeholder left, so the order of the calls matters. For i =
        // 35 the elapsed 70 s become minute 01 and second 10.
        csv += QStringLiteral("2026-12-15T09:%1:%2.000+01:00,%3.000,%4\r\n")
                   .arg(2 * i / 60, 2, 10, QLatin1Char('0'))
                   .arg(2 * i % 60, 2, 10, QLatin1Char('0'))
                   .arg(2 * i)
                   .arg(power, 0, 'g', 9)
                   .toUtf8();
    }
    return csv;
}

// What `laserpower analyse` prints about a file, in one format.
QByteArray analysed(const QString& path, const QString& format) {
    QProcess program;
    program.start(QStringLiteral(LASERPOWER_PROGRAM),
                  {QStringLiteral("analyse"), path, QStringLiteral("--format"), format});
    // These are EXPECTs because a fatal assertion can return from void functions only, and this
    // one has to return the output.
    EXPECT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    return program.readAllStandardOutput();
}

// Compares the table on screen with the program's own lines for the same file. The statistics
// window must already be open, so callers read a `statistic` first.
void OpenRun::expectAllanTableAsAnalysed(const QString& path, int rows) {
    auto* tabs = form->findChild<StatisticsWindow*>()->findChild<QTabWidget*>();
    tabs->setCurrentIndex(1);
    const auto* table =
        form->findChild<StatisticsWindow*>()->findChild<QTableWidget*>("allanTable");
    // The first line holds the run's figures and each later line one averaging time. Trimming
    // drops the final line break, which would otherwise split off an empty line and put the row
    // count out by one.
    const QList<QByteArray> lines = analysed(path, QStringLiteral("jsonl")).trimmed().split('\n');
    ASSERT_EQ(table->rowCount(), lines.size() - 1) << "one row for each averaging time";
    // A fixed count guards against both sides agreeing on an empty or shortened table.
    ASSERT_EQ(table->rowCount(), rows);
    // The table shows four significant digits of what analyse gives in full.
    const auto shows = [](const QTableWidget& rows, int row, int column, double exact) {
        const double shown = rows.item(row, column)->text().toDouble();
        // Rounding to four significant digits is off by at most half a unit in the last: for 1.000
        // that is 0.0005, or 5e-4 of the value, and relatively less for larger leading digits.
        EXPECT_NEAR(shown, exact, std::abs(exact) * 5e-4) << "row " << row << " column " << column;
    };
    for (int row = 0; row < table->rowCount(); ++row) {
        const QJsonObject tau = QJsonDocument::fromJson(lines[row + 1]).object();
        shows(*table, row, 0, tau["tau_s"].toDouble());
        shows(*table, row, 1, tau["adev"].toDouble());
        shows(*table, row, 2, tau["adev_pct"].toDouble());
        EXPECT_EQ(table->item(row, 3)->text(), QString::number(tau["pairs"].toInt()));
    }
}

TEST_F(OpenRun, ShowsTheSameFiguresAndAllanDeviationAsAnalyseGivesForTheFile) {
    const QString path = out.filePath("wandering.csv");
    write(path, wanderingRunCsv());
    open(path);
    ASSERT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(" | ").toStdString();

    QMap<QString, QString> told;
    // Turns lines of the form "key: value" into a map, skipping lines without that separator. The
    // value keeps its unit and digits, because it is compared as text with the label.
    for (const QByteArray& line : analysed(path, QStringLiteral("text")).split('\n')) {
        const qsizetype colon = line.indexOf(": ");
        if (colon > 0) {
            told.insert(QString::fromUtf8(line.left(colon)),
                        QString::fromUtf8(line.mid(colon + 2)));
        }
    }
    // Pairs the program's key with the name of the label showing the same figure. A figure added
    // to both sides needs a row here to be compared.
    for (const auto& [key, label] : {std::pair{"points", "recorded"},
                                     {"points_missed", "missed"},
                                     {"mean", "mean"},
                                     {"min", "min"},
                                     {"max", "max"},
                                     {"std_dev", "deviation"},
                                     {"rms_stability_pct", "rmsStability"},
                                     {"peak_to_peak_pct", "peakToPeak"},
                                     {"drift_pct_per_h", "drift"}}) {
        // Has to come before `told[key]`, which would insert an empty string for an absent key and
        // compare that instead.
        ASSERT_TRUE(told.contains(key)) << key;
        EXPECT_EQ(statistic(label), told[key]) << key;
    }
    // Pins the number itself, since the loop above shows just that both sides agree.
    EXPECT_EQ(statistic("missed"), "1");
    expectAllanTableAsAnalysed(path, 5);
}

TEST_F(OpenRun, ADataFileWithAHoleShowsTheMissedPointsAndAllanDeviationAnalyseGives) {
    // A meter outage took points 30 to 32 of a run at 1 s.
    QByteArray lines;
    // Writes seconds 0 to 29 and 33 to 62, two stretches of 30 points. The lines have the layout
    // of a saved data file: the time, four spaces, the power, a space and the line break.
    for (int second = 0; second < 63; ++second) {
        if (second < 30 || second > 32) {
            lines += QByteArray::number(second) + "    " +
                     QByteArray::number(12.5 + 0.3 * std::sin(second * 1.3), 'f', 6) + " \r\n";
        }
    }
    const QString path = out.filePath("outage.txt");
    write(path, lines);
    open(path);
    ASSERT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(" | ").toStdString();
    // This format has no header to count missed points, so they follow from the times: from 29 to
    // 33 s is 4 s at an interval of 1 s, which leaves three points out.
    EXPECT_EQ(statistic("missed"), "3");
    EXPECT_TRUE(analysed(path, QStringLiteral("text")).contains("\npoints_missed: 3\n"));
    expectAllanTableAsAnalysed(path, 4);
    const auto* table =
        form->findChild<StatisticsWindow*>()->findChild<QTableWidget*>("allanTable");
    // 30 points in a row give 29 differences, so two stretches give 58. Joining the 60 points
    // across the hole would give 59 and count the jump over the outage as one step.
    EXPECT_EQ(table->item(0, 3)->text(), "58") << "29 differences on each side of the hole";
}

// Two meters at 1 s and their ratio: the first meter gave nothing for row 1, COM3 nothing for row
// 3, no meter anything for row 4. Its figures in the header are wrong on purpose: they are worked
// out again.
const QByteArray kBenchCsv = "# program: laserpower 1.0\r\n"
                             "# power_COM1_mW.port: COM1 /dev/ttyUSB0\r\n"
                             "# power_COM1_mW.unit: mW\r\n"
                             "# power_COM1_mW.gain: 1.25\r\n"
                             "# power_COM3_W.port: COM3 /dev/ttyUSB1\r\n"
                             "# power_COM3_W.unit: W\r\n"
                             "# ratio: COM3/COM1\r\n"
                             "# interval_s: 1\r\n"
                             "# started: 2026-12-15T09:00:00.000+01:00\r\n"
                             "# ended: 2026-12-15T09:00:06.000+01:00\r\n"
                             "# points: 5\r\n"
                             "# power_COM1_mW.mean: 99\r\n"
                             "time,elapsed_s,power_COM1_mW,power_COM3_W,ratio_COM3_COM1_pct\r\n"
                             "2026-12-15T09:00:00.000+01:00,0.000,10,0.005,50\r\n"
                             "2026-12-15T09:00:01.000+01:00,1.000,,0.0055,\r\n"
                             "2026-12-15T09:00:02.000+01:00,2.000,12,0.006,50\r\n"
                             "2026-12-15T09:00:03.000+01:00,3.000,11,,\r\n"
                             "2026-12-15T09:00:05.000+01:00,5.000,10,0.005,50\r\n";

// The points of the chart's graph named `name`, and the axis it is drawn against.
struct DrawnTrace {
    std::vector<double> values;
    // Points at an axis the chart owns, and is valid while the chart lives; it stays null when no
    // graph was found.
    QCPAxis* axis = nullptr;
};

// Looks a graph up by its legend name, so the tests do not depend on the order in which traces
// were added. An unknown name is reported as a failure and gives an empty trace, which lets the
// test go on to its other checks.
DrawnTrace drawnTrace(TChart& chart, const QString& name) {
    for (int i = 0; i < chart.graphCount(); ++i) {
        QCPGraph* graph = chart.graph(i);
        if (graph->name() == name) {
            DrawnTrace trace{{}, graph->valueAxis()};
            for (auto point = graph->data()->constBegin(); point != graph->data()->constEnd();
                 ++point) {
                trace.values.push_back(point->value);
            }
            return trace;
        }
    }
    ADD_FAILURE() << "no trace " << name.toStdString();
    return {};
}

// Cells compared with gaps (NaN) in their places.
std::vector<QString> cellTexts(std::span<const double> cells) {
    // NaN is unequal to itself, so comparing the doubles would fail at each gap. `QString::number`
    // gives six significant digits, which also hides the last-bit error of a conversion such as
    // 0.0055 W to 5.5 mW.
    std::vector<QString> texts;
    for (const double cell : cells) {
        texts.push_back(std::isnan(cell) ? QStringLiteral("gap") : QString::number(cell));
    }
    return texts;
}

TEST_F(OpenRun, AFileOfSeveralChannelsShowsEachOnItsOwnTrace) {
    recordRun("0", {8.0}, 400ms);
    const QString path = out.filePath("bench.csv");
    write(path, kBenchCsv);
    // The recorded point of 8.0 is unsaved, so opening asks and needs this answer.
    dialogs.confirmAnswers = {true};
    open(path);
    ASSERT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(" | ").toStdString();
    EXPECT_TRUE(dialogs.messages().isEmpty()) << "nothing is left out to be told of";
    EXPECT_EQ(contentOf(path), kBenchCsv) << "the file itself is left as it is";

    const RunBuffer& points = form->Recorder.points();
    ASSERT_EQ(points.channels(), 3U);
    EXPECT_EQ(times(), std::vector<double>({0.0, 1.0, 2.0, 3.0, 5.0}));
    using Cells = std::vector<QString>;
    EXPECT_EQ(cellTexts(points.values(0)), Cells({"10", "gap", "12", "11", "10"}));
    EXPECT_EQ(cellTexts(points.values(1)), Cells({"0.005", "0.0055", "0.006", "gap", "0.005"}));
    EXPECT_EQ(cellTexts(points.values(2)), Cells({"50", "gap", "50", "gap", "50"}));

    // A trace for each channel, a gap a point without a number; COM3's in the first meter's mW,
    // the ratio on the right axis.
    ASSERT_NE(form->channelSeries(2), nullptr);
    EXPECT_EQ(form->channelSeries(3), nullptr);
    EXPECT_EQ(pointsOnChart(), 5);
    const DrawnTrace com1 = drawnTrace(*form->Chart1, "COM1");
    const DrawnTrace com3 = drawnTrace(*form->Chart1, "COM3");
    const DrawnTrace ratio = drawnTrace(*form->Chart1, "COM3/COM1 (%)");
    EXPECT_EQ(cellTexts(com1.values), Cells({"10", "gap", "12", "11", "10"}));
    // The trace is scaled to share the left axis: 0.005 W is drawn as 5 mW. The stored values
    // above stay in watts.
    EXPECT_EQ(cellTexts(com3.values), Cells({"5", "5.5", "6", "gap", "5"}));
    EXPECT_EQ(cellTexts(ratio.values), Cells({"50", "gap", "50", "gap", "50"}));
    EXPECT_EQ(com1.axis, form->Chart1->yAxis);
    EXPECT_EQ(com3.axis, form->Chart1->yAxis);
    EXPECT_EQ(ratio.axis, form->Chart1->yAxis2);
    // `section` from index 3 skips the first three lines of the text and leaves the reading. Each
    // channel tells it in its own unit, so COM3 says 0.0055 W where its trace is drawn at 5.5.
    EXPECT_EQ(form->Series1->PointText(1).section('\n', 3), "Power n/a");
    EXPECT_EQ(form->channelSeries(1)->PointText(1).section('\n', 3), "Power 0.0055 W");
    EXPECT_EQ(form->channelSeries(2)->PointText(0).section('\n', 3), "Ratio 50 %");

    // The readouts and figures are the first meter's, as analyse gives them for its column.
    EXPECT_EQ(form->max_power_text->Caption(), " Max:12.00mW ");
    EXPECT_EQ(form->min_power_text->Caption(), " Min:10.00mW ");
    // The gap counts neither as a value nor as zero: (10 + 12 + 11 + 10) / 4 = 10.75. The mean of
    // 99 in the file's header must not show up here.
    EXPECT_EQ(form->aver_power_text->Caption(), " Aver:10.750mW ");
    EXPECT_EQ(statistic("recorded"), "4");
    // Row 1 has an empty cell for this meter, and no row exists for 4 s between the rows at 3 and
    // 5 s.
    EXPECT_EQ(statistic("missed"), "2") << "the row it gave nothing for and the row not stored";
    const QJsonObject analysedFirst =
        QJsonDocument::fromJson(analysed(path, QStringLiteral("jsonl")).split('\n').first())
            .object();
    EXPECT_EQ(analysedFirst["column"].toString(), "power_COM1_mW");
    EXPECT_EQ(analysedFirst["points"].toInt(), 4);
    EXPECT_EQ(analysedFirst["points_missed"].toInt(), 2);
    // The label carries a unit after a space, so its number is cut off before the two are compared
    // as doubles.
    EXPECT_EQ(statistic("mean").split(' ').first().toDouble(), analysedFirst["mean"].toDouble());
    EXPECT_EQ(form->unsavedPointCount(), 0) << "its points are in its file";
}

TEST_F(OpenRun, AFileOfSeveralChannelsIsWrittenAgainWithEveryChannel) {
    const QString path = out.filePath("bench.csv");
    write(path, kBenchCsv);
    open(path);
    save("again.csv", 2);
    const QByteArray saved = contentOf(out.filePath("again.csv"));
    // What the file said of the meters and the start as it said it; the figures worked out again.
    EXPECT_TRUE(saved.startsWith(kBenchCsv.left(kBenchCsv.indexOf("# ended:")) +
                                 "# ended: 2026-12-15T09:00:06.000+01:00\r\n"
                                 "# points: 5\r\n"
                                 "# power_COM1_mW.points: 4\r\n"
                                 "# power_COM1_mW.points_missed: 2\r\n"
                                 "# power_COM1_mW.mean: 10.75\r\n"))
        << saved.toStdString();
    EXPECT_TRUE(saved.contains("\r\n# ratio_COM3_COM1_pct.points: 3\r\n")) << saved.toStdString();
    // Its clock times in this machine's local time, each row's cells as they were.
    const QList<QByteArray> rows = saved.mid(saved.indexOf("time,elapsed_s,")).split('\n');
    // One line of column names, five rows and the empty piece after the last line break make
    // seven. Splitting at the line feed leaves the carriage return on each row, which is why the
    // expected texts end in it.
    ASSERT_EQ(rows.size(), 7);
    EXPECT_EQ(rows[0], "time,elapsed_s,power_COM1_mW,power_COM3_W,ratio_COM3_COM1_pct\r");
    const char* const cells[] = {",0.000,10,0.005,50\r", ",1.000,,0.0055,\r",
                                 ",2.000,12,0.006,50\r", ",3.000,11,,\r", ",5.000,10,0.005,50\r"};
    for (std::size_t row = 0; row < std::size(cells); ++row) {
        // Compares from the elapsed time onwards, because the clock time before it depends on the
        // time zone of the machine running the test.
        EXPECT_TRUE(rows[row + 1].endsWith(cells[row])) << rows[row + 1].toStdString();
    }

    // Written by the program, it is written again byte for byte.
    open(out.filePath("again.csv"));
    save("once-more.csv", 2);
    EXPECT_EQ(contentOf(out.filePath("once-more.csv")), saved);

    // A data file holds the first meter's alone, once the operator knows.
    dialogs.confirmAnswers = {true};
    save("first.txt", 1);
    EXPECT_TRUE(
        questions().back().contains("COM1's alone, without power_COM3_W, ratio_COM3_COM1_pct"))
        << questions().back().toStdString();
    // Of the five rows, the one at 1 s has no number for COM1 and is left out.
    EXPECT_EQ(contentOf(out.filePath("first.txt")).count('\n'), 4) << "its rows with a number";
}

TEST_F(OpenRun, AFileWhoseColumnsAreNoBenchIsRefusedAndLosesNothing) {
    recordRun("0", {9.0, 9.5}, 400ms);
    QByteArray twoRatios = kBenchCsv;
    // Adds a second ratio column and fills it in each row, so the rows still match the header and
    // the columns alone are the cause of refusal. 200 is the inverse of 50 %. A row ending in an
    // empty cell gets one more comma, so it too has six cells.
    twoRatios.replace("ratio_COM3_COM1_pct\r\n", "ratio_COM3_COM1_pct,ratio_COM1_COM3_pct\r\n")
        .replace(",50\r\n", ",50,200\r\n")
        .replace(",\r\n", ",,\r\n");
    const QString path = out.filePath("two-ratios.csv");
    write(path, twoRatios);
    open(path);
    ASSERT_EQ(dialogs.errors().size(), 1);
    EXPECT_TRUE(dialogs.errors()[0].startsWith(
        path + ": its columns power_COM1_mW, power_COM3_W, ratio_COM3_COM1_pct, "
               "ratio_COM1_COM3_pct are not the meters of a bench"))
        << dialogs.errors()[0].toStdString();
    EXPECT_TRUE(questions().isEmpty()) << "nothing to give up for a file that opens nothing";
    EXPECT_EQ(values(), std::vector<double>({9.0, 9.5}));
    EXPECT_EQ(form->unsavedPointCount(), 2);
}

// Checks that extra traces disappear both ways a run of one meter can follow a bench file: by
// recording and by opening.
TEST_F(OpenRun, AFileOfOneMeterAfterOneOfSeveralShowsOneTrace) {
    const QString bench = out.filePath("bench.csv");
    write(bench, kBenchCsv);
    open(bench);
    ASSERT_NE(form->channelSeries(1), nullptr);
    recordRun("0", {3.0, 4.0}, 400ms);
    EXPECT_EQ(form->channelSeries(1), nullptr) << "a run recorded on one meter has one trace";
    save("one.csv", 2);
    // Brings the several traces back, so that opening the next file has something to clear away.
    open(bench);
    open(out.filePath("one.csv"));
    EXPECT_EQ(form->channelSeries(1), nullptr);
    // Counts the chart's own graphs too, since a series could be gone from the form while its
    // graph was still drawn.
    EXPECT_EQ(form->Chart1->graphCount(), 1);
    EXPECT_EQ(values(), std::vector<double>({3.0, 4.0}));
    EXPECT_EQ(pointsOnChart(), 2);
}

} // namespace
} // namespace open_run_test
