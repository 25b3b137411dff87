// SPDX-License-Identifier: MIT
// record: a run of one meter or several by the window's rules through RunRecorder, journaled as
// the window journals its runs, its points written as CSV as they come (a CSV file written whole
// again at the end, with the run's figures in its header) or as the window's data file at the end.
#include "cli_bench.h"
#include "cli_commands.h"
#include "cli_figures.h"
#include "cli_meter.h"
#include "cli_output.h"
#include "csv_columns.h"
#include "csv_file.h"
#include "csv_row.h"
#include "data_file.h"
#include "exceptions.h"
#include "file_name.h"
#include "iso_time.h"
#include "run_channels.h"
#include "run_csv_header.h"
#include "run_journaling.h"
#include "run_recorder.h"
#include "statistics_texts.h"
#include "time_left.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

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
    if (namesDataFile(name) || exists) {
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
    Recording(const CliOptions& options, Clock& clock, CliBench& bench, int rowsFd)
        : m_options(options), m_clock(clock), m_bench(bench), m_recorder(clock, *this),
          m_streamsRows(rowsFd >= 0), m_out(rowsFd), m_progress(::isatty(STDERR_FILENO) == 1),
          m_heard(bench.size(), false), m_parametersRead(bench.size(), false),
          m_waitingReadings(bench.size()) {}

    // The meter's gain and zero offset are read for the header, or were refused (another
    // program's procedure under way) and the run goes without them.
    void parametersRead(std::size_t meter) {
        m_parametersRead[meter] = true;
        startWhenReady();
    }

    // The run starts once every meter has given an accepted reading and its parameters are read,
    // so that each one's unit is known and each is answering: with one meter, at its first
    // reading after them, the run's first point.
    void takeReading(std::size_t meter, double power, std::int64_t clockMs) {
        if (!m_started) {
            m_heard[meter] = true;
            m_waitingReadings[meter] = WaitingReading{power, clockMs};
        }
        startWhenReady();
        if (m_recorder.state() == RunState::Running) {
            m_recorder.takeReading(meter, power, clockMs);
        }
    }

    void followSchedule() {
        if (m_started && m_recorder.state() != RunState::Stopped) {
            for (std::size_t meter = 0; meter < m_bench.size(); ++meter) {
                m_recorder.setMeterAnswering(meter, m_bench.meter(meter).meter().linkState() ==
                                                        MeterLinkState::Answering);
            }
            m_recorder.followSchedule();
        }
        showProgress();
    }

    bool started() const { return m_started; }
    bool outputFailed() const { return m_out.failed(); }
    int outputError() const { return m_out.error(); }
    // The meters that have not answered yet, while the run waits for them: "COM3, COM4".
    std::string silentPorts() const {
        std::string ports;
        for (std::size_t meter = 0; meter < m_heard.size(); ++meter) {
            if (!m_heard[meter] || !m_parametersRead[meter]) {
                ports += (ports.empty() ? "" : ", ") + m_bench.meter(meter).portName();
            }
        }
        return ports;
    }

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
            try {
                writeOutput(QString::fromStdString(*m_options.output));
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
    void startWhenReady() {
        if (!m_started && std::ranges::find(m_heard, false) == m_heard.end() &&
            std::ranges::find(m_parametersRead, false) == m_parametersRead.end()) {
            start();
        }
    }

    void start() {
        m_started = true;
        m_runBench.ratio = m_options.ratio;
        RunChannels channels{{}, m_options.ratio};
        for (std::size_t meter = 0; meter < m_bench.size(); ++meter) {
            const Meter& each = m_bench.meter(meter).meter();
            m_runBench.meters.push_back(runMeter(each));
            channels.meters.push_back({each.portName(), each.unit()});
        }
        const RunPlan plan{m_options.intervalSec, m_options.totalPoints, std::move(channels)};
        std::optional<RunBuffer> buffer = RunRecorder::bufferFor(plan);
        if (!buffer) {
            throw CliExit(kExitNotDone, "not enough memory to record a run of " +
                                            std::to_string(plan.totalPoints) + " points.");
        }
        if (!m_recorder.start(plan, std::move(*buffer))) {
            throw CliExit(kExitNotDone, "these meters cannot be recorded as one run.");
        }
        // At interval 0 another meter may have read with the first meter's first reading and
        // come before it, while the run waited: the run has it for that row.
        for (std::size_t meter = 1; meter < m_waitingReadings.size() && plan.intervalSec == 0;
             ++meter) {
            if (const std::optional<WaitingReading>& waiting = m_waitingReadings[meter]) {
                m_recorder.takeReading(meter, waiting->power, waiting->clockMs);
            }
        }
        m_columns = runColumnNames(m_runBench);
        try {
            startRunJournal(m_journal, m_clock, m_recorder, m_runBench);
        } catch (const Exception& error) {
            std::fprintf(stderr, "laserpower record: the run is not journaled: %s\n", error.what());
        }
        if (m_streamsRows) {
            for (const CsvHeaderLine& line : runStartHeader(m_recorder, m_runBench)) {
                writeCsvLine(csvHeaderText(line));
            }
            writeCsvLine(csvColumnRow(m_columns));
        }
    }

    void writeOutput(const QString& path) const {
        const RunBuffer& points = m_recorder.points();
        if (namesDataFile(path)) {
            writeDataFile(path, points.values(), points.timesSec(), m_options.intervalSec);
            return;
        }
        std::vector<CsvChannel> channels;
        for (std::size_t channel = 0; channel < m_columns.size(); ++channel) {
            channels.push_back({m_columns[channel], points.values(channel)});
        }
        writeCsvFile(path, runCsvHeader(m_recorder, m_runBench), channels, points.timesSec(),
                     points.clockTimesMs());
    }

    // A CSV line with the CSV's CR LF end.
    void writeCsvLine(const std::string& line) { m_out.write(line + '\r'); }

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
            std::array<double, kMaxRunChannels> room{};
            char* end =
                putCsvRow(m_rowText.data(), m_times, points.clockTimesMs().back(),
                          points.timesSec().back(), points.rowCells(points.count() - 1, room));
            writeCsvLine(std::string(m_rowText.data(), end));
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
        std::string last;
        std::string meters;
        for (std::size_t meter = 0; meter < m_bench.size(); ++meter) {
            const Meter& each = m_bench.meter(meter).meter();
            const std::string power =
                points.count() > 0 && !std::isnan(points.values(meter).back())
                    ? powerFigureText(points.values(meter).back(), each.unit()).toStdString()
                    : "-";
            const std::string port = m_bench.several() ? each.portName() + " " : "";
            last += (meter == 0 ? "" : ", ") + port + power;
            meters += (meter == 0 ? "" : ", ") + port + linkText(each.linkState());
        }
        std::fprintf(stderr, "\rpoints %lld/%d, %lld %s left, last %s, meter %s\033[K",
                     static_cast<long long>(points.count()), m_options.totalPoints,
                     static_cast<long long>(left.amount), timeUnitSymbol(left.unit), last.c_str(),
                     meters.c_str());
        std::fflush(stderr);
    }

    void clearProgress() {
        if (m_progress && m_started) {
            std::fputs("\r\033[K", stderr);
        }
    }

    // The run's figures for people, as the statistics window shows them; the CSV keeps every
    // digit. With several channels, each figure is named as the CSV's header names it.
    void printStatistics() {
        for (std::size_t channel = 0; channel < m_columns.size(); ++channel) {
            const std::optional<PowerUnit> unit =
                channel < m_runBench.meters.size() ? std::optional(m_runBench.meters[channel].unit)
                                                   : std::nullopt;
            for (const RunFigure& figure : recordedChannelFigures(m_recorder, channel)) {
                std::fprintf(
                    stderr, "%s: %s\n",
                    channelHeaderKey(m_columns[channel], figure.key, m_columns.size()).c_str(),
                    figureForPeople(figure, unit).c_str());
            }
        }
    }

    const CliOptions& m_options;
    Clock& m_clock;
    CliBench& m_bench;
    RunRecorder m_recorder;
    RunJournal m_journal;
    bool m_streamsRows;
    LineOutput m_out;
    bool m_progress;
    bool m_started = false;
    // Which meters have given a reading and had their parameters read, while the run waits for
    // all of them.
    std::vector<bool> m_heard;
    std::vector<bool> m_parametersRead;
    // Each meter's newest reading while the run waited.
    struct WaitingReading {
        double power = 0.0;
        std::int64_t clockMs = 0;
    };
    std::vector<std::optional<WaitingReading>> m_waitingReadings;
    RunBench m_runBench;
    std::vector<std::string> m_columns;
    LocalIsoTimes m_times;
    std::array<char, csvRowRoom(kMaxRunChannels)> m_rowText{};
};

} // namespace

