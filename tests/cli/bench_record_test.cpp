// SPDX-License-Identifier: MIT
// laserpower record on a bench of several meters: one run on one clock with a column per meter
// and the ratio, read back by analyse column by column, and a run that waits for every meter.
#include "cli_program.h"
#include "meter_simulator.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace bench_record_test {
namespace {

// 200 mW and 0.1 W: the ratio of the second over the first is 50 %.
SimOptions wattMeter() {
    SimOptions options = SimOptions::deterministic(SimUnit::Watt);
    options.laserPower = 0.1;
    return options;
}

std::optional<double> cellNumber(const QByteArray& cell) {
    bool ok = false;
    const double value = cell.toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

class CliBenchRecord : public ::testing::Test {
protected:
    void SetUp() override {
        milliwatts.linkAs(program.portsDir().toStdString(), 1);
        watts.linkAs(program.portsDir().toStdString(), 3);
    }

    // The rows under the column row, each split into its cells; the header lines before it.
    struct Table {
        QList<QByteArray> header;
        QByteArray columns;
        QList<QList<QByteArray>> rows;
    };

    static Table tableOf(const QByteArray& csv) {
        Table table;
        for (QByteArray line : csv.split('\n')) {
            line = line.trimmed();
            if (line.isEmpty()) {
                continue;
            }
            if (line.startsWith('#')) {
                table.header << line;
            } else if (table.columns.isEmpty()) {
                table.columns = line;
            } else {
                table.rows << line.split(',');
            }
        }
        return table;
    }

    // Every row has a cell per column, the first meter's in every row (it sets the rows at
    // interval 0), each cell the meter's reading or empty, and the ratio's cell the two meters'
    // ratio in percent wherever both have one.
    void expectBenchRows(const Table& table, int rows) {
        EXPECT_EQ(table.columns, "time,elapsed_s,power_COM1_mW,power_COM3_W,ratio_COM3_COM1_pct");
        ASSERT_EQ(table.rows.size(), rows);
        int ratios = 0;
        for (const QList<QByteArray>& row : table.rows) {
            ASSERT_EQ(row.size(), 5) << row.join(',').toStdString();
            EXPECT_EQ(cellNumber(row[2]), milliwatts.reading()) << row.join(',').toStdString();
            const std::optional<double> watt = cellNumber(row[3]);
            if (watt) {
                EXPECT_EQ(*watt, watts.reading());
                ++ratios;
                const std::optional<double> percent = cellNumber(row[4]);
                ASSERT_TRUE(percent) << row.join(',').toStdString();
                EXPECT_NEAR(*percent, watts.reading() / (milliwatts.reading() / 1000.0) * 100.0,
                            1e-9);
            } else {
                EXPECT_TRUE(row[3].isEmpty() && row[4].isEmpty()) << row.join(',').toStdString();
            }
        }
        // The second meter reads at the same pace: most rows hold both.
        EXPECT_GE(ratios, rows / 2);
    }

    CliProgram program;
    MeterSimulator milliwatts{SimOptions::deterministic()};
    MeterSimulator watts{wattMeter()};
};

// The figures of a channel as analyse's text gives them: "mean" -> "50 %".
std::map<QByteArray, QByteArray> analysedFigures(const QByteArray& text, const QByteArray& column) {
    std::map<QByteArray, QByteArray> figures;
    bool inColumn = false;
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype colon = line.indexOf(": ");
        if (line.startsWith("column: ")) {
            inColumn = line.mid(8) == column;
        } else if (inColumn && colon > 0) {
            figures[line.left(colon)] = line.mid(colon + 2);
        }
    }
    return figures;
}

TEST_F(CliBenchRecord, RecordsAColumnPerMeterAndTheRatioThatAnalyseReadsBackColumnByColumn) {
    // The gain and zero offset each meter gives are read before the run, for the header.
    watts.scriptReply("?cala%", "cala=1.0200");
    watts.scriptReply("?calb%", "calb=0.0030");
    const QString path = program.file(QStringLiteral("bench.csv"));
    const CliResult result = program.run(
        {QStringLiteral("record"), QStringLiteral("--port"), QStringLiteral("COM1"),
         QStringLiteral("--port"), QStringLiteral("COM3"), QStringLiteral("--ratio"),
         QStringLiteral("COM3/COM1"), QStringLiteral("--interval"), QStringLiteral("0"),
         QStringLiteral("--points"), QStringLiteral("6"), QStringLiteral("--output"), path});
    ASSERT_EQ(result.exitCode, 0) << text(result.err);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Table table = tableOf(file.readAll());
    expectBenchRows(table, 6);
    for (const char* line :
         {"# power_COM1_mW.unit: mW", "# power_COM1_mW.gain: 1", "# power_COM1_mW.zero_offset: 0",
          "# power_COM3_W.unit: W", "# power_COM3_W.gain: 1.02",
          "# power_COM3_W.zero_offset: 0.003", "# ratio: COM3/COM1", "# points: 6",
          "# power_COM1_mW.points_missed: 0"}) {
        EXPECT_TRUE(table.header.contains(line)) << line;
    }
    // The figures at the end name their channel as the header does.
    EXPECT_TRUE(result.err.contains("power_COM3_W.mean: ")) << text(result.err);
    EXPECT_TRUE(result.err.contains("ratio_COM3_COM1_pct.mean: ")) << text(result.err);

    // Said for people as analyse says them, the ratio's in percent.
    const CliResult analysedText = program.run({QStringLiteral("analyse"), path});
    ASSERT_EQ(analysedText.exitCode, 0) << text(analysedText.err);
    for (const QByteArray column : {"power_COM3_W", "ratio_COM3_COM1_pct"}) {
        const std::map<QByteArray, QByteArray> figures = analysedFigures(analysedText.out, column);
        for (const char* key : {"mean", "min", "max", "std_dev", "rms_stability_pct"}) {
            ASSERT_TRUE(figures.contains(key)) << column.data() << " " << key;
            const QByteArray said = column + '.' + key + ": " + figures.at(key) + '\n';
            EXPECT_TRUE(result.err.contains(said)) << said.data() << text(result.err);
        }
    }
    const double percent = watts.reading() / (milliwatts.reading() / 1000.0) * 100.0;
    EXPECT_TRUE(result.err.contains(
        "ratio_COM3_COM1_pct.mean: " + QByteArray::number(percent, 'g', 4) + " %\n"))
        << text(result.err);

    const CliResult analysed = program.run(
        {QStringLiteral("analyse"), path, QStringLiteral("--format"), QStringLiteral("jsonl")});
    ASSERT_EQ(analysed.exitCode, 0) << text(analysed.err);
    std::set<QString> columns;
    for (const QByteArray& line : outputLines(analysed.out)) {
        columns.insert(QJsonDocument::fromJson(line).object()[QStringLiteral("column")].toString());
    }
    EXPECT_EQ(columns,
              (std::set<QString>{QStringLiteral("power_COM1_mW"), QStringLiteral("power_COM3_W"),
                                 QStringLiteral("ratio_COM3_COM1_pct")}))
        << text(analysed.out);
}

TEST_F(CliBenchRecord, StreamsTheSameRowsToStandardOutput) {
    const CliResult result =
        program.run({QStringLiteral("record"), QStringLiteral("--port"), QStringLiteral("COM1"),
                     QStringLiteral("--port"), QStringLiteral("COM3"), QStringLiteral("--ratio"),
                     QStringLiteral("COM3/COM1"), QStringLiteral("--interval"), QStringLiteral("0"),
                     QStringLiteral("--points"), QStringLiteral("4")});
    ASSERT_EQ(result.exitCode, 0) << text(result.err);
    EXPECT_FALSE(result.out.contains("nan")) << text(result.out);
    expectBenchRows(tableOf(result.out), 4);
}

TEST_F(CliBenchRecord, StartsNoRunWhileAMeterHasNotAnsweredAndNamesIt) {
    MeterSimulator silent;
    silent.setFault(SimFault::Silent);
    silent.linkAs(program.portsDir().toStdString(), 4);
    const QString path = program.file(QStringLiteral("never.csv"));
    const CliResult result =
        program.run({QStringLiteral("record"), QStringLiteral("--port"), QStringLiteral("COM1"),
                     QStringLiteral("--port"), QStringLiteral("COM4"), QStringLiteral("--interval"),
                     QStringLiteral("0"), QStringLiteral("--points"), QStringLiteral("3"),
                     QStringLiteral("--output"), path});
    EXPECT_EQ(result.exitCode, 1) << text(result.err);
    EXPECT_TRUE(result.err.contains("the meter on COM4 did not answer within 5 s; no run was "
                                    "started"))
        << text(result.err);
    EXPECT_FALSE(QFile::exists(path)) << "a file made for a run that never started goes again";
}

} // namespace
} // namespace bench_record_test
