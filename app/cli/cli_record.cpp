// SPDX-License-Identifier: MIT
// record: a run by the window's rules through RunRecorder, journaled as the window journals its
// runs, its points written as CSV as they come (a CSV file written whole again at the end, with
// the run's figures in its header) or as the window's data file at the end.
#include "cli_commands.h"
#include "cli_figures.h"
#include "cli_meter.h"
#include "cli_output.h"
#include "csv_file.h"
#include "csv_row.h"
#include "data_file.h"
#include "exceptions.h"
#include "iso_time.h"
#include "run_csv_header.h"
#include "run_journaling.h"
#include "run_recorder.h"
#include "statistics_texts.h"
#include "time_left.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool isDataFileName(const std::string& path) {
    return path.size() >= 4 && path.compare(path.size() - 4, 4, ".txt") == 0;
}

// The output file, checked before the run starts: an existing file is kept unless replacing it
// was asked for, and a file that cannot be created is refused now rather than after the run.
// Gives the descriptor of a new CSV file, which takes the rows as they come, or -1 for a data file
// and for a file being replaced: those are written whole at the end, and a file being replaced
// keeps its contents until its successor is complete.
struct PreparedOutput {
    int fd = -1;
    bool created = false;
};

PreparedOutput prepareOutput(const std::string& path, bool force) {
    const QString name = QString::fromStdString(path);
    const bool exists = QFileInfo::exists(name);
    if (!force && exists) {
        throw CliExit(kExitNotDone,
                      path + " exists already; give --force to replace it, or another name.");
    }
    if (isDataFileName(path) || exists) {
        const QFileInfo folder(QFileInfo(name).absolutePath());
        if (!folder.isDir() || !folder.isWritable()) {
            throw CliExit(kExitNotDone, "cannot create " + path + ": its folder " +
                                            folder.filePath().toStdString() +
                                            " is missing or not writable.");
        }
        return {-1, false};
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        throw CliExit(kExitNotDone, "cannot create " + path + ": " + std::strerror(errno));
    }
    return {fd, true};
}

// "s", "min" or "h" for the window's time-left labels.
const char* timeUnitSymbol(std::string_view windowLabel) {
    if (windowLabel.starts_with("Hrs")) {
        return "h";
    }
    return windowLabel.starts_with("Min") ? "min" : "s";
}

const char* linkText(MeterLinkState state) {
    switch (state) {
    case MeterLinkState::Answering:
        return "answering";
    case MeterLinkState::Lost:
        return "not answering";
    case MeterLinkState::Unplugged:
        break;
    }
    return "unplugged";
}

class Recording final : private RunRecorder::Listener {
public:
    // The rows go to `rowsFd` as they come, or nowhere when it is -1.
    Recording(const CliOptions& options, Clock& clock, CliMeter& meter, int rowsFd)
        : m_options(options), m_clock(clock), m_meter(meter), m_recorder(clock, *this),
          m_streamsRows(rowsFd >= 0), m_out(rowsFd), m_progress(::isatty(STDERR_FILENO) == 1) {}

    // The run starts with the meter's first accepted reading, the first point of the run.
    void takeReading(double power, std::int64_t clockMs) {
        if (!m_started) {
            start();
        }
        if (m_recorder.state() == RunState::Running) {
            m_recorder.takeReading(power, clockMs);
        }
    }

    void followSchedule() {
        if (m_started && m_recorder.state() != RunState::Stopped) {
            m_recorder.followSchedule(m_meter.meter().linkState() == MeterLinkState::Answering);
        }
        showProgress();
    }

    bool started() const { return m_started; }
    bool outputFailed() const { return m_out.failed(); }
    int outputError() const { return m_out.error(); }

    // Ends the run where it stands and writes what it recorded. Returns the exit code.
    int finish() {
        clearProgress();
        if (!m_started) {
            return kExitDone;
        }
        if (m_recorder.state() != RunState::Stopped) {
            m_recorder.stop();
        }
        try {
            m_journal.sync();
        } catch (const Exception& error) {
            std::fprintf(stderr, "laserpower record: %s\n", error.what());
        }
        int result = kExitDone;
        bool saved = !m_out.failed();
        if (m_options.output) {
            const RunBuffer& points = m_recorder.points();
            const QString path = QString::fromStdString(*m_options.output);
            try {
                if (isDataFile()) {
                    writeDataFile(path, points.values(), points.timesSec(), m_options.intervalSec);
                } else {
                    writeCsvFile(path, runCsvHeader(m_recorder, benchOf(m_meter.meter())), m_unit,
                                 points.values(), points.timesSec(), points.clockTimesMs());
                }
            } catch (const Exception& error) {
                saved = false;
                result = kExitNotDone;
                std::fprintf(stderr, "laserpower record: %s\n", error.what());
            }
        } else if (m_out.failed() && m_out.error() != EPIPE) {
            result = kExitNotDone;
            std::fprintf(stderr, "laserpower record: writing the points failed: %s\n",
                         std::strerror(m_out.error()));
        }
        if (saved) {
            m_journal.remove();
        } else if (m_journal.isOpen()) {
            std::fprintf(stderr, "laserpower record: the run's %lld points are kept in %s\n",
                         static_cast<long long>(m_recorder.points().count()),
                         qPrintable(m_journal.path()));
            m_journal.close();
        }
        printStatistics();
        return result;
    }

private:
    void start() {
        m_started = true;
        const RunPlan plan{m_options.intervalSec, m_options.totalPoints};
        std::optional<RunBuffer> buffer = RunRecorder::bufferFor(plan);
        if (!buffer) {
            throw CliExit(kExitNotDone, "not enough memory to record a run of " +
                                            std::to_string(plan.totalPoints) + " points.");
        }
        m_unit = unitSymbol(m_meter.meter().unit());
        m_recorder.start(plan, std::move(*buffer));
        try {
            startRunJournal(m_journal, m_clock, m_recorder, benchOf(m_meter.meter()));
        } catch (const Exception& error) {
            std::fprintf(stderr, "laserpower record: the run is not journaled: %s\n", error.what());
        }
        if (m_streamsRows) {
            for (const CsvHeaderLine& line : runStartHeader(m_recorder, benchOf(m_meter.meter()))) {
                writeCsvLine(csvHeaderText(line));
            }
            writeCsvLine(csvHeaderRow(m_unit));
        }
    }

