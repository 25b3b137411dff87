// SPDX-License-Identifier: MIT
// laserpower analyse: a saved run's figures and Allan deviation from a run recorded against the
// simulated meter and from small files with known answers, in its three formats, and the files
// it refuses.
#include "cli_analysis_lines.h"
#include "cli_program.h"
#include "meter_simulator.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>
#include <cstring>
#include <map>

namespace analyse_test {
namespace {

// Five points a second apart whose figures are worked out by hand: mean 10.8, standard deviation
// √0.7, and an Allan deviation of √0.5 mW at τ = 1 s (four differences of ±1) and at τ = 2 s (two
// of ±1 between overlapping averages), relative to the mean.
constexpr const char* kKnownCsv = "# program: laserpower 1.0\r\n"
                                  "# unit: mW\r\n"
                                  "# interval_s: 1\r\n"
                                  "# started: 2026-12-15T16:54:03.412+01:00\r\n"
                                  "# ended: 2026-12-15T16:54:08.412+01:00\r\n"
                                  "# points: 5\r\n"
                                  "# points_missed: 0\r\n"
                                  "time,elapsed_s,power_mW\r\n"
                                  "2026-12-15T16:54:03.412+01:00,0.000,10\r\n"
                                  "2026-12-15T16:54:04.412+01:00,1.000,11\r\n"
                                  "2026-12-15T16:54:05.412+01:00,2.000,12\r\n"
                                  "2026-12-15T16:54:06.412+01:00,3.000,11\r\n"
                                  "2026-12-15T16:54:07.412+01:00,4.000,10\r\n";

// Puts a file where the program under test can be pointed at it and returns its path. The QFile is
// closed when it goes out of scope here, so the content is on disk before a caller starts the
// program. Without QIODevice::Text the \r\n endings are written as given.
QString written(const CliProgram& program, const QString& name, const QByteArray& content) {
    const QString path = program.file(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

// The "# key: value" lines of a CSV, by key.
QMap<QByteArray, QByteArray> headerOf(const QByteArray& csv) {
    QMap<QByteArray, QByteArray> header;
    for (const QByteArray& line : csv.split('\n')) {
        if (line.startsWith("# ")) {
            const qsizetype colon = line.indexOf(": ");
            // For "# unit: mW" the colon is at 6, so the key is the four characters from 2 and the
            // value starts at 8. The search is for a colon with a space after it, which leaves the
            // colons inside a clock time alone. Trimming drops the \r that splitting at \n leaves
            // behind, and a repeated key keeps its last value.
            header.insert(line.mid(2, colon - 2), line.mid(colon + 2).trimmed());
        }
    }
    return header;
}

// Checks each line as it parses it, so calling this is itself a test that the output is valid JSON
// lines. The expectations do not stop the test: a line that fails still adds an empty object,
// which keeps the objects in step with the lines.
std::vector<QJsonObject> jsonObjects(const QByteArray& out) {
    std::vector<QJsonObject> objects;
    for (const QByteArray& line : outputLines(out)) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        EXPECT_TRUE(document.isObject()) << line.toStdString();
        objects.push_back(document.object());
    }
    return objects;
}

// Goes the whole way round: the program records eight points from the simulated meter, then
// analyses its own file. The header the recorder wrote serves as the expected result, so the two
// subcommands are held to the same figures without the test knowing the readings.
TEST(CliAnalyse, GivesTheFiguresOfARecordedRunAsItsCsvHeaderHasThem) {
    CliProgram program;
    MeterSimulator meter;
    // The meter has to be linked before record runs. No --port is given below, so record must find
    // this one by itself.
    meter.linkAs(program.portsDir().toStdString(), 1);
    const QString saved = program.file(QStringLiteral("run.csv"));
    // At interval 0 every reading is a point, so τ0 is the readings' mean spacing.
    const CliResult recorded =
        program.run({QStringLiteral("record"), QStringLiteral("--interval=0"),
                     QStringLiteral("--points=8"), QStringLiteral("--output"), saved});
    // Stops here on failure, since the rest reads the file this run should have saved.
    ASSERT_EQ(recorded.exitCode, 0) << text(recorded.err);
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QMap<QByteArray, QByteArray> header = headerOf(file.readAll());

    const CliResult result =
        program.run({QStringLiteral("analyse"), saved, QStringLiteral("--format=jsonl")});
    ASSERT_EQ(result.exitCode, 0) << text(result.err);
    EXPECT_TRUE(result.err.isEmpty()) << text(result.err);
    const std::vector<QJsonObject> objects = jsonObjects(result.out);
    // The first object holds the figures and the others one averaging time each. This guards
    // front() below; the exact number is checked at the end.
    ASSERT_GE(objects.size(), 3U) << text(result.out);
    const QJsonObject& figures = objects.front();
    EXPECT_EQ(figures[QStringLiteral("file")].toString(), saved);
    EXPECT_EQ(figures[QStringLiteral("unit")].toString(), QStringLiteral("mW"));
    EXPECT_EQ(figures[QStringLiteral("interval_s")].toDouble(), 0.0);
    // Compared as text, so the form of the time and its UTC offset must agree with the header, not
    // just the instant.
    EXPECT_EQ(figures[QStringLiteral("started")].toString().toUtf8(), header["started"]);
    EXPECT_EQ(figures[QStringLiteral("ended")].toString().toUtf8(), header["ended"]);
    // The recorder's figures to the last digit, the drift too: it rests on the times as the
    // rows have them, to the millisecond.
    for (const char* key : {"points", "points_missed", "mean", "min", "max", "std_dev",
                            "rms_stability_pct", "peak_to_peak_pct", "drift_pct_per_h"}) {
        // Exact equality on doubles is meant: both outputs have to carry enough digits to read
        // back as the same number, and a figure rounded in one of them would fail.
        EXPECT_EQ(figures[QString::fromLatin1(key)].toDouble(), header[key].toDouble()) << key;
    }
    EXPECT_EQ(figures[QStringLiteral("tau0_from")].toString(),
              QStringLiteral("mean spacing of the readings"));
    const double tau0 = figures[QStringLiteral("tau0_s")].toDouble();
    // The spacing depends on how quickly readings arrive during the run, so it is bounded rather
    // than fixed. The rows below are checked against the value found here.
    EXPECT_GT(tau0, 0.2);
    EXPECT_LT(tau0, 1.0);

    // One object for each averaging time, doubling from τ0 while two differences remain.
    for (std::size_t i = 1; i < objects.size(); ++i) {
        const QJsonObject& row = objects[i];
        // Object 0 is the figures, so row i averages over 2^(i − 1) points: 1 for the first row, 2
        // for the second.
        const double m = std::pow(2.0, static_cast<double>(i - 1));
        // QJsonObject gives its keys sorted, so the expected list is alphabetical whatever order
        // the line has them in.
        EXPECT_EQ(row.keys(), (QStringList{QStringLiteral("adev"), QStringLiteral("adev_pct"),
                                           QStringLiteral("pairs"), QStringLiteral("tau_s")}));
        EXPECT_NEAR(row[QStringLiteral("tau_s")].toDouble(), m * tau0, 1e-9);
        // Overlapping averages of m points leave N − 2m + 1 differences: for eight points 7 at m =
        // 1, 5 at m = 2 and 1 at m = 4, which is too few for a row.
        EXPECT_EQ(row[QStringLiteral("pairs")].toInt(), 8 - 2 * static_cast<int>(m) + 1);
        // The deviation in the meter's unit, and in percent of the mean.
        EXPECT_NEAR(row[QStringLiteral("adev_pct")].toDouble(),
                    row[QStringLiteral("adev")].toDouble() / header["mean"].toDouble() * 100.0,
                    1e-9);
    }
    EXPECT_EQ(objects.size(), 1U + 2U) << "τ0 and 2τ0: 4τ0 leaves one difference of eight points";
}

// Holds the CSV and the text output to figures that can be checked by hand. The CSV is compared at
// nearly full precision, the text by its exact lines, rounding, units and padding included.
TEST(CliAnalyse, GivesKnownFiguresInEachFormat) {
    CliProgram program;
    const QString path = written(program, QStringLiteral("known.csv"), kKnownCsv);
    const double adev = std::sqrt(0.5);

    CliResult result = program.run(
        {QStringLiteral("analyse"), path, QStringLiteral("--format"), QStringLiteral("csv")});
    ASSERT_EQ(result.exitCode, 0) << text(result.err);
    const QMap<QByteArray, QByteArray> header = headerOf(result.out);
    EXPECT_EQ(header["points"], "5");
    EXPECT_EQ(header["mean"], "10.8");
    EXPECT_EQ(header["min"], "10");
    EXPECT_EQ(header["max"], "12");
    EXPECT_DOUBLE_EQ(header["std_dev"].toDouble(), std::sqrt(0.7));
    // The range over the mean in percent: (12 − 10) / 10.8 × 100, which the text output further
    // down rounds to 18.52.
    EXPECT_DOUBLE_EQ(header["peak_to_peak_pct"].toDouble(), 200.0 / 10.8);
    EXPECT_EQ(header["tau0_s"], "1");
    // The file names an interval above 0, so τ0 is taken from it and not from the spacing of the
    // rows.
    EXPECT_EQ(header["tau0_from"], "interval");
    QList<QByteArray> rows;
    // Lines without a # are the table: its heading, then one row for each averaging time.
    for (const QByteArray& line : outputLines(result.out)) {
        if (!line.startsWith('#')) {
            rows << line;
        }
    }
    ASSERT_EQ(rows.size(), 3) << text(result.out);
    EXPECT_EQ(rows[0], "tau_s,adev,adev_pct,pairs");
    // Row index, τ and number of differences: 5 − 2 + 1 = 4 at 1 s and 5 − 4 + 1 = 2 at 2 s. At 2
    // s the averages are 10.5, 11.5, 11.5 and 10.5, and those two apart differ by +1 and −1, which
    // gives √0.5 again.
    for (const auto& [row, tau, pairs] : {std::tuple{1, "1", "4"}, std::tuple{2, "2", "2"}}) {
        const QList<QByteArray> fields = rows[row].split(',');
        ASSERT_EQ(fields.size(), 4) << rows[row].toStdString();
        EXPECT_EQ(fields[0], tau);
        EXPECT_NEAR(fields[1].toDouble(), adev, 1e-15) << "in mW";
        EXPECT_NEAR(fields[2].toDouble(), adev / 10.8 * 100.0, 1e-13);
        EXPECT_EQ(fields[3], pairs);
    }

    // For people: the statistics window's digits with their units, and the table.
    result = program.run({QStringLiteral("analyse"), path});
    ASSERT_EQ(result.exitCode, 0) << text(result.err);
    const QList<QByteArray> lines = outputLines(result.out);
    for (const char* expected :
         {"unit: mW", "interval_s: 1 s", "points: 5", "mean: 10.8 mW", "std_dev: 0.83666 mW",
          "peak_to_peak_pct: 18.52 %", "tau0_from: interval",
          "tau_s       adev        adev_pct    pairs", "1 s         0.7071 mW   6.547 %     4",
          "2 s         0.7071 mW   6.547 %     2"}) {
        // A whole line has to match, so the spaces that align the table's columns are part of what
        // is checked.
        EXPECT_TRUE(lines.contains(expected)) << expected << " in " << text(result.out);
    }
    // Takes each run of digits with an optional fraction. The loop below uses it to hold the text
    // output to at most six significant digits, so that no figure slips out at full double
    // precision.
    static const QRegularExpression kNumber(QStringLiteral("[0-9]+(\\.[0-9]+)?"));
    for (const QByteArray& line : lines) {
        // Clock times are not measured figures, so the limit on digits does not apply to them.
        if (line.startsWith("started: ") || line.startsWith("ended: ")) {
            continue;
        }
        for (const QRegularExpressionMatch& match : kNumber.globalMatch(QString::fromUtf8(line))) {
            QString digits = match.captured().remove(QLatin1Char('.'));
            // With the point and the leading zeros gone, the significant digits are left: 0.83666
            // becomes 083666 and then 83666, which counts as five.
            digits.remove(QRegularExpression(QStringLiteral("^0+")));
            EXPECT_LE(digits.size(), 6) << line.toStdString();
        }
    }
}

// The file holds elapsed seconds and power with no header at all. The powers are those of the
// known CSV, so the mean and the deviation must come out the same, while what the file cannot tell
// has to be shown as unknown.
TEST(CliAnalyse, ReadsADataFileWithNoClockTimesOrUnit) {
    CliProgram program;
    const QString path = written(program, QStringLiteral("run.txt"),
                                 "0    10.000000 \r\n1    11.000000 \r\n2    12.000000 \r\n"
                                 "3    11.000000 \r\n4    10.000000 \r\n");
    const CliResult result = program.run(
        {QStringLiteral("analyse"), QStringLiteral("--format"), QStringLiteral("jsonl"), path});
    ASSERT_EQ(result.exitCode, 0) << text(result.err);
    const std::vector<QJsonObject> objects = jsonObjects(result.out);
    ASSERT_EQ(objects.size(), 3U) << text(result.out);
    const QJsonObject& figures = objects.front();
    for (const char* unknown : {"unit", "started", "ended"}) {
        // A missing key would read as undefined, for which isNull() is false. The keys must
        // therefore be present with the value null.
        EXPECT_TRUE(figures[QString::fromLatin1(unknown)].isNull()) << unknown;
    }
    EXPECT_EQ(figures[QStringLiteral("points")].toInt(), 5);
    // The default of −1 tells a real 0 from a key that is missing or no number, which a plain
    // toInt() would also give as 0.
    EXPECT_EQ(figures[QStringLiteral("points_missed")].toInt(-1), 0) << "a point every second";
    EXPECT_DOUBLE_EQ(figures[QStringLiteral("mean")].toDouble(), 10.8);
    // No header states an interval here, so it has to come from the times in the first column.
    EXPECT_EQ(figures[QStringLiteral("interval_s")].toDouble(), 1.0);
    EXPECT_NEAR(objects[1][QStringLiteral("adev")].toDouble(), std::sqrt(0.5), 1e-15);

    const CliResult people = program.run({QStringLiteral("analyse"), path});
    // The line breaks on both sides tie the match to whole lines, here two in a row.
    EXPECT_TRUE(people.out.contains("\nstarted: n/a\nended: n/a\n")) << text(people.out);
    EXPECT_TRUE(people.out.contains("\nmean: 10.8\n")) << "no unit the file does not name";
}

TEST(CliAnalyse, PairsNoAveragesAcrossTheHoleAnOutageLeftInADataFile) {
    CliProgram program;
    // Points 30 to 32 of a run at 1 s are missing; the power stepped while the meter was away.
    QByteArray lines;
    // Seconds 0 to 29 at 10 and 33 to 62 at 20 give 60 lines with a gap of three. Each side is
    // flat, so a difference taken across the gap is the sole way to get a deviation other than 0.
    for (int second = 0; second < 63; ++second) {
        if (second < 30 || second > 32) {
            lines += QByteArray::number(second) +
                     (second < 30 ? "    10.000000 \r\n" : "    20.000000 \r\n");
        }
    }
    const QString path = written(program, QStringLiteral("outage.txt"), lines);
    const CliResult csv =
        program.run({QStringLiteral("analyse"), path, QStringLiteral("--format=csv")});
    ASSERT_EQ(csv.exitCode, 0) << text(csv.err);
    // The file holds no count of missed points, so the 3 is found from the jump in its times, 29
    // to 33.
    EXPECT_EQ(headerOf(csv.out)["points_missed"], "3");
    QList<QByteArray> rows;
    for (const QByteArray& line : outputLines(csv.out)) {
        if (!line.startsWith('#')) {
            rows << line;
        }
    }
    // Thirty points on each side: N − 2m + 1 differences each, none spanning the hole, and no
    // τ of 16 s, whose 32 points no stretch holds.
    EXPECT_EQ(rows, (QList<QByteArray>{"tau_s,adev,adev_pct,pairs", "1,0,0,58", "2,0,0,54",
                                       "4,0,0,46", "8,0,0,30"}));
    const CliResult people = program.run({QStringLiteral("analyse"), path});
    EXPECT_TRUE(people.out.contains("\npoints_missed: 3\n")) << text(people.out);
}

// Large whole numbers have to be written out digit by digit in the three formats. The outputs are
// searched as text, since a parser would read 1e+05 and 100000 as the same number and hide the
// difference.
TEST(CliAnalyse, WritesCountsAndWholeSecondsOutWholeHoweverLarge) {
    CliProgram program;
    // 100000 points a second apart: their shortest form would be 1e+05.
    QByteArray lines;
    for (int i = 0; i < 100000; ++i) {
        lines += QByteArray::number(i) + "    10.000000 \r\n";
    }
    const QString path = written(program, QStringLiteral("long.txt"), lines);
    const CliResult csv =
        program.run({QStringLiteral("analyse"), path, QStringLiteral("--format=csv")});
    ASSERT_EQ(csv.exitCode, 0) << text(csv.err);
    EXPECT_EQ(headerOf(csv.out)["points"], "100000");
    // At τ0 there are 100000 − 2 + 1 = 99999 differences, and the flat power makes both deviations
    // 0.
    EXPECT_TRUE(csv.out.contains("\n1,0,0,99999\n")) << "τ0 1 s";
    const CliResult jsonl =
        program.run({QStringLiteral("analyse"), path, QStringLiteral("--format=jsonl")});
    // Also pins that "file" comes first and that no space follows the colon, which parsing the
    // line would not show.
    EXPECT_TRUE(jsonl.out.startsWith("{\"file\":")) << text(jsonl.out);
    EXPECT_TRUE(jsonl.out.contains(",\"points\":100000,")) << text(jsonl.out);
    const CliResult people = program.run({QStringLiteral("analyse"), path});
    EXPECT_TRUE(people.out.contains("\npoints: 100000\n")) << text(people.out);
    // 32768 is the last doubling that fits: two averages of it need 65536 points, while the next
    // would need 131072. It is shown with its five digits, not in exponent form.
    EXPECT_TRUE(people.out.contains("\n32768 s ")) << text(people.out);
}

// A file's name is any bytes the system allows, and a figure may overflow: the JSON lines stay
// JSON.
TEST(CliAnalyse, WritesJsonLinesAReaderTakesWhateverTheFileIsNamedAndHowLargeItsFigures) {
    // Built by hand to bring the awkward values together: a name with the byte FF, which is never
    // valid in UTF-8, a text with no value, and an infinite drift, for which JSON has no number.
    // The table of averaging times is left empty, so a single line is expected.
    const RunAnalysis analysis{{},
                               PowerUnit::Milliwatt,
                               {{"file", FigureKind::Text, std::nullopt, "run\xFF.csv"},
                                {"started", FigureKind::Text, std::nullopt, std::nullopt},
                                {"points", FigureKind::Count, 5.0, std::nullopt},
                                {"drift_pct_per_h", FigureKind::Drift, HUGE_VAL, std::nullopt}},
                               {}};
    const std::vector<std::string> lines = analysisLines({analysis}, OutputFormat::Jsonl);
    ASSERT_EQ(lines.size(), 1U);
    // The bad byte becomes the replacement character U+FFFD, EF BF BD in UTF-8, while the missing
    // text and the infinite number both become null. Keys keep the order in which the figures were
    // given.
    EXPECT_EQ(lines.front(), "{\"file\":\"run\xEF\xBF\xBD.csv\",\"started\":null,\"points\":5,"
                             "\"drift_pct_per_h\":null}");
    // The objects are not needed; the call is made for the checks inside it, that the line parses
    // and is an object.
    jsonObjects(QByteArray::fromStdString(lines.front()));
}

// Makes a journal from the known CSV by taking out the lines a finished run has and cutting into
// its last row. The four whole rows must still be analysed and the exit code stay 0, with the loss
// told on the error stream.
TEST(CliAnalyse, LeavesOutAndTellsTheLastLineOfAJournalACrashCutShort) {
    CliProgram program;
    // A journal has no "points" line until its run is saved whole.
    QByteArray journal = kKnownCsv;
    journal.replace("# points: 5\r\n# points_missed: 0\r\n", "");
    journal.replace("# ended: 2026-12-15T16:54:08.412+01:00\r\n", "");
    // Cuts the power and the line end off the last row, which leaves a time and "4.000" with
    // nothing after them.
    journal.chop(QByteArrayLiteral(",10\r\n").size());
    const QString path = written(program, QStringLiteral("run-20261215-165403.csv"), journal);
    const CliResult result = program.run({QStringLiteral("analyse"), path});
    EXPECT_EQ(result.exitCode, 0) << text(result.err);
    // The notice goes to the error stream, so whoever reads the results from the standard output
    // gets them unmixed.
    EXPECT_TRUE(result.err.contains("its last line was cut short")) << text(result.err);
    const QList<QByteArray> lines = outputLines(result.out);
    EXPECT_TRUE(lines.contains("points: 4")) << text(result.out);
    // No count in a journal: the points due up to its last one that are not in it.
    EXPECT_TRUE(lines.contains("points_missed: 0")) << text(result.out);
    // The time is not worked out from the last row: without an "ended" line it is given as not
    // available.
    EXPECT_TRUE(lines.contains("ended: n/a")) << text(result.out);
}

// The known run's meter beside a second one in watts that gave nothing for row 1, and their ratio
// (with no number there either).
constexpr const char* kBenchCsv =
    "# program: laserpower 1.0\r\n"
    "# power_COM1_mW.port: COM1 /dev/ttyUSB0\r\n"
    "# power_COM1_mW.unit: mW\r\n"
    "# power_COM3_W.port: COM3 /dev/ttyUSB1\r\n"
    "# power_COM3_W.unit: W\r\n"
    "# ratio: COM3/COM1\r\n"
    "# interval_s: 1\r\n"
    "# started: 2026-12-15T16:54:03.412+01:00\r\n"
    "time,elapsed_s,power_COM1_mW,power_COM3_W,ratio_COM3_COM1_pct\r\n"
    "2026-12-15T16:54:03.412+01:00,0.000,10,0.005,50\r\n"
    "2026-12-15T16:54:04.412+01:00,1.000,11,,\r\n"
    "2026-12-15T16:54:05.412+01:00,2.000,12,0.006,50\r\n"
    "2026-12-15T16:54:06.412+01:00,3.000,11,0.0055,50\r\n"
    "2026-12-15T16:54:07.412+01:00,4.000,10,0.005,50\r\n";

// In the order of the file's header line, which is the order the tests expect the channels to be
// reported in.
const QStringList kBenchColumns{QStringLiteral("power_COM1_mW"), QStringLiteral("power_COM3_W"),
                                QStringLiteral("ratio_COM3_COM1_pct")};

// Each object has to name its column, the rows of averaging times too, since the lines of several
// channels follow one another in one stream.
TEST(CliAnalyse, NamesEachChannelOfARunOfSeveralInEveryJsonObject) {
    CliProgram program;
    const QString path = written(program, QStringLiteral("bench.csv"), kBenchCsv);
    const CliResult result =
        program.run({QStringLiteral("analyse"), path, QStringLiteral("--format=jsonl")});
    ASSERT_EQ(result.exitCode, 0) << text(result.err);
    QStringList columns;
    std::vector<QJsonObject> figures;
    for (const QJsonObject& object : jsonObjects(result.out)) {
        ASSERT_TRUE(object[QStringLiteral("column")].isString()) << text(result.out);
        columns << object[QStringLiteral("column")].toString();
        // The "file" key is found on a figures object and not on a row of an averaging time, so it
        // marks where a channel starts.
        if (object.contains(QStringLiteral("file"))) {
            figures.push_back(object);
        }
    }
    // The first meter's τ0 and 2τ0 as in the known run; four points with a hole give one τ.
    EXPECT_EQ(columns,
              (QStringList{kBenchColumns[0], kBenchColumns[0], kBenchColumns[0], kBenchColumns[1],
                           kBenchColumns[1], kBenchColumns[2], kBenchColumns[2]}));
    // The loop below uses the index for the table of three expected entries as well, so another
    // number of channels must stop the test here.
    ASSERT_EQ(figures.size(), 3U);
    const struct {
        const char* unit;
        int points;
        int missed;
        double mean;
    } expected[] = {{"mW", 5, 0, 10.8}, {"W", 4, 1, 0.005375}, {"%", 4, 1, 50.0}};
    // The second meter's four powers sum to 0.0215 W, a mean of 0.005375 W. Its empty cell counts
    // as one point missed, for the ratio as well, and must not enter the mean as 0.
    for (std::size_t i = 0; i < figures.size(); ++i) {
        SCOPED_TRACE(kBenchColumns[qsizetype(i)].toStdString());
        EXPECT_EQ(figures[i][QStringLiteral("unit")].toString(), expected[i].unit);
        EXPECT_EQ(figures[i][QStringLiteral("points")].toInt(), expected[i].points);
        EXPECT_EQ(figures[i][QStringLiteral("points_missed")].toInt(-1), expected[i].missed);
        EXPECT_DOUBLE_EQ(figures[i][QStringLiteral("mean")].toDouble(), expected[i].mean);
        EXPECT_EQ(figures[i][QStringLiteral("file")].toString(), path);
    }
}

// Runs the same file through text and CSV with one scan of the lines. The formats differ in their
// prefixes and table heading, so those are given in a table and the loop stays common to both.
TEST(CliAnalyse, HeadsEachChannelOfARunOfSeveralWithItsColumnInTextAndCsv) {
    CliProgram program;
    const QString path = written(program, QStringLiteral("bench.csv"), kBenchCsv);
    const struct {
        const char* format;
        const char* heading;
        const char* mean;
        const char* table;
    } formats[] = {
        {"text", "column: ", "mean: ", "tau_s       adev        adev_pct    pairs"},
        {"csv", "# column: ", "# mean: ", "tau_s,adev,adev_pct,pairs"},
    };
    for (const auto& format : formats) {
        SCOPED_TRACE(format.format);
        const CliResult result = program.run(
            {QStringLiteral("analyse"), path, QStringLiteral("--format"), format.format});
        ASSERT_EQ(result.exitCode, 0) << text(result.err);
        QStringList headings;
        QStringList means;
        // Each table's first deviation, a column of at least 12 characters.
        QStringList firstDeviations;
        int tables = 0;
        bool tableHead = false;
        for (const QByteArray& line : outputLines(result.out)) {
            const QString each = QString::fromUtf8(line);
            if (each.startsWith(QLatin1String(format.heading))) {
                headings << each.mid(qsizetype(std::strlen(format.heading)));
            } else if (each.startsWith(QLatin1String(format.mean))) {
                // Keeps what follows the prefix, so the text format's values still carry their
                // units and the CSV's are bare numbers.
                means << each.mid(qsizetype(std::strlen(format.mean)));
            } else if (tableHead) {
                // Reached for the line right after a table's heading, its first row. In the text
                // format τ fills the first 12 characters and the deviation the next 12. For CSV
                // the slice has no meaning and is not checked.
                firstDeviations << each.mid(12, 12).trimmed();
            }
            // Set after the tests above, so that they see whether the previous line was the
            // heading. Moved before them, the heading would be taken for a row.
            tableHead = line == format.table;
            tables += tableHead ? 1 : 0;
        }
        EXPECT_EQ(headings, kBenchColumns) << text(result.out);
        // Each channel's figures in its own unit, the ratio's in percent.
        EXPECT_EQ(means, format.format == std::string("text")
                             ? QStringList({"10.8 mW", "0.005375 W", "50 %"})
                             : QStringList({"10.8", "0.005375", "50"}))
            << text(result.out);
        EXPECT_EQ(tables, 3) << text(result.out);
        // Comparing with a std::string compares characters; two plain char pointers would be
        // compared by address.
        if (format.format == std::string("text")) {
            // The ratio's in percentage points, which its adev_pct, % of its mean, is not.
            EXPECT_EQ(firstDeviations, QStringList({"0.7071 mW", "0.0003536 W", "0 pp"}))
                << text(result.out);
        }
    }
}

// At interval 0 there is no grid of due times to reveal a gap, so the empty cell itself has to
// mark it. Dropping the cell would put the second and fourth rows side by side as neighbours.
TEST(CliAnalyse, TakesAnEmptyCellForAHoleInTheAllanDeviationAtInterval0) {
    CliProgram program;
    // The first meter's readings open the rows; the second gave nothing for the third.
    const QString path = written(program, QStringLiteral("holes.csv"),
                                 "# interval_s: 0\r\n"
                                 "time,elapsed_s,power_COM1_mW,power_COM2_mW\r\n"
                                 "n/a,0.000,10,20\r\n"
                                 "n/a,0.400,11,21\r\n"
                                 "n/a,0.800,12,\r\n"
                                 "n/a,1.200,11,21\r\n"
                                 "n/a,1.600,10,20\r\n"
                                 "n/a,2.000,11,21\r\n");
    const CliResult result =
        program.run({QStringLiteral("analyse"), path, QStringLiteral("--format=jsonl")});
    ASSERT_EQ(result.exitCode, 0) << text(result.err);
    std::map<QString, int> pairsAtTau0;
    for (const QJsonObject& object : jsonObjects(result.out)) {
        const QString column = object[QStringLiteral("column")].toString();
        // A channel's averaging times come in rising order, so the first row seen for a column is
        // the one at τ0. Later rows must not replace it.
        if (object.contains(QStringLiteral("pairs")) && !pairsAtTau0.contains(column)) {
            pairsAtTau0[column] = object[QStringLiteral("pairs")].toInt();
        }
    }
    // Five differences of six points; the two that would use the hole are left out.
    EXPECT_EQ(pairsAtTau0[QStringLiteral("power_COM1_mW")], 5) << text(result.out);
    // The differences between rows 1 and 2, 4 and 5, and 5 and 6 remain. Those between 2 and 3 and
    // between 3 and 4 need the empty cell.
    EXPECT_EQ(pairsAtTau0[QStringLiteral("power_COM2_mW")], 3) << text(result.out);
}

// A file that cannot be read as a run gives exit code 2, a message naming the file and, where one
// line is to blame, its number, and nothing on the standard output.
TEST(CliAnalyse, RefusesAFileThatIsNoRunNamingItsLine) {
    CliProgram program;
    QByteArray damaged = kKnownCsv;
    damaged.replace("3.000,11", "3.000,eleven");
    struct Case {
        QString path;
        QByteArray message;
    };
    // The missing file has a path made for it but is never written. What follows "cannot be read:
    // " is left out of the comparison, as the wording of that reason is not what this test is
    // about.
    const std::vector<Case> cases{
        {written(program, QStringLiteral("damaged.csv"), damaged), "damaged.csv: line 12: "},
        {written(program, QStringLiteral("damaged.txt"), "0    10.0 \r\nx    11.0 \r\n"),
         "damaged.txt: line 2: "},
        {written(program, QStringLiteral("empty.csv"), ""), "empty.csv: the file is empty"},
        {program.file(QStringLiteral("missing.csv")), "missing.csv: cannot be read: "},
    };
    for (const Case& each : cases) {
        const CliResult result = program.run({QStringLiteral("analyse"), each.path});
        EXPECT_EQ(result.exitCode, 2) << each.path.toStdString();
        EXPECT_TRUE(result.err.startsWith("laserpower analyse: ")) << text(result.err);
        EXPECT_TRUE(result.err.contains(each.message)) << text(result.err);
        EXPECT_TRUE(result.out.isEmpty()) << text(result.out);
    }
}

} // namespace
} // namespace analyse_test
