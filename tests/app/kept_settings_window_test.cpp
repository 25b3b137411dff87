// SPDX-License-Identifier: MIT
// The window keeps its settings between runs of the program in a file of the test's own: the run
// settings, the last port (preselected, never opened without OK), the window's place and size,
// the last save's folder and filter and the small windows that were open come back; a file that
// cannot be used leaves the window as designed and says so in one line on standard error.
#include "meter_form.h"

#include "add_meter_window.h"
#include "alignment_window.h"
#include "holding_program.h"
#include "statistics_window.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSerialPort>
#include <QSpinBox>
#include <QTest>
#include <unistd.h>

namespace kept_settings_window_test {
namespace {

// Each test runs one window, closes it and starts another on the same store, so what the second
// one shows can only have come through the file. The file lies in a temporary folder, so it
// outlives a window but not the test.
class KeptSettingsWindow : public MeterForm {
protected:
    // A window as the program starts it, keeping its settings in the test's own file; what it
    // wrote on standard error meanwhile.
    QString startWindow() {
        // The capture spans construction and FormCreate and ends before show(), so what is written
        // while the window is being shown is not returned. Assigning to form destroys a window
        // still held there only after the new one is built.
        testing::internal::CaptureStderr();
        form = std::make_unique<TForm1>(application, clock, PortMap::fromDirectory(portsDir.path()),
                                        &store);
        form->FormCreate(form.get());
        const QString written = QString::fromStdString(testing::internal::GetCapturedStderr());
        form->show();
        return written;
    }

    void closeWindow() {
        // The tests read the store after this call, so the window has to be closed properly, not
        // merely destroyed. A failed ASSERT here leaves only this helper: the window would stay
        // and the test would go on.
        form->close();
        ASSERT_FALSE(form->isVisible());
        form.reset();
    }

    // The three run settings agree with each other: 60 points at 60 s make 3600 s, which is 60 in
    // the unit at index 1, minutes.
    void expectDesignedRunSettings() {
        EXPECT_EQ(form->Edit2->text(), "60");
        EXPECT_EQ(form->Edit6->text(), "60");
        EXPECT_EQ(form->ComboBox3->ItemIndex(), 1);
        EXPECT_EQ(form->TotalPoints, 60);
        EXPECT_EQ(form->TotalSeconds, 3600);
    }

    // The lines of ours among what was written on standard error.
    static QStringList ourLines(const QString& written) {
        // Only lines that start with the program's prefix count, so warnings the libraries write
        // to standard error cannot upset the number of lines expected.
        return written.split('\n').filter(QRegularExpression("^laserpower: "));
    }

