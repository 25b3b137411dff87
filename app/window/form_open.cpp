// SPDX-License-Identifier: MIT
// File > Open: a run saved as CSV with times, a run's journal or a data file, shown as the last
// run, finished, with a trace for each of its channels, its first meter's readouts and figures,
// and written again by File > Save.
#include "form1.h"

#include "axis_title.h"
#include "csv_columns.h"
#include "exceptions.h"
#include "meter_qcolour.h"
#include "opened_run.h"
#include "run_csv_header.h"
#include "saved_run.h"

#include <QFileInfo>

namespace {

const QString kOpenTitle = QStringLiteral("Open a saved run");
const QString kOpenFilter =
    QStringLiteral("Saved runs (CSV, journal, data)|*.csv *.txt|All files|*");

// Why a file whose columns are no bench's is not shown.
QString notABench(const SavedRun& saved) {
    QStringList columns;
    for (const SavedChannel& each : saved.channels) {
        columns << QString::fromStdString(each.column);
    }
    return QStringLiteral("its columns %1 are not the meters of a bench, each on its own port "
                          "and at most %2, then at most the ratio of two of them; \"laserpower "
                          "analyse\" reads them")
        .arg(columns.join(QStringLiteral(", ")))
        .arg(kMaxBenchMeters);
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
    const std::optional<RunChannels> channels = openedRunChannels(saved);
    if (!channels) {
        throw SavedRunError(path, 0, notABench(saved));
    }
    if (unsavedPointCount() > 0 &&
        !giveUpUnsavedPoints(QStringLiteral("Open another run anyway?"))) {
        return;
    }
    FinishedRun run{saved.intervalSec,
                    saved.channels.front().values,
                    saved.timesSec,
                    saved.clockTimesMs,
                    saved.startedAt.value_or(QDateTime()),
                    saved.endedAt,
                    saved.missedPoints(0),
                    openedRunRunningSec(saved),
                    *channels,
                    {}};
    for (std::size_t channel = 1; channel < saved.channels.size(); ++channel) {
        run.moreChannels.push_back({saved.channels[channel].values, saved.missedPoints(channel)});
    }
    std::optional<RunBuffer> buffer = RunRecorder::bufferFor(run);
    if (!buffer) {
        throw EOutOfMemory(
            QStringLiteral("Not enough memory to show a run of %1 points; nothing was opened")
                .arg(saved.timesSec.size()));
    }
    // As at Start: the last run's points are given up, but not its unsaved ones' journal.
    putJournalAside();
    m_openFolder = QFileInfo(path).absolutePath();
    Recorder.showFinishedRun(run, std::move(*buffer));
    // A data file does not say its unit; it was written in the meter's. Every meter's trace reads
    // in the first meter's unit.
    const PowerUnit unit = saved.channels.front().unit.value_or(benchMeter(0).unit());
    std::vector<std::string> columns;
    if (saved.channels.size() > 1) {
        for (const SavedChannel& channel : saved.channels) {
            columns.push_back(channel.column);
        }
    } else {
        columns.push_back(powerColumnName(unitSymbol(unit)));
    }
    m_openedRun = OpenedRun{openedRunStartHeader(saved, unit, runResultHeader(Recorder, columns)),
                            unit, columns};
    // Its points are in its file.
    m_pointsSaved = Recorder.points().count();

    showRunUnit();
    Series1->Clear();
    // A file's meters are not the bench's: they take the colours in their order.
    showRunChannels(*channels, kMeterColours);
    showFiguresOwner();
    for (std::int64_t row = 0; row < Recorder.points().count(); ++row) {
        traceRow(row);
    }
    if (Recorder.statistics().count() > 0) {
        ShowMaxMinAver();
    }
    ShowRmsDev();
    showTimeLeft();
    showRunMenu();
}

PowerUnit TForm1::unitOfRunOnScreen() const {
    if (m_openedRun) {
        return m_openedRun->unit;
    }
    // Before a meter is opened the chart is titled as the window was designed.
    return benchMeterCount() > 0 ? benchMeter(0).unit() : PowerUnit::Milliwatt;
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
    const std::vector<CsvHeaderLine> result = runResultHeader(Recorder, m_openedRun->columns);
    header.insert(header.end(), result.begin(), result.end());
    return header;
}

std::vector<std::string> TForm1::columnsOfRunOnScreen() const {
    return m_openedRun ? m_openedRun->columns : runColumnNames(runBenchOnScreen());
}

RunBench TForm1::runBenchOnScreen() const {
    // Before any run, the run on screen is an empty one of the first meter.
    if (m_runBench.meters.empty()) {
        return benchOf(benchMeter(0));
    }
    // The gain and zero offset of a meter still on the bench are as they are now (a calibration
    // since included); everything else, its unit above all, as the run recorded it.
    RunBench described = m_runBench;
    for (RunMeter& meter : described.meters) {
        for (std::size_t onBench = 0; onBench < benchMeterCount(); ++onBench) {
            if (benchMeter(onBench).portName() == meter.portName) {
                const RunMeter now = runMeter(benchMeter(onBench));
                meter.gain = now.gain;
                meter.zeroOffset = now.zeroOffset;
            }
        }
    }
    return described;
}
