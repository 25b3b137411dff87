// SPDX-License-Identifier: MIT
// File > Save > Data (as the data file or as CSV with times) and File > Save > Curve: ask for a
// name, complete its extension, write.
#include "form1.h"

#include "csv_file.h"
#include "data_file.h"
#include "file_name.h"
#include "statistics_channel.h"
#include "unsaved_points.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

namespace {

const QString kReplaceCaption = QStringLiteral("Confirm Save As");

enum class FileKind { Data, CsvWithTimes, Bitmap };

// A file format the save dialog offers: its filter pair and the extension its files get.
struct SaveFormat {
    FileKind kind;
    QString description;
    QString mask;
    QString extension;
};

const SaveFormat kDataFile{FileKind::Data, QStringLiteral("Data"), QStringLiteral("*.txt"),
                           QStringLiteral(".txt")};
const SaveFormat kCsvWithTimes{FileKind::CsvWithTimes, QStringLiteral("CSV with times"),
                               QStringLiteral("*.csv"), QStringLiteral(".csv")};
const SaveFormat kDataFormats[] = {kDataFile, kCsvWithTimes};
// A data file holds one channel: a run of several is offered the file that holds them all first.
const SaveFormat kSeveralChannelsFormats[] = {kCsvWithTimes, kDataFile};
const SaveFormat kCurveFormats[] = {
    {FileKind::Bitmap, QStringLiteral("*.bmp"), QStringLiteral("*.bmp"), QStringLiteral(".bmp")},
};

struct SaveTarget {
    QString path;
    FileKind kind;
};

// Shows the dialog with the command's formats and gives the name to write and its format, or
// nothing when the operator cancelled. A typed extension of one of the formats chooses it;
// otherwise the filter left chosen does, and its extension is added. The dialog keeps the name as
// chosen; only the returned copy gets the extension. Its overwrite prompt saw the chosen name
// only, so a file that exists under the completed name is asked about here, in the same words.
std::optional<SaveTarget> chooseSaveTarget(TSaveDialog& dialog, Dialogs& dialogs,
                                           std::span<const SaveFormat> formats) {
    QStringList pairs;
    for (const SaveFormat& format : formats) {
        pairs << format.description << format.mask;
    }
    dialog.Filter = pairs.join(QLatin1Char('|'));
    if (!dialog.Execute()) {
        return std::nullopt;
    }
    const auto typed = std::find_if(formats.begin(), formats.end(), [&](const SaveFormat& f) {
        return completedFileName(dialog.FileName, f.extension) == dialog.FileName;
    });
    const std::size_t chosenFilter = std::clamp<std::size_t>(
        static_cast<std::size_t>(std::max(dialog.FilterIndex, 1)) - 1, 0, formats.size() - 1);
    const std::size_t format =
        typed != formats.end() ? static_cast<std::size_t>(typed - formats.begin()) : chosenFilter;
    const QString target = completedFileName(dialog.FileName, formats[format].extension);
    if (dialog.OverwritePrompt && target != dialog.FileName && QFileInfo::exists(target)) {
        const QString question =
            QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(target);
        if (!dialogs.confirm(kReplaceCaption, question)) {
            return std::nullopt;
        }
    }
    return SaveTarget{target, formats[format].kind};
}

// The rows where the first meter of several has a number: a data file has no line for a row it
// gave none for, and tells it by the gap in the times, as a missed point's.
struct FirstMeterPoints {
    std::vector<double> powers;
    std::vector<double> timesSec;
};

FirstMeterPoints firstMeterPoints(const RunBuffer& points) {
    FirstMeterPoints first;
    const std::span<const double> cells = points.values();
    for (std::size_t row = 0; row < cells.size(); ++row) {
        if (!std::isnan(cells[row])) {
            first.powers.push_back(cells[row]);
            first.timesSec.push_back(points.timesSec()[row]);
        }
    }
    return first;
}

} // namespace

