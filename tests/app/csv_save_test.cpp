// SPDX-License-Identifier: MIT
// File > Save > Data as "CSV with times": chosen by the filter or by the typed extension, a file
// that tells its program, port, unit, times and figures, and rows whose clock times show a pause
// and an outage; read back and checked against the points themselves.
#include "run_form.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <map>

namespace csv_save_test {
namespace {

using namespace std::chrono_literals;

// A saved file taken apart: the "# name: value" lines by name, the first other line as the column
// titles, and the remaining lines as rows in file order.
struct SavedCsv {
    std::map<QString, QString> header;
    QString columns;
    QStringList rows;
};

// The form type is a parameter so that the same run and save work for the milliwatt and the watt
// window. As the base depends on it, inherited members must be reached through this->.
template <class Form> class CsvSave : public Form {
protected:
    // A run at interval 1 s: readings of 10, 12, 11, a pause of 30 s, then the meter silent long
    // enough to be lost and to miss points, then 13 once it answers again; stopped there.
    void recordARunWithAPauseAndAnOutage() {
        RunForm::type(this->form->Edit2, "1");
        RunForm::type(this->form->Edit7, "100");
        this->form->Start1->Click();
        for (const double power : {10.0, 12.0, 11.0}) {
            this->readAfter(1s, power);
        }
        this->form->Pause1->Click();
        this->clock.advance(30s);
        this->form->Pause1->Click();
        this->meter.setFault(SimFault::Silent);
        // Twenty steps of 200 ms make 4 s of silence. At an interval of 1 s that covers several
        // due points, and the small steps let the form's timers act as time passes.
        for (int i = 0; i < 20; ++i) {
            this->clock.advance(200ms);
            this->tick();
        }
        // Without a real loss of the connection the checks on missed points would prove nothing,
        // so the test stops here.
        ASSERT_EQ(this->form->Edit3->text(), " No Connection ");
        this->meter.setFault(SimFault::None);
        // Waits until a power is displayed again, for at most 10 x 200 ms = 2 s. Only then can the
        // reading of 13 below be taken as a normal one.
        for (int i = 0; i < 10 && !this->form->Edit3->text().startsWith(" P="); ++i) {
            this->clock.advance(200ms);
            this->tick();
        }
        this->readAfter(1s, 13.0);
        this->form->Stop1->Click();
    }

    // Whatever name is chosen, the result is read from run.csv: "run" must gain the extension from
    // the filter, and "run.csv" must keep the one typed.
    SavedCsv saveAsCsv(const QString& chosenName, int filterIndex) {
        this->dialogs.saveAnswers.push_back(m_out.filePath(chosenName));
        this->dialogs.saveFilterIndex = filterIndex;
        this->form->Data1->Click();
        QFile file(m_out.filePath(QStringLiteral("run.csv")));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly))
            << this->dialogs.errors().join(" | ").toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        // The pattern finds a line feed whose preceding character is not a carriage return, so one
        // bare line end anywhere after the first character is enough to fail.
        EXPECT_FALSE(text.contains(QRegularExpression("[^\r]\n"))) << "CR LF line ends";
        SavedCsv saved;
        for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            if (line.startsWith(QStringLiteral("# "))) {
                // For "# gain: 1" the key is "gain" and the value "1". The value takes everything
                // after the first separator, so one that contains ": " itself stays whole.
                saved.header[line.mid(2).section(QStringLiteral(": "), 0, 0)] =
                    line.section(QStringLiteral(": "), 1);
            } else if (saved.columns.isEmpty()) {
                saved.columns = line;
            } else {
                saved.rows << line;
            }
        }
        return saved;
    }

    QTemporaryDir m_out;
};

using CsvSaveMilliwatts = CsvSave<RunForm>;
using CsvSaveWatts = CsvSave<WattRunForm>;

double number(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    EXPECT_TRUE(ok) << text.toStdString();
    return value;
}