    // Has to stay declared before store, whose initializer takes its path from this folder.
    QTemporaryDir configHome;
    SettingsStore store{configHome.filePath("laserpower/laserpower.conf")};
    QTemporaryDir out;
};

// One way of spoiling the settings file: make gets the file's path once the folder has been
// emptied, and line is the expected text, with %1 standing for that path.
struct UnusableFile {
    const char* name;
    std::function<void(const QString& path)> make;
    const char* line;
};

// Creates the parent folder first, because the callers start from an emptied configuration folder.
// The file is flushed and closed when the local QFile goes out of scope, before the window reads
// it.
void putFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST_F(KeptSettingsWindow, ComeBackAtTheNextStart) {
    startWindow();
    connect();
    passStatus();
    form->Edit2->setText("5");
    form->Edit7->setText("1080");
    // The total time follows from the other two fields: 1080 points at 5 s are 5400 s, or 90
    // minutes. The same 5400 is expected in TotalSeconds after the restart.
    ASSERT_EQ(form->Edit6->text(), "90");
    form->Statistics1->Click();
    form->Alignment1->Click();
    form->findChild<AlignmentWindow*>()->findChild<QSpinBox*>("smoothing")->setValue(25);
    form->move(120, 90);
    // Grown from the present size, so the kept size differs from the designed one and a window
    // that ignored the file would fail the comparison below.
    const QSize size = form->size() + QSize(150, 100);
    form->resize(size);
    // The answer and the filter are queued before the click, as the save dialog is answered from
    // them. Of this path only the folder is expected back, as InitialDir.
    dialogs.saveAnswers.push_back(out.filePath("run.csv"));
    dialogs.saveFilterIndex = 2;
    form->Data1->Click();
    ASSERT_TRUE(QFile::exists(out.filePath("run.csv")));
    closeWindow();

    EXPECT_TRUE(ourLines(startWindow()).isEmpty()) << "a file that is used whole is not told";
    EXPECT_EQ(form->Edit2->text(), "5");
    EXPECT_EQ(form->Edit6->text(), "90");
    EXPECT_EQ(form->ComboBox3->ItemIndex(), 1);
    EXPECT_EQ(form->Edit7->text(), "1080");
    EXPECT_EQ(form->TotalSeconds, 5400);
    EXPECT_EQ(form->SaveDialog1->InitialDir, out.path());
    EXPECT_EQ(form->SaveDialog1->FilterIndex, 2);
    EXPECT_EQ(form->findChild<StatisticsWindow*>(), nullptr) << "not before the port is open";
    connect();
    EXPECT_EQ(form->pos(), QPoint(120, 90));
    EXPECT_EQ(form->size(), size);
    ASSERT_NE(form->findChild<StatisticsWindow*>(), nullptr);
    EXPECT_TRUE(form->findChild<StatisticsWindow*>()->isVisible());
    ASSERT_NE(form->findChild<AlignmentWindow*>(), nullptr);
    EXPECT_TRUE(form->findChild<AlignmentWindow*>()->isVisible());
    EXPECT_EQ(form->findChild<AlignmentWindow*>()->smoothing(), 25);

    // Closed on its own before the main window, so the next start must not bring it back.
    form->findChild<AlignmentWindow*>()->close();
    closeWindow();
    // The file is changed only after the window has closed, so what is kept on closing cannot
    // overwrite the change. The other values stay as kept; 50 by 40 is below the minimum size and
    // must be raised to it.
    SettingsValues values = store.read().values;
    values["window/width"] = "50";
    values["window/height"] = "40";
    ASSERT_TRUE(store.write(values));
    startWindow();
    connect();
    EXPECT_EQ(form->findChild<AlignmentWindow*>(), nullptr) << "closed when the program ended";
    EXPECT_EQ(form->size(), form->minimumSize()) << "the designed size is still the smallest";
}

TEST_F(KeptSettingsWindow, TheLastPortIsPreselectedButNotOpened) {
    MeterSimulator com2(SimOptions::deterministic());
    // Linked before the window starts, because the ports are read from the folder then. With COM1
    // at index 0, COM2 is expected at index 1.
    com2.linkAs(portsDir.path().toStdString(), 2);
    ASSERT_TRUE(store.write({{"port/last", "COM2"}}));
    startWindow();
    EXPECT_EQ(form->ComboBox1->Text(), "COM2");
    EXPECT_EQ(form->ComboBox1->ItemIndex(), 1);
    // Checked from both ends: the window holds no port, and the simulator has received no command.
    EXPECT_FALSE(portHeldOpen(*form));
    EXPECT_TRUE(com2.commands().empty());
    form->BitBtn1->click();
    // The opening may still be pending after the click, so it is completed before the bench's
    // first meter is looked at.
    form->meterBench().completePendingOpenings();
    EXPECT_EQ(form->benchMeter(0).portNumber(), 2) << "opened by OK";
    closeWindow();

    ASSERT_TRUE(store.write({{"port/last", "COM7"}}));
    startWindow();
    EXPECT_EQ(form->ComboBox1->Text(), "COM1") << "a port no longer offered leaves the first";
}

TEST_F(KeptSettingsWindow, AFileThatCannotBeUsedLeavesTheWindowAsDesignedAndSaysSoOnce) {
    const UnusableFile files[] = {
        {"missing", [](const QString&) {}, "no settings kept in %1 yet"},
        {"a folder in its place", [](const QString& path) { QDir().mkpath(path); },
         "cannot read the settings in %1"},
        {"not settings at all",
         [](const QString& path) {
             // The literal is split because a hex escape takes in every hex digit after it, and
             // the E would be read as part of \x7f. The length is given so that exactly these nine
             // bytes are written.
             putFile(path, QByteArray("\x7f"
                                      "ELF\x01\x02\n\xff\xfe",
                                      9));
         },
         "the settings in %1 are damaged"},
        {"damaged values",
         [](const QString& path) {
             // Only the interval is not a number, yet the whole run group is expected to be
             // dropped: the designed values stay, and the line names run alone, not port.
             putFile(path, "[run]\ninterval_s=sixty\ntotal_time=60\ntime_unit=Min\n"
                           "total_points=60\n[port]\nlast=COM1\n");
         },
         "damaged settings in %1 (run)"},
        {"a run the fields refuse together",
         [](const QString& path) {
             // Each value is a number by itself, but 60 points at 0 s cannot fill 10000 hours, so
             // the group is refused as a whole.
             putFile(path, "[run]\ninterval_s=0\ntotal_time=10000\ntime_unit=Hrs\n"
                           "total_points=60\n");
         },
         "damaged settings in %1 (run)"},
    };
    for (const UnusableFile& file : files) {
        SCOPED_TRACE(file.name);
        // Clears whatever the previous case or its window left at the path, so that each case
        // starts from nothing, including the one that makes no file.
        QDir(configHome.path()).removeRecursively();
        file.make(store.path());
        const QStringList lines = ourLines(startWindow());
        ASSERT_EQ(lines.size(), 1) << lines.join(" | ").toStdString();
        EXPECT_TRUE(lines[0].contains(QString::fromLatin1(file.line).arg(store.path())))
            << lines[0].toStdString();
        expectDesignedRunSettings();
        EXPECT_EQ(form->ComboBox1->Text(), "COM1");
        // Destroyed here because startWindow() would otherwise build the next window while this
        // one still exists.
        form.reset();
    }
}

// The kept bench: COM1 opened first, then a meter in W on COM3.
class KeptBenchWindow : public KeptSettingsWindow {
protected:
    // The link is made in the constructor, so COM3 is there before any test starts a window and
    // the ports are read.
    KeptBenchWindow() { com3.linkAs(portsDir.path().toStdString(), 3); }