int runRecord(const CliOptions& options) {
    SteadyClock clock;
    CliBench bench(clock, options, "record");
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
    Recording recording(options, clock, bench, outputFd);
    int result = kExitDone;
    AnswerDeadline deadline(result);
    // What may start the run, and what ends the program when it cannot start.
    const auto towardsStart = [&](const std::function<void()>& step) {
        try {
            step();
        } catch (const CliExit& exit) {
            std::fprintf(stderr, "laserpower record: %s\n", exit.what());
            result = exit.code();
            QCoreApplication::exit();
        }
        if (recording.started()) {
            deadline.stop();
        }
    };
    bench.onReading = [&](std::size_t meter, const TimedPower& reading) {
        towardsStart([&] { recording.takeReading(meter, reading.power, reading.clockMs); });
    };
    for (std::size_t meter = 0; meter < bench.size(); ++meter) {
        CliMeter& each = bench.meter(meter);
        each.onProcedureEnded = [&, meter](MeterProcedure procedure) {
            if (procedure == MeterProcedure::PanelRefresh) {
                towardsStart([&] { recording.parametersRead(meter); });
            }
        };
        each.onFailure = [&each](const std::string& message) {
            std::fprintf(stderr,
                         "laserpower record: %s: its gain and zero offset are not read: %s\n",
                         each.portName().c_str(), message.c_str());
        };
        each.tellLinkChanges();
        each.afterTick = [&] {
            recording.followSchedule();
            if (recording.started() && !options.output && !recording.outputFailed()) {
                // A reader of standard output that has gone ends the run as a failed write does.
                if (LineOutput(STDOUT_FILENO).readerGone()) {
                    QCoreApplication::exit();
                }
            }
        };
    }
    try {
        bench.open();
    } catch (const CliExit&) {
        dropOutput();
        throw;
    }
    // The run needs its meters at its start, as the window's Start does.
    deadline.start();
    // Each meter's gain and zero offset, read once before the run for its header.
    for (std::size_t meter = 0; meter < bench.size(); ++meter) {
        bench.meter(meter).meter().refreshPanel();
    }
    QCoreApplication::exec();
    const int finished = recording.finish();
    bench.close();
    if (result == kExitNoAnswer) {
        const std::string silent = recording.silentPorts();
        std::fprintf(stderr,
                     "laserpower record: the meter on %s did not answer within %d s; no run was "
                     "started.\n",
                     silent.c_str(), kAnswerTimeMs / 1000);
        dropOutput();
        return result;
    }
    if (outputFd > STDERR_FILENO) {
        ::close(outputFd);
    }
    return result != kExitDone ? result : finished;
}