    // A CSV line with the CSV's CR LF end.
    void writeCsvLine(const std::string& line) { m_out.write(line + '\r'); }

    bool isDataFile() const { return m_options.output && isDataFileName(*m_options.output); }

    void pointRecorded() override {
        const RunBuffer& points = m_recorder.points();
        if (m_journal.isOpen()) {
            try {
                journalRecordedPoint(m_journal, m_recorder, m_clock.now());
            } catch (const Exception& error) {
                std::fprintf(stderr, "laserpower record: the journal stopped: %s\n", error.what());
            }
        }
        if (m_streamsRows) {
            writeCsvLine(csvRow(QDateTime::fromMSecsSinceEpoch(points.clockTimesMs().back()),
                                points.timesSec().back(), points.values().back()));
            // The reader of the points has gone: the run ends, its journal kept.
            if (m_out.failed()) {
                QCoreApplication::exit();
            }
        }
        showProgress();
    }

    void runEnded() override { QCoreApplication::exit(); }

    void pointsLeftChanged() override {}

    void showProgress() {
        if (!m_progress || !m_started) {
            return;
        }
        const RunBuffer& points = m_recorder.points();
        const TimeLeft left = timeLeft(m_recorder.pointsLeft(), m_options.intervalSec);
        const std::string last =
            points.count() > 0
                ? powerFigureText(points.values().back(), m_meter.meter().unit()).toStdString()
                : "-";
        std::fprintf(stderr, "\rpoints %lld/%d, %lld %s left, last %s, meter %s\033[K",
                     static_cast<long long>(points.count()), m_options.totalPoints,
                     static_cast<long long>(left.amount), timeUnitSymbol(left.unitLabel),
                     last.c_str(), linkText(m_meter.meter().linkState()));
        std::fflush(stderr);
    }

    void clearProgress() {
        if (m_progress && m_started) {
            std::fputs("\r\033[K", stderr);
        }
    }

    // The run's figures for people, as the statistics window shows them; the CSV keeps every
    // digit.
    void printStatistics() {
        for (const RunFigure& figure :
             runFigures(m_recorder.statistics(), m_recorder.missedPoints())) {
            std::fprintf(stderr, "%s: %s\n", figure.key.c_str(),
                         figureForPeople(figure, m_meter.meter().unit()).c_str());
        }
    }

    const CliOptions& m_options;
    Clock& m_clock;
    CliMeter& m_meter;
    RunRecorder m_recorder;
    RunJournal m_journal;
    bool m_streamsRows;
    LineOutput m_out;
    bool m_progress;
    bool m_started = false;
    std::string m_unit;
};

} // namespace

int runRecord(const CliOptions& options) {
    SteadyClock clock;
    CliMeter meter(clock, choosePort(options.port), "record");
    meter.tellLinkChanges();
    const PreparedOutput prepared =
        options.output ? prepareOutput(*options.output, options.force) : PreparedOutput{};
    const int outputFd = options.output ? prepared.fd : STDOUT_FILENO;
    // A file made for this run goes again when no run could start.
    const auto dropOutput = [&] {
        if (outputFd > STDERR_FILENO) {
            ::close(outputFd);
            if (prepared.created) {
                ::unlink(options.output->c_str());
            }
        }
    };
    Recording recording(options, clock, meter, outputFd);
    int result = kExitDone;
    AnswerDeadline deadline(result);
    meter.onReading = [&](double power, std::int64_t clockMs) {
        deadline.stop();
        try {
            recording.takeReading(power, clockMs);
        } catch (const CliExit& exit) {
            std::fprintf(stderr, "laserpower record: %s\n", exit.what());
            result = exit.code();
            QCoreApplication::exit();
        }
    };
    meter.afterTick = [&] {
        recording.followSchedule();
        if (recording.started() && !options.output && !recording.outputFailed()) {
            // A reader of standard output that has gone ends the run as a failed write does.
            if (LineOutput(STDOUT_FILENO).readerGone()) {
                QCoreApplication::exit();
            }
        }
    };
    try {
        meter.open();
    } catch (const CliExit&) {
        dropOutput();
        throw;
    }
    // The run needs the meter at its start, as the window's Start does.
    deadline.start();
    QCoreApplication::exec();
    const int finished = recording.finish();
    meter.close();
    if (result == kExitNoAnswer) {
        std::fprintf(stderr,
                     "laserpower record: the meter on %s did not answer within %d s; no run was "
                     "started.\n",
                     meter.portName().c_str(), kAnswerTimeMs / 1000);
        dropOutput();
        return result;
    }
    if (outputFd > STDERR_FILENO) {
        ::close(outputFd);
    }
    return result != kExitDone ? result : finished;
}
