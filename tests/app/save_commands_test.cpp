// SPDX-License-Identifier: MIT
// File > Save > Data and Curve through the menu: the dialog, the completed name, the written
// files, and what the operator is told when a file cannot be written.
#include "comma_locale.h"
#include "file_size_limit.h"
#include "meter_form.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QtEndian>
#include <chrono>

namespace save_commands_test {
namespace {

using Kind = ShownBox::Kind;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Each test queues an answer for the save dialog, clicks a menu command and inspects the files in
// out and the boxes in dialogs. The meter is connected before each test, so startRun and readPower
// can fill a run with known values at known times.
class SaveCommands : public MeterForm {
protected:
    void SetUp() override {
        connect();
        passStatus();
    }

    QString path(const QString& name) const { return out.filePath(name); }

    // Chooses the command from the menu with the save dialog answered by `chosen`.
    void save(TMenuItem* command, const QString& chosen) {
        // The answer has to be queued before the click, because the dialog is shown and answered
        // within it.
        dialogs.saveAnswers.push_back(chosen);
        command->Click();
    }

    static QByteArray contents(const QString& file) {
        QFile in(file);
        // A file that can't be opened fails the test here, so an empty result from a passing test
        // means an empty file.
        EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << file.toStdString();
        return in.readAll();
    }

    static void writeFile(const QString& file, const QByteArray& bytes) {
        QFile target(file);
        ASSERT_TRUE(target.open(QIODevice::WriteOnly)) << file.toStdString();
        // The data reaches the disk when target is destroyed at the end of this function, before
        // the command under test runs.
        target.write(bytes);
    }

    // Starts a run from the menu at the interval typed into its field ("0": every reading).
    void startRun(const char* intervalSec, const char* totalPoints = nullptr) {
        // The interval goes in before the points: setting it derives the points again and would
        // overwrite a count entered earlier.
        form->Edit2->setText(QString::fromUtf8(intervalSec));
        if (totalPoints) {
            form->Edit7->setText(QString::fromUtf8(totalPoints));
        }
        form->Start1->Click();
        // The dialog errors are printed because a refused start explains itself there. The ASSERT
        // ends this helper but not the calling test.
        ASSERT_EQ(form->Recorder.state(), RunState::Running)
            << dialogs.errors().join(" | ").toStdString();
    }

    // One accepted power reading, `after` the previous one.
    void readPower(const std::string& reply, std::chrono::milliseconds after) {
        // The clock moves first, as the point takes its time from it, and the reply is scripted
        // before the ticks that poll the meter.
        clock.advance(after);
        meter.scriptReply("?pw%", reply);
        tick(2);
    }

    QStringList filesInOut() const { return QDir(out.path()).entryList(QDir::Files); }