    // Runs the event loop while waiting, as meters after the first join the bench from there;
    // after 3 s it fails and prints the messages shown.
    void waitForBench(std::size_t meters) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->benchMeterCount() == meters; }, 3000))
            << dialogs.messages().join(" | ").toStdString();
    }

    // Filtered by a word of the question, so other confirmations do not count.
    QStringList benchQuestions() const {
        return dialogs.texts(ShownBox::Kind::Confirm).filter(QStringLiteral("bench"));
    }

    MeterSimulator com3{SimOptions::deterministic(SimUnit::Watt)};
};

TEST_F(KeptBenchWindow, IsKeptOnCloseAndReopenedWithItsRatioWhenTheOperatorSaysSo) {
    startWindow();
    connect();
    EXPECT_TRUE(benchQuestions().isEmpty()) << "no bench kept yet";
    form->addBenchMeter(3);
    waitForBench(2);
    // The numbers are places on the bench, numerator first: 1 is COM3 and 0 is COM1, which is why
    // the file keeps COM3/COM1.
    ASSERT_TRUE(form->setRatio(RatioMeters{1, 0}));
    closeWindow();
    const SettingsValues kept = store.read().values;
    EXPECT_EQ(kept.at("bench/ports"), "COM1 COM3");
    EXPECT_EQ(kept.at("bench/ratio"), "COM3/COM1");

    startWindow();
    EXPECT_TRUE(benchQuestions().isEmpty()) << "not before the first meter is open";
    // Queued before connect(), since the question comes as soon as the first meter is open.
    dialogs.confirmAnswers = {true};
    connect();
    EXPECT_EQ(benchQuestions(),
              QStringList({"Reopen the last bench: COM1 and COM3 (ratio COM3/COM1)?"}));
    waitForBench(2);
    EXPECT_EQ(form->benchMeter(1).portName(), "COM3");
    EXPECT_EQ(form->ratio(), RatioMeters({1, 0}));
    EXPECT_NE(form->benchView().ratioReadout(), nullptr);
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(" | ").toStdString();
}

TEST_F(KeptBenchWindow, DeclinedLeavesTheFirstMeterAloneAndIsForgottenOnClose) {
    ASSERT_TRUE(
        store.write({{"port/last", "COM1"}, {"bench/ports", "COM1 COM3"}, {"bench/ratio", ""}}));
    startWindow();
    connect();
    EXPECT_EQ(benchQuestions(), QStringList({"Reopen the last bench: COM1 and COM3?"}));
    // Gives an opening that was wrongly queued the chance to run before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(form->benchMeterCount(), 1U);
    EXPECT_TRUE(com3.commands().empty()) << "COM3 was not opened";
    closeWindow();
    EXPECT_FALSE(store.read().values.contains("bench/ports")) << "the bench left had one meter";
}

TEST_F(KeptBenchWindow, IsNotOfferedWhenAnotherPortIsOpenedFirst) {
    ASSERT_TRUE(store.write({{"bench/ports", "COM3 COM1"}, {"bench/ratio", ""}}));
    // Without this check, a file that failed to load would also explain why no question is asked.
    ASSERT_TRUE(ourLines(startWindow()).isEmpty()) << "the kept bench is read";
    ASSERT_EQ(form->ComboBox1->Text(), "COM1") << "its first port is not preselected";
    connect();
    EXPECT_TRUE(benchQuestions().isEmpty());
    EXPECT_EQ(form->benchMeterCount(), 1U);
    closeWindow();
    EXPECT_FALSE(store.read().values.contains("bench/ports"));
}