void TForm1::Data1Click(TObject* /*Sender*/) {
    const bool severalChannels = Recorder.points().channels() > 1;
    if (severalChannels) {
        SaveDialog1->FilterIndex = 1;
    }
    const std::optional<SaveTarget> target =
        severalChannels
            ? chooseSaveTarget(*SaveDialog1, application().dialogs(), kSeveralChannelsFormats)
            : chooseSaveTarget(*SaveDialog1, application().dialogs(), kDataFormats);
    if (!target) {
        return;
    }
    // The points are those stored when the dialog closed; the run goes on after the write. A file
    // that cannot be created or written throws to the error box and leaves the points as they are.
    // The lines follow the run's own interval, not what the field may say since.
    const RunBuffer& points = Recorder.points();
    if (target->kind == FileKind::Data) {
        if (points.channels() > 1) {
            if (!application().dialogs().confirm(application().Title(),
                                                 dataFileOfFirstMeterQuestion())) {
                return;
            }
            const FirstMeterPoints first = firstMeterPoints(points);
            writeDataFile(target->path, first.powers, first.timesSec, Recorder.plan().intervalSec);
            // The other channels are still in no file: their points stay unsaved, and so does
            // their journal.
            m_firstChannelSaved = points.count();
            return;
        }
        writeDataFile(target->path, points.values(), points.timesSec(),
                      Recorder.plan().intervalSec);
    } else if (points.channels() > 1) {
        const std::vector<std::string> columns = columnsOfRunOnScreen();
        std::vector<CsvChannel> channels;
        for (std::size_t channel = 0; channel < points.channels(); ++channel) {
            channels.push_back({columns.at(channel), points.values(channel)});
        }
        writeCsvFile(target->path, csvHeaderOfRunOnScreen(), channels, points.timesSec(),
                     points.clockTimesMs());
    } else {
        writeCsvFile(target->path, csvHeaderOfRunOnScreen(), unitSymbol(unitOfRunOnScreen()),
                     points.values(), points.timesSec(), points.clockTimesMs());
    }
    m_pointsSaved = points.count();
    journalSaved();
}

// A data file holds one meter's powers: the operator is told whose, and where the others' go,
// before any are left out.
QString TForm1::dataFileOfFirstMeterQuestion() const {
    const std::vector<std::string> columns = columnsOfRunOnScreen();
    QStringList others;
    for (std::size_t column = 1; column < columns.size(); ++column) {
        others << QString::fromStdString(columns[column]);
    }
    return QStringLiteral("A data file holds one meter's powers: it will hold %1's alone, without "
                          "%2. \"CSV with times\" keeps every column. Save %1's powers as data?")
        .arg(QString::fromStdString(Recorder.plan().channels.meters.front().port),
             others.join(QStringLiteral(", ")));
}

std::int64_t TForm1::unsavedPointCount() const {
    // Once closing has released the buffer, its points are gone and nothing is left to save.
    return std::max<std::int64_t>(Recorder.points().count() - m_pointsSaved, 0);
}

std::vector<UnsavedChannel> TForm1::unsavedChannels() const {
    const std::int64_t count = Recorder.points().count();
    std::vector<UnsavedChannel> channels;
    for (const StatisticsChannel& channel :
         statisticsChannels(Recorder.plan().channels, unitOfRunOnScreen())) {
        // Only the first channel goes to a data file.
        const std::int64_t saved =
            channels.empty() ? std::max(m_pointsSaved, m_firstChannelSaved) : m_pointsSaved;
        channels.push_back({channel.name, std::max<std::int64_t>(count - saved, 0)});
    }
    return channels;
}

bool TForm1::giveUpUnsavedPoints(const QString& question) {
    const bool givenUp = application().dialogs().confirm(
        application().Title(),
        QStringLiteral("%1 %2").arg(unsavedPointsText(unsavedChannels()), question));
    if (givenUp) {
        // Given up knowingly: the journal stays, but is not told as lost at the next start.
        m_journal.endNormally();
    }
    return givenUp;
}

void TForm1::Curve1Click(TObject* /*Sender*/) {
    const std::optional<SaveTarget> target =
        chooseSaveTarget(*SaveDialog1, application().dialogs(), kCurveFormats);
    if (!target) {
        return;
    }
    Chart1->SaveToBitmapFile(target->path);
}