TEST_F(CsvSaveMilliwatts, TellsTheRunAndEachPointsClockTime) {
    passStatus();
    form->Calibration1->Click(); // the panel reads the meter's gain and zero offset
    tick(4);
    recordARunWithAPauseAndAnOutage();
    const SavedCsv csv = saveAsCsv(QStringLiteral("run"), 2);

    EXPECT_EQ(csv.header.at("program"), "laserpower " LASERPOWER_VERSION);
    EXPECT_TRUE(csv.header.at("port").startsWith("COM1 /dev/pts/"))
        << csv.header.at("port").toStdString();
    EXPECT_EQ(csv.header.at("unit"), "mW");
    EXPECT_EQ(csv.header.at("gain"), "1");
    EXPECT_EQ(csv.header.at("zero_offset"), "0");
    EXPECT_EQ(csv.header.at("interval_s"), "1");
    EXPECT_GE(number(csv.header.at("points_missed")), 1) << "points due while the meter was lost";
    EXPECT_EQ(csv.columns, "time,elapsed_s,power_mW");
    const auto recordedValues = form->Recorder.points().values();
    ASSERT_EQ(csv.rows.size(), std::ssize(recordedValues));
    // Three points before the pause and at least one after it are needed, as the fourth row is
    // used by index below.
    ASSERT_GE(csv.rows.size(), 4);
    EXPECT_EQ(csv.header.at("points"), QString::number(csv.rows.size()));

    std::vector<double> values;
    std::vector<double> elapsed;
    std::vector<QDateTime> times;
    for (const QString& row : csv.rows) {
        const QStringList fields = row.split(QLatin1Char(','));
        ASSERT_EQ(fields.size(), 3) << row.toStdString();
        times.push_back(QDateTime::fromString(fields[0], Qt::ISODateWithMs));
        ASSERT_TRUE(times.back().isValid()) << row.toStdString();
        elapsed.push_back(number(fields[1]));
        values.push_back(number(fields[2]));
    }
    // Compared without tolerance: the text in the file must read back as the very same double,
    // digit for digit.
    EXPECT_EQ(values, std::vector<double>(recordedValues.begin(), recordedValues.end()));
    EXPECT_EQ(std::vector<double>(values.begin(), values.begin() + 3),
              std::vector<double>({10, 12, 11}));
    EXPECT_EQ(values.back(), 13);
    const std::size_t n = values.size();
    const auto recorded = form->Recorder.points().timesSec();
    // The elapsed column must likewise match the recorder's running time exactly, in which the
    // pause does not count.
    EXPECT_EQ(elapsed, std::vector<double>(recorded.begin(), recorded.end()));
    EXPECT_EQ(times.front(),
              FakeClock::kWallStart.addMSecs(form->Recorder.points().clockTimesMs().front() -
                                             FakeClock::kWallStart.toMSecsSinceEpoch()));
    for (std::size_t i = 1; i < times.size(); ++i) {
        EXPECT_GT(times[i], times[i - 1]) << "times rise";
    }
    // Row 2 is the last before the pause and row 3 the first after it. If the running time grew by
    // 1 s between them, the clock times must be at least 1000 + 30000 ms apart.
    EXPECT_GE(times[3].toMSecsSinceEpoch() - times[2].toMSecsSinceEpoch(),
              std::llround((elapsed[3] - elapsed[2]) * 1000) + 30'000)
        << "the pause shows in the clock times, not in the running time";
    EXPECT_EQ(QDateTime::fromString(csv.header.at("started"), Qt::ISODateWithMs),
              FakeClock::kWallStart);
    EXPECT_GE(QDateTime::fromString(csv.header.at("ended"), Qt::ISODateWithMs), times.back());

    // The figures against a direct computation from the values and times in the file.
    double mean = 0;
    for (const double v : values) {
        mean += v / static_cast<double>(n);
    }
    double squares = 0;
    for (const double v : values) {
        squares += (v - mean) * (v - mean);
    }
    // Dividing by n - 1 gives the sample deviation. For 10, 12, 11 and 13 alone the mean is 11.5
    // and the squares add up to 5, so it is the root of 5 / 3, about 1.291, or 11.2 % of the mean.
    const double deviation = std::sqrt(squares / static_cast<double>(n - 1));
    EXPECT_NEAR(number(csv.header.at("mean")), mean, 1e-12);
    EXPECT_EQ(number(csv.header.at("min")), *std::min_element(values.begin(), values.end()));
    EXPECT_EQ(number(csv.header.at("max")), *std::max_element(values.begin(), values.end()));
    EXPECT_NEAR(number(csv.header.at("std_dev")), deviation, 1e-12);
    EXPECT_NEAR(number(csv.header.at("rms_stability_pct")), 100 * deviation / mean, 1e-9);
    EXPECT_NEAR(number(csv.header.at("peak_to_peak_pct")),
                100 * (number(csv.header.at("max")) - number(csv.header.at("min"))) / mean, 1e-9);
    // The drift is the slope of the least-squares line through the points, tp / tt in power per
    // second, turned into percent of the mean per hour. A slope of 0.001 per second at a mean of
    // 12 is 100 x 0.001 x 3600 / 12 = 30 % per hour.
    double meanT = 0;
    for (const double t : elapsed) {
        meanT += t / static_cast<double>(n);
    }
    double tt = 0;
    double tp = 0;
    for (std::size_t i = 0; i < n; ++i) {
        tt += (elapsed[i] - meanT) * (elapsed[i] - meanT);
        tp += (elapsed[i] - meanT) * (values[i] - mean);
    }
    EXPECT_NEAR(number(csv.header.at("drift_pct_per_h")), 100 * tp / tt * 3600 / mean, 1e-6);
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(" | ").toStdString();
}

TEST_F(CsvSaveWatts, ATypedExtensionChoosesTheFormatWhateverTheFilter) {
    passStatus();
    type(form->Edit2, "0");
    form->Start1->Click();
    readAfter(400ms, 0.2008);
    readAfter(400ms, 0.25);
    // Filter 1 is not the CSV one, so only the typed .csv can lead to this format here.
    const SavedCsv csv = saveAsCsv(QStringLiteral("run.csv"), 1);
    EXPECT_EQ(csv.header.at("unit"), "W");
    EXPECT_EQ(csv.header.count("gain"), 0u) << "never read from the meter";
    EXPECT_EQ(csv.header.at("ended"), "n/a") << "the run goes on";
    EXPECT_EQ(csv.columns, "time,elapsed_s,power_W");
    ASSERT_EQ(csv.rows.size(), 2);
    // The first point starts the running time at 0.000 and the second follows 400 ms later. The
    // values appear as read, without padding zeros.
    EXPECT_TRUE(csv.rows[0].endsWith(",0.000,0.2008")) << csv.rows[0].toStdString();
    EXPECT_TRUE(csv.rows[1].endsWith(",0.400,0.25")) << csv.rows[1].toStdString();

    // Typed .txt with the CSV filter chosen writes the data file, as it always was.
    dialogs.saveAnswers.push_back(m_out.filePath(QStringLiteral("run.txt")));
    dialogs.saveFilterIndex = 2;
    form->Data1->Click();
    QFile data(m_out.filePath(QStringLiteral("run.txt")));
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    // The data file has its own layout: seconds with two decimals, four spaces, the value and a
    // space before the line end. Other programs may read it by position, so the exact bytes are
    // held.
    EXPECT_EQ(data.readAll(), "0.00    0.2008 \r\n0.40    0.25 \r\n");
}

} // namespace
} // namespace csv_save_test
