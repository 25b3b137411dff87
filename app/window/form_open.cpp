// SPDX-License-Identifier: MIT
// File > Open: a run saved as CSV with times, a run's journal or a data file, shown as the last
// run, finished, with its chart, readouts and figures, and written again by File > Save.
#include "form1.h"

#include "axis_title.h"
#include "exceptions.h"
#include "opened_run.h"
#include "run_csv_header.h"
#include "saved_run.h"

#include <QFileInfo>

namespace {

const QString kOpenTitle = QStringLiteral("Open a saved run");
const QString kOpenFilter =
    QStringLiteral("Saved runs (CSV, journal, data)|*.csv *.txt|All files|*");

// What the operator is told of a file whose channels the window does not all show, lest they be
// taken for lost.
QString channelsNotShown(const QString& path, const SavedRun& saved, std::size_t shown) {
    QStringList columns;
    for (const SavedChannel& each : saved.channels) {
        columns << QString::fromStdString(each.column);
    }
    return QStringLiteral("%1 holds %2 channels: %3. This version shows the first meter's, %4; "
                          "\"laserpower analyse\" or a later version shows them all. File > Save "
                          "writes %4 alone; the file itself is left as it is.")
        .arg(QFileInfo(path).fileName())
        .arg(saved.channels.size())
        .arg(columns.join(QStringLiteral(", ")),
             QString::fromStdString(saved.channels[shown].column));
}

} // namespace

void TForm1::Open1Click(TObject* /*Sender*/) {
    const QString lastFolder = SaveDialog1->FileName.isEmpty()
                                   ? SaveDialog1->InitialDir
                                   : QFileInfo(SaveDialog1->FileName).absolutePath();
    const std::optional<QString> path = application().dialogs().askOpenFileName(
        {kOpenTitle, kOpenFilter, m_openFolder.isEmpty() ? lastFolder : m_openFolder});
    if (path) {
        openSavedRun(*path);
    }
}

void TForm1::openSavedRun(const QString& path) {
    // Read whole before anything changes: a file that cannot be read goes to the error box with
    // its line, and the run on screen stays as it was.
    const SavedRun saved = readSavedRun(path, RunRecorder::kMaxRunPoints, kMaxRunChannels);
    if (unsavedPointCount() > 0 &&
        !giveUpUnsavedPoints(QStringLiteral("Open another run anyway?"))) {
        return;
    }
    // Until the window shows a bench, a run of several channels shows its first meter's.
    const std::size_t shown = firstMeterChannel(saved);
    const OpenedChannel channel = openedChannel(saved, shown);
    std::optional<RunBuffer> buffer =
        RunBuffer::allocate(static_cast<std::int64_t>(channel.values.size()));
    if (!buffer) {
        throw EOutOfMemory(
            QStringLiteral("Not enough memory to show a run of %1 points; nothing was opened")
                .arg(channel.values.size()));
    }
    // As at Start: the last run's points are given up, but not its unsaved ones' journal.
    putJournalAside();
    m_openFolder = QFileInfo(path).absolutePath();
    // A data file does not say its unit; it was written in the meter's.
    const PowerUnit unit = saved.channels[shown].unit.value_or(Session.unit());
    m_openedRun =
        OpenedRun{openedRunStartHeader(saved, shown, unit, runResultHeader(Recorder)), unit};
    Recorder.showFinishedRun(FinishedRun{saved.intervalSec, channel.values, channel.timesSec,
                                         channel.clockTimesMs,
                                         saved.startedAt.value_or(QDateTime()), saved.endedAt,
                                         channel.missedPoints, openedRunRunningSec(saved)},
                             std::move(*buffer));
    // Its points are in its file.
    m_pointsSaved = Recorder.points().count();

    showRunUnit();
    Series1->Clear();
    const std::span<const double> values = Recorder.points().values();
    for (std::size_t i = 0; i < values.size(); ++i) {
        Series1->AddXY(static_cast<double>(i), values[i]);
    }
    if (!values.empty()) {
        ShowMaxMinAver();
    }
    ShowRmsDev();
    showTimeLeft();
    showRunMenu();
    if (saved.channels.size() > 1) {
        application().dialogs().showMessage(application().Title(),
                                            channelsNotShown(path, saved, shown));
    }
}

PowerUnit TForm1::unitOfRunOnScreen() const {
    return m_openedRun ? m_openedRun->unit : Session.unit();
}

void TForm1::showRunUnit() {
    Chart1->yAxis->setLabel(powerAxisTitle(unitOfRunOnScreen()));
    Chart1->replot(QCustomPlot::rpQueuedReplot);
}

std::vector<CsvHeaderLine> TForm1::csvHeaderOfRunOnScreen() const {
    if (!m_openedRun) {
        return runCsvHeader(Recorder, runBenchOnScreen());
    }
    std::vector<CsvHeaderLine> header = m_openedRun->startHeader;
    const std::vector<CsvHeaderLine> result = runResultHeader(Recorder);
    header.insert(header.end(), result.begin(), result.end());
    return header;
}

RunBench TForm1::runBenchOnScreen() const {
    if (m_runBench.meters.empty()) {
        return bench();
    }
    // A meter still on the bench is described as it is now (a calibration since included), one
    // taken off as it was at the run's start.
    RunBench described = m_runBench;
    for (RunMeter& meter : described.meters) {
        for (std::size_t onBench = 0; onBench < benchMeterCount(); ++onBench) {
            if (benchMeter(onBench).portName() == meter.portName) {
                meter = runMeter(benchMeter(onBench));
            }
        }
    }
    return described;
}