TEST_F(KeptBenchWindow, APortThatCannotBeOpenedIsLeftOutAndToldOnceWhyAsTheCommandLineSays) {
    // COM4 is gone since, COM5 was never a meter's; COM6 is held by another program.
    MeterSimulator com6(SimOptions::deterministic());
    com6.linkAs(portsDir.path().toStdString(), 6);
    // Opened within the test's own process, so the process number expected in the message is
    // getpid().
    QSerialPort otherProgram(QString::fromStdString(com6.devicePath()));
    ASSERT_TRUE(otherProgram.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        store.write({{"bench/ports", "COM1 COM4 COM3 COM5 COM6"}, {"bench/ratio", "COM3/COM1"}}));
    startWindow();
    // Whatever stands over COM1's readout while the box is up.
    QStringList overFirstReadout;
    dialogs.whileMessageOpen = [&] {
        for (const QLineEdit* field : form->Chart1->findChildren<QLineEdit*>()) {
            if (field != form->Edit3 && field->isVisible() &&
                field->geometry().intersects(form->Edit3->geometry())) {
                overFirstReadout << field->text();
            }
        }
    };
    dialogs.confirmAnswers = {true};
    connect();
    waitForBench(2);
    EXPECT_EQ(form->benchMeter(1).portName(), "COM3");
    EXPECT_EQ(form->ratio(), RatioMeters({1, 0})) << "both of its meters are on the bench";
    // COM6's holder is looked for first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messages().isEmpty(); }, 5000));
    ASSERT_EQ(dialogs.messages().size(), 1) << dialogs.messages().join(" | ").toStdString();
    // One summary line and one reason for each port left out, in the kept order; COM3, which did
    // open, is not among them.
    const QStringList lines = dialogs.messages()[0].split('\n');
    ASSERT_EQ(lines.size(), 4) << dialogs.messages()[0].toStdString();
    EXPECT_EQ(lines[0], "The last bench was reopened without COM4, COM5 and COM6.");
    EXPECT_EQ(lines[1], "COM4 has no serial device behind it.");
    EXPECT_EQ(lines[2], "COM5 has no serial device behind it.");
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("COM6 (%1) is held by another program: ")
                                        .arg(QString::fromStdString(com6.devicePath()))))
        << lines[3].toStdString();
    EXPECT_TRUE(lines[3].contains(QStringLiteral("(process %1).").arg(::getpid())))
        << lines[3].toStdString();
    EXPECT_TRUE(overFirstReadout.isEmpty()) << overFirstReadout.join(" | ").toStdString();
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(" | ").toStdString();
}

// COM3 is held by another program's `watch`: the bench's reopening waits for its answer, and
// meanwhile the operator chooses a meter in File > Add meter that cannot be opened.
TEST_F(KeptBenchWindow, ReopeningLeavesTheAddMeterWindowToTheMeterChosenThere) {
    QProcess watch;
    ASSERT_TRUE(startHoldingProgram(
        watch, portsDir.path(),
        {QStringLiteral("watch"), QStringLiteral("--port"), QStringLiteral("COM3")}));
    ASSERT_TRUE(store.write({{"bench/ports", "COM1 COM3"}, {"bench/ratio", ""}}));
    startWindow();
    dialogs.confirmAnswers = {true};
    connect();
    // Proves that the reopening is still pending, which the rest of the test depends on.
    ASSERT_EQ(form->benchMeterCount(), 1U) << "COM3's holder cannot have answered yet";
    form->AddMeter1->Click();
    auto* window = form->findChild<AddMeterWindow*>();
    auto* field = window->findChild<QComboBox*>(QStringLiteral("ports"));
    // Selected so that the typed name replaces the text already there.
    field->lineEdit()->selectAll();
    QTest::keyClicks(field->lineEdit(), QStringLiteral("COM9"));
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    const auto state = [&] { return window->findChild<QLabel*>(QStringLiteral("state"))->text(); };
    EXPECT_EQ(state(), "COM9 has no serial device behind it.");

    // The other program is killed only at the end, so COM3 joins the bench while that program is
    // still running.
    waitForBench(2);
    EXPECT_TRUE(benchQuestions().size() == 1 && dialogs.messages().isEmpty())
        << dialogs.messages().join(" | ").toStdString();
    EXPECT_TRUE(window->isVisible()) << "COM3 was not chosen there";
    EXPECT_EQ(state(), "COM9 has no serial device behind it.");
    watch.kill();
    watch.waitForFinished();
}

TEST_F(KeptBenchWindow, APortNowNamingTheFirstMetersDeviceIsLeftOutAndTheRestReopened) {
    // COM6 was a meter of its own when the bench was kept; its link now leads to COM1's device.
    meter.linkAs(portsDir.path().toStdString(), 6);
    ASSERT_TRUE(store.write({{"bench/ports", "COM1 COM6 COM3"}, {"bench/ratio", ""}}));
    startWindow();
    dialogs.confirmAnswers = {true};
    connect();
    waitForBench(2);
    EXPECT_EQ(form->benchMeter(1).portName(), "COM3");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messages().isEmpty(); }, 3000));
    EXPECT_EQ(dialogs.messages()[0], "The last bench was reopened without COM6.\nCOM6 is COM1's "
                                     "device, on the bench already.");
}

} // namespace
} // namespace kept_settings_window_test
