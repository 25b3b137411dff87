// SPDX-License-Identifier: MIT
// File > Save > Data and File > Save > Curve: ask for a name, complete its extension, write.
#include "form1.h"

#include "data_file.h"
#include "file_name.h"

#include <QFileInfo>
#include <algorithm>
#include <optional>

namespace {

const QString kReplaceCaption = QStringLiteral("Confirm Save As");

// Shows the dialog with the command's filter and gives the name to write, or nothing when the
// operator cancelled. The dialog keeps the name as chosen; only the returned copy gets the
// extension. Its overwrite prompt saw the chosen name only, so a file that exists under the
// completed name is asked about here, in the same words.
std::optional<QString> chooseSaveTarget(TSaveDialog& dialog, Dialogs& dialogs,
                                        const QString& filter, const QString& extension) {
    dialog.Filter = filter;
    if (!dialog.Execute()) {
        return std::nullopt;
    }
    const QString target = completedFileName(dialog.FileName, extension);
    if (dialog.OverwritePrompt && target != dialog.FileName && QFileInfo::exists(target)) {
        const QString question =
            QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(target);
        if (!dialogs.confirm(kReplaceCaption, question)) {
            return std::nullopt;
        }
    }
    return target;
}

} // namespace

void TForm1::Data1Click(TObject* /*Sender*/) {
    const std::optional<QString> target =
        chooseSaveTarget(*SaveDialog1, application().dialogs(), QStringLiteral("*.txt|*.txt"),
                         QStringLiteral(".txt"));
    if (!target) {
        return;
    }
    // The points are those stored when the dialog closed; the run goes on after the write. A file
    // that cannot be created or written throws to the error box and leaves the points as they are.
    const RunBuffer& points = Recorder.points();
    writeDataFile(*target, points.values(), points.timesSec(), IntervalSec);
    m_pointsSaved = points.count();
    journalSaved();
}

std::int64_t TForm1::unsavedPointCount() const {
    // Once closing has released the buffer, its points are gone and nothing is left to save.
    return std::max<std::int64_t>(Recorder.points().count() - m_pointsSaved, 0);
}

bool TForm1::giveUpUnsavedPoints(const QString& question) {
    const bool givenUp = application().dialogs().confirm(
        application().Title(), QStringLiteral("The run's %1 points have not been saved. %2")
                                   .arg(QString::number(unsavedPointCount()), question));
    if (givenUp) {
        // Given up knowingly: the journal stays, but is not told as lost at the next start.
        m_journal.endNormally();
    }
    return givenUp;
}

void TForm1::Curve1Click(TObject* /*Sender*/) {
    const std::optional<QString> target =
        chooseSaveTarget(*SaveDialog1, application().dialogs(), QStringLiteral("*.bmp|*.bmp"),
                         QStringLiteral(".bmp"));
    if (!target) {
        return;
    }
    Chart1->SaveToBitmapFile(*target);
}