    QTemporaryDir out;
};

TEST_F(SaveCommands, EachCommandShowsTheDialogWithItsFilterAndTheNameChosenLast) {
    save(form->Data1, path("run1"));
    save(form->Curve1, path("chart"));
    // An empty optional stands for Cancel. This third request shows which name is offered after a
    // curve was saved, and that cancelling doesn't clear it.
    dialogs.saveAnswers.push_back(std::nullopt);
    form->Data1->Click();

    ASSERT_EQ(dialogs.saveRequests.size(), 3u);
    const SaveDialogRequest& data = dialogs.saveRequests[0];
    EXPECT_EQ(data.filter, "Data|*.txt|CSV with times|*.csv");
    EXPECT_EQ(data.title, "Please input the file name");
    EXPECT_TRUE(data.overwritePrompt);
    EXPECT_EQ(data.initialDir, QDir::homePath());
    const SaveDialogRequest& curve = dialogs.saveRequests[1];
    EXPECT_EQ(curve.filter, "*.bmp|*.bmp");
    EXPECT_EQ(curve.title, "Please input the file name");
    EXPECT_TRUE(curve.overwritePrompt);
    // Both commands share one dialog, so Curve offers the name chosen for Data. Had the completed
    // name been kept, Curve would go on to write run1.txt.bmp.
    EXPECT_EQ(curve.fileName, path("run1")) << "offered as chosen, without the appended .txt";
    EXPECT_EQ(dialogs.saveRequests[2].filter, "Data|*.txt|CSV with times|*.csv");
    EXPECT_EQ(dialogs.saveRequests[2].fileName, path("chart"));
    EXPECT_EQ(form->SaveDialog1->FileName, path("chart")) << "a cancel keeps the last name";
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(" | ").toStdString();
}

TEST_F(SaveCommands, CompleteTheChosenNameWithTheirOwnExtension) {
    // A name is left alone when it already ends in the command's own extension, compared with
    // case: "run1.TXT" becomes "run1.TXT.txt". A foreign extension is kept and the right one added
    // behind it.
    const struct {
        bool data;
        const char* chosen;
        const char* written;
    } cases[] = {
        {true, "run1", "run1.txt"},          {true, "run1.txt", "run1.txt"},
        {true, "run1.TXT", "run1.TXT.txt"},  {true, "run1.bmp", "run1.bmp.txt"},
        {false, "run1", "run1.bmp"},         {false, "run1.bmp", "run1.bmp"},
        {false, "run1.txt", "run1.txt.bmp"},
    };
    for (const auto& c : cases) {
        // A new folder for each case means the listing holds just that case's file, and no
        // question about replacing one can come up.
        QTemporaryDir folder;
        dialogs.saveAnswers.push_back(folder.filePath(QString::fromUtf8(c.chosen)));
        (c.data ? form->Data1 : form->Curve1)->Click();
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{c.written})
            << (c.data ? "Data " : "Curve ") << c.chosen;
    }
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(" | ").toStdString();
}

TEST_F(SaveCommands, CancelWritesNothing) {
    // With no answer queued the dialog counts as cancelled, so both commands show it and then
    // stop.
    form->Data1->Click();
    form->Curve1->Click();
    EXPECT_EQ(dialogs.saveRequests.size(), 2u);
    EXPECT_TRUE(filesInOut().isEmpty());
    EXPECT_TRUE(dialogs.errors().isEmpty());
}

TEST_F(SaveCommands, DataBeforeAnyRunIsAnEmptyFileEvenOverAnOldOne) {
    // The old file is named in full, so no further question is asked, and its contents must be
    // gone rather than left in place because there was nothing to write.
    writeFile(path("run1.txt"), "old contents\r\n");
    save(form->Data1, path("run1.txt"));
    EXPECT_TRUE(QFileInfo::exists(path("run1.txt")));
    EXPECT_EQ(contents(path("run1.txt")), QByteArray());
    save(form->Data1, path("fresh"));
    EXPECT_TRUE(QFileInfo::exists(path("fresh.txt")));
    EXPECT_EQ(QFileInfo(path("fresh.txt")).size(), 0);
}

// The save dialog sees "run1" and can't know that "run1.txt" will be replaced, so the program has
// to ask for itself. The rounds are: refuse, agree, then choose the complete name, where a second
// question would be one too many.
TEST_F(SaveCommands, AskBeforeReplacingAFileThatOnlyTheAppendedExtensionNames) {
    for (TMenuItem* command : {form->Data1, form->Curve1}) {
        const QString extension = command == form->Data1 ? ".txt" : ".bmp";
        const QString existing = path("run1" + extension);
        writeFile(existing, "old");
        const QString question = existing + " already exists.\nDo you want to replace it?";

        dialogs.shown.clear();
        dialogs.confirmAnswers.push_back(false);
        save(command, path("run1"));
        EXPECT_EQ(dialogs.texts(Kind::Confirm), QStringList{question});
        EXPECT_EQ(dialogs.shown.back().title, "Confirm Save As");
        EXPECT_EQ(contents(existing), "old") << "Cancel keeps the file";

        dialogs.shown.clear();
        dialogs.confirmAnswers.push_back(true);
        save(command, path("run1"));
        EXPECT_EQ(dialogs.texts(Kind::Confirm), QStringList{question});
        // Without a run the data file is empty, which already differs from "old"; the curve
        // becomes a bitmap.
        EXPECT_NE(contents(existing), "old") << "OK replaces it";

        dialogs.shown.clear();
        save(command, existing);
        EXPECT_TRUE(dialogs.texts(Kind::Confirm).isEmpty())
            << "the dialog itself asked about the name as chosen";
    }
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(" | ").toStdString();
}

TEST_F(SaveCommands, AFileThatCannotBeCreatedIsReportedWithItsName) {
    // Two causes are covered for both commands: a parent folder that doesn't exist, and a folder
    // that already has the file's name. The message gives the completed name, not the one chosen.
    ASSERT_TRUE(QDir(out.path()).mkdir("folder.txt"));
    ASSERT_TRUE(QDir(out.path()).mkdir("folder.bmp"));
    const struct {
        TMenuItem* command;
        QString chosen;
        QString error;
    } cases[] = {
        {form->Data1, path("missing/run1"), "Cannot create file " + path("missing/run1.txt") + "."},
        {form->Curve1, path("missing/run1"),
         "Cannot create file " + path("missing/run1.bmp") + "."},
        {form->Data1, path("folder.txt"), "Cannot create file " + path("folder.txt") + "."},
        {form->Curve1, path("folder.bmp"), "Cannot create file " + path("folder.bmp") + "."},
    };
    for (const auto& c : cases) {
        dialogs.shown.clear();
        save(c.command, c.chosen);
        EXPECT_EQ(dialogs.errors(), QStringList{c.error}) << c.chosen.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(path("missing")));
    // The listing takes files alone, so the two folders made above don't count.
    EXPECT_TRUE(filesInOut().isEmpty());
    EXPECT_TRUE(form->meterBench().ticking(0)) << "the program goes on";
}

// The header fields of a Windows bitmap that a reader relies on.
struct BitmapHeader {
    QByteArray magic;
    quint32 fileSize = 0;
    quint32 pixelOffset = 0;
    quint32 infoSize = 0;
    qint32 width = 0;
    // Signed, because a bitmap stored from the top row down has a negative height.
    qint32 height = 0;
    quint16 planes = 0;
    quint16 bitsPerPixel = 0;
    quint32 compression = 0;
};

BitmapHeader readBitmapHeader(const QByteArray& bytes) {
    BitmapHeader header;
    // The last field read starts at byte 30 and is four bytes long, so 34 bytes are needed. For
    // anything shorter the empty header is returned, and the check for "BM" then fails.
    if (bytes.size() < 34) {
        return header;
    }
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    header.magic = bytes.left(2);
    // Most of these numbers are not aligned for their size; qFromLittleEndian reads them from
    // plain bytes, whatever the byte order of the machine.
    header.fileSize = qFromLittleEndian<quint32>(data + 2);
    header.pixelOffset = qFromLittleEndian<quint32>(data + 10);
    header.infoSize = qFromLittleEndian<quint32>(data + 14);
    header.width = qFromLittleEndian<qint32>(data + 18);
    header.height = qFromLittleEndian<qint32>(data + 22);
    header.planes = qFromLittleEndian<quint16>(data + 26);
    header.bitsPerPixel = qFromLittleEndian<quint16>(data + 28);
    header.compression = qFromLittleEndian<quint32>(data + 30);
    return header;
}

void expectChartBitmap(const QByteArray& bytes) {
    const BitmapHeader header = readBitmapHeader(bytes);
    EXPECT_EQ(header.magic, "BM");
    EXPECT_EQ(header.fileSize, static_cast<quint32>(bytes.size()));
    // 40 is the size of the basic information header; later kinds are longer and still begin with
    // the same fields.
    EXPECT_GE(header.infoSize, 40u);
    EXPECT_EQ(header.width, 532);
    EXPECT_EQ(std::abs(header.height), 318);
    EXPECT_EQ(header.planes, 1);
    EXPECT_EQ(header.bitsPerPixel, 24);
    EXPECT_EQ(header.compression, 0u) << "uncompressed";
    // Rows in a bitmap are padded to a multiple of four bytes. 532 × 3 is 1596, already such a
    // multiple, so the rounding adds nothing and the pixels take 1596 × 318 = 507,528 bytes. With
    // the pixel offset that has to be the whole file.
    const quint32 rowBytes = (532 * 3 + 3) / 4 * 4;
    EXPECT_EQ(header.pixelOffset + rowBytes * 318, static_cast<quint32>(bytes.size()));
}

TEST_F(SaveCommands, CurveIsAWindowsBitmapOfTheChartAtItsClientSizeShownOrNot) {
    form->Series1->AddXY(0, 1.5);
    form->Series1->AddXY(1, 2.5);
    form->show();
    ASSERT_TRUE(form->Chart1->isVisible());
    // The same chart is saved visible, then hidden, then with its window hidden. The first picture
    // is the reference for the other two, so the curve must not depend on what is on the screen.
    save(form->Curve1, path("shown"));
    form->Chart1->hide();
    save(form->Curve1, path("hidden"));
    form->hide();
    save(form->Curve1, path("window closed"));
    ASSERT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(" | ").toStdString();

    for (const char* name : {"shown.bmp", "hidden.bmp", "window closed.bmp"}) {
        SCOPED_TRACE(name);
        expectChartBitmap(contents(path(name)));
    }
    const QImage shown(path("shown.bmp"), "BMP");
    EXPECT_EQ(shown.size(), QSize(532, 318));
    EXPECT_EQ(QImage(path("hidden.bmp"), "BMP"), shown);
    EXPECT_EQ(QImage(path("window closed.bmp"), "BMP"), shown);
}

TEST_F(SaveCommands, CurveShowsTheChartsLine) {
    save(form->Curve1, path("empty"));
    form->Series1->AddXY(0, 1.5);
    form->Series1->AddXY(1, 2.5);
    save(form->Curve1, path("line"));
    const QImage empty(path("empty.bmp"), "BMP");
    const QImage line(path("line.bmp"), "BMP");
    // A bitmap that can't be read gives a null image, which would differ from a good one and let
    // the comparison below pass for the wrong reason.
    ASSERT_FALSE(empty.isNull());
    ASSERT_FALSE(line.isNull());
    expectChartBitmap(contents(path("empty.bmp")));
    EXPECT_NE(empty, line);
    // The pixel lies near the top left corner, away from the line.
    EXPECT_EQ(QColor(line.pixel(2, 2)), QColor(192, 192, 192)) << "the background's silver top";
}

TEST_F(SaveCommands, DataWritesWholeSecondsAndSixDecimalsForARunWithAnInterval) {
    startRun("5");
    // The points come 5, 10 and 15 s after the start, yet the file counts from 0: a point's time
    // is its index times the interval. Each line ends in a blank before its CR LF.
    readPower("1.5", seconds(5));
    readPower("1.25", seconds(5));
    readPower("0.000123", seconds(5));
    ASSERT_EQ(form->Recorder.points().values().size(), 3u);
    save(form->Data1, path("run1"));
    EXPECT_EQ(contents(path("run1.txt")),
              "0    1.500000 \r\n5    1.250000 \r\n10    0.000123 \r\n");
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(" | ").toStdString();
}

TEST_F(SaveCommands, DataWritesEachPointsOwnTimeForARunAtEveryReading) {
    startRun("0");
    save(form->Data1, path("started"));
    EXPECT_EQ(contents(path("started.txt")), QByteArray()) << "no point yet";

    readPower("0.000123", milliseconds(400));
    readPower("12.5", milliseconds(400));
    // Times count from the first point, so this one is at 400 + 650 ms = 1.05 s. Values keep the
    // digits they need here: 12.5 and -3 are not filled up to six decimals.
    readPower("-3", milliseconds(650));
    save(form->Data1, path("run1"));
    EXPECT_EQ(contents(path("run1.txt")), "0.00    0.000123 \r\n0.40    12.5 \r\n1.05    -3 \r\n");
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(" | ").toStdString();
}

TEST_F(SaveCommands, ACompleteRunOfNPointsGivesNLines) {
    startRun("0", "3");
    // Two more readings than the run asks for are sent, to show that those after the third are not
    // recorded.
    for (int reading = 0; reading < 5; ++reading) {
        readPower("2.5", milliseconds(400));
    }
    ASSERT_EQ(form->Recorder.state(), RunState::Stopped) << "the run ended by itself";
    save(form->Data1, path("run1"));
    EXPECT_EQ(contents(path("run1.txt")), "0.00    2.5 \r\n0.40    2.5 \r\n0.80    2.5 \r\n");
}

TEST_F(SaveCommands, SavingDuringARunNeitherPausesNorStopsIt) {
    startRun("0");
    readPower("1.5", milliseconds(400));
    // The dialog's own event loop goes on dispatching the polling timer.
    dialogs.whileSaveDialogOpen = [this] { readPower("2.5", milliseconds(400)); };
    // The hook runs once for each of the two dialogs. The first reading comes before them and the
    // second during Data, so the data file holds both; the third comes during Curve and is missing
    // from it.
    save(form->Data1, path("run1"));
    save(form->Curve1, path("run1"));
    dialogs.whileSaveDialogOpen = nullptr;

    EXPECT_EQ(contents(path("run1.txt")), "0.00    1.5 \r\n0.40    2.5 \r\n")
        << "the points recorded when the dialog closed";
    EXPECT_TRUE(QFileInfo::exists(path("run1.bmp")));
    EXPECT_EQ(form->Recorder.state(), RunState::Running);
    EXPECT_FALSE(form->Start1->Enabled());
    EXPECT_TRUE(form->Pause1->Enabled());
    EXPECT_TRUE(form->Stop1->Enabled());
    readPower("3.5", milliseconds(400));
    // One reading before the dialogs, one in each and one after make four, on the chart as in the
    // recorder.
    EXPECT_EQ(form->Recorder.points().values().size(), 4u);
    EXPECT_EQ(form->Series1->Count(), 4);
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(" | ").toStdString();
}

TEST_F(SaveCommands, AFullDiskIsReportedAndThePointsCanBeSavedElsewhere) {
    // On Linux /dev/full can be opened but refuses writes with "No space left on device", so
    // creating works and writing fails. The links carry the full names, so nothing is appended.
    ASSERT_TRUE(QFile::link("/dev/full", path("full.txt")));
    ASSERT_TRUE(QFile::link("/dev/full", path("full.bmp")));
    startRun("0");
    readPower("1.5", milliseconds(400));
    readPower("2.5", milliseconds(400));

    save(form->Data1, path("full.txt"));
    save(form->Curve1, path("full.bmp"));
    const QStringList errors = dialogs.errors();
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].startsWith("Cannot write file " + path("full.txt") + ": "))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains("No space left on device")) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].startsWith("Cannot write file " + path("full.bmp") + ": "))
        << errors[1].toStdString();

    EXPECT_EQ(form->Recorder.state(), RunState::Running);
    // The failed saves must leave the points in memory, as the save elsewhere depends on them.
    const std::vector<double> kept(form->Recorder.points().values().begin(),
                                   form->Recorder.points().values().end());
    EXPECT_EQ(kept, (std::vector<double>{1.5, 2.5}));
    save(form->Data1, path("elsewhere"));
    EXPECT_EQ(contents(path("elsewhere.txt")), "0.00    1.5 \r\n0.40    2.5 \r\n");
    // Still the two earlier errors, so saving elsewhere added none.
    EXPECT_EQ(dialogs.errors().size(), 2);
}

TEST_F(SaveCommands, AFileThatCannotBeWrittenWholeLeavesTheOneItWouldReplaceUntouched) {
    startRun("0");
    // 40 lines of at least 14 bytes are 560 or more, well over the limit of 256 set below, while
    // the old file's 23 bytes fit.
    for (int reading = 0; reading < 40; ++reading) {
        readPower("1.5", milliseconds(400));
    }
    const struct {
        TMenuItem* command;
        const char* name;
    } cases[] = {{form->Data1, "important.txt"},
                 {form->Data1, "important.csv"},
                 {form->Curve1, "important.bmp"}};
    for (const auto& c : cases) {
        const QString target = path(c.name);
        // The old contents must survive byte for byte, which rules out truncating the target
        // before the new data is complete.
        writeFile(target, "what was there before\r\n");
        dialogs.shown.clear();
        {
            // Room for the old file, none for the run's.
            const FileSizeLimit fullDisk(256);
            save(c.command, target);
        }
        ASSERT_EQ(dialogs.errors().size(), 1) << c.name;
        EXPECT_TRUE(dialogs.errors()[0].startsWith("Cannot write file " + target + ": "))
            << dialogs.errors()[0].toStdString();
        EXPECT_EQ(contents(target), "what was there before\r\n") << c.name;
        // Just the target may be in the folder; a temporary file left by the failed save would be
        // counted here. Each pass removes its target at the end so that this holds for the next
        // one.
        EXPECT_EQ(filesInOut().size(), 1) << "nothing half-written is left beside " << c.name
                                          << ": " << filesInOut().join(' ').toStdString();
        QFile::remove(target);
    }
    EXPECT_EQ(form->Recorder.state(), RunState::Running);
    save(form->Data1, path("important.txt"));
    // Times here are multiples of 0.40, so their tenths are even and "1.5" can't occur in a time.
    // The count is therefore the number of points.
    EXPECT_EQ(contents(path("important.txt")).count("1.5"), 40) << "the points were kept";
}

TEST_F(SaveCommands, DataTakesTheRunsOwnIntervalWhateverTheFieldSaysNow) {
    startRun("1", "4");
    for (int reading = 0; reading < 4; ++reading) {
        readPower("7", seconds(1));
    }
    ASSERT_EQ(form->Recorder.state(), RunState::Stopped);
    // Were the interval read from the field when saving, 0 would give times such as 0.00 and
    // values without the six decimals.
    form->Edit2->setText("0");
    ASSERT_EQ(form->IntervalSec, 0);
    save(form->Data1, path("run1"));
    EXPECT_EQ(contents(path("run1.txt")),
              "0    7.000000 \r\n1    7.000000 \r\n2    7.000000 \r\n3    7.000000 \r\n");
}

TEST_F(SaveCommands, DataWritesADecimalPointWhateverTheUsersSeparator) {
    // The locale stays in force until the test ends, so it covers reading the meter's replies as
    // well as writing both number formats.
    CommaLocale comma;
    startRun("0");
    readPower("1.5", milliseconds(400));
    readPower("2.25", milliseconds(400));
    save(form->Data1, path("every reading"));
    EXPECT_EQ(contents(path("every reading.txt")), "0.00    1.5 \r\n0.40    2.25 \r\n");

    // The second run checks the six-decimal format, as the two kinds of run write their values
    // differently.
    startRun("5");
    readPower("1.5", seconds(5));
    save(form->Data1, path("interval"));
    EXPECT_EQ(contents(path("interval.txt")), "0    1.500000 \r\n");
}

} // namespace
} // namespace save_commands_test
