// SPDX-License-Identifier: MIT
// laserpower read and watch on a bench of several meters: each line naming its port in every
// format, the ratio of two meters in different units, and one meter silent, refused or unplugged
// while the others go on.
#include "cli_program.h"
#include "meter_simulator.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/file.h>
#include <unistd.h>

namespace bench_test {
namespace {

// A line of read or watch in any format, as a reader takes it apart: whose it is (a port, or the
// ratio's name), its number (none for n/a, an empty cell or null), its unit ("%" for the ratio),
// and the ratio's decibels.
struct Parsed {
    // Who the line belongs to, such as COM1 or COM3/COM1. The tests tell a meter's line from a
    // ratio's by this or by the unit "%".
    QString name;
    // Empty means the line was well formed but gave no number. A line that can't be taken apart
    // yields no Parsed at all, so the two cases stay distinct.
    std::optional<double> value;
    QString unit;
    // Stays empty for a meter's line and for every CSV line, as the CSV columns have no place for
    // decibels.
    std::optional<double> decibels;
};

// "200.8" gives 200.8, while "n/a" and an empty cell fail to convert and give none, so a missing
// number never turns into 0.
std::optional<double> numberOf(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// A JSON null, an absent key and a number written as a string all give none here. Callers that
// must tell null from absent check the key first.
std::optional<double> numberOf(const QJsonValue& value) {
    return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
}

// QDateTime::fromString gives an invalid date for text it can't read, so a column heading such as
// "time" is turned down too.
bool isTime(const QString& text) {
    return QDateTime::fromString(text, Qt::ISODateWithMs).isValid();
}

// "COM1 200.8 mW", "COM3/COM1 50.2 % -2.99 dB", after the time when `timed`.
std::optional<Parsed> fromText(const QString& line, bool timed) {
    QStringList fields = line.split(QLatin1Char(' '));
    if (timed) {
        // takeFirst removes the time as it checks it, so the field counts below are the same with
        // and without a time.
        if (fields.isEmpty() || !isTime(fields.takeFirst())) {
            return std::nullopt;
        }
    }
    // A meter's line: "COM1 200.8 mW" gives the name COM1, the value 200.8 and the unit mW.
    if (fields.size() == 3) {
        return Parsed{fields[0], numberOf(fields[1]), fields[2], std::nullopt};
    }
    // A ratio's line: "COM3/COM1 50.2 % -2.99 dB" splits into five fields. The fixed words at
    // places 2 and 4 must match, so five other words are not taken for a ratio.
    if (fields.size() == 5 && fields[2] == QLatin1String("%") && fields[4] == QLatin1String("dB")) {
        return Parsed{fields[0], numberOf(fields[1]), fields[2], numberOf(fields[3])};
    }
    return std::nullopt;
}

std::optional<Parsed> fromCsv(const QString& line) {
    const QStringList cells = line.split(QLatin1Char(','));
    // The cells are time, elapsed_s, port, power and unit. The elapsed time must be a number, but
    // an empty power cell is accepted and gives a value of none.
    if (cells.size() != 5 || !isTime(cells[0]) || !numberOf(cells[1])) {
        return std::nullopt;
    }
    return Parsed{cells[2], numberOf(cells[3]), cells[4], std::nullopt};
}

std::optional<Parsed> fromJson(const QByteArray& line) {
    QJsonParseError error{};
    // Input that doesn't parse leaves an empty object, so it is the error check below that turns
    // away a broken or half-read line.
    const QJsonObject object = QJsonDocument::fromJson(line, &error).object();
    if (error.error != QJsonParseError::NoError ||
        !isTime(object[QStringLiteral("time")].toString())) {
        return std::nullopt;
    }
    // numberOf gives none for null and for a missing key alike, so the keys are looked for first.
    // {"percent":null,"db":null} is a ratio without a number, while a ratio lacking either key is
    // a malformed line.
    if (object.contains(QStringLiteral("ratio"))) {
        // Present, as a number or null.
        if (!object.contains(QStringLiteral("percent")) || !object.contains(QStringLiteral("db"))) {
            return std::nullopt;
        }
        // The object carries no unit for a ratio, so "%" is filled in to make the result
        // comparable with that of the other formats.
        return Parsed{object[QStringLiteral("ratio")].toString(),
                      numberOf(object[QStringLiteral("percent")]), QStringLiteral("%"),
                      numberOf(object[QStringLiteral("db")])};
    }
    // The port is not checked here: an object without one gives an empty name, which the callers'
    // comparisons of names then turn down.
    return Parsed{object[QStringLiteral("port")].toString(),
                  numberOf(object[QStringLiteral("power")]),
                  object[QStringLiteral("unit")].toString(), std::nullopt};
}

// "laserpower,port=COM1,unit=mW power=200.8 <ns>", "laserpower,ratio=COM3/COM1 percent=..,db=..
// <ns>"
std::optional<Parsed> fromInflux(const QString& line) {
    // Three parts parted by spaces: the measurement with its tags, the fields, and the time in
    // nanoseconds, which must be a number.
    const QStringList parts = line.split(QLatin1Char(' '));
    if (parts.size() != 3 || !numberOf(parts[2])) {
        return std::nullopt;
    }
    const QStringList tags = parts[0].split(QLatin1Char(','));
    Parsed parsed;
    // The first entry is the measurement's name, not a tag, and is checked at the end.
    for (const QString& tag : tags.mid(1)) {
        const QString key = tag.section(QLatin1Char('='), 0, 0);
        // Taking everything after the first "=" keeps a value whole even if it holds another "=".
        const QString value = tag.section(QLatin1Char('='), 1);
        if (key == QLatin1String("port") || key == QLatin1String("ratio")) {
            parsed.name = value;
            // A ratio's line has no unit tag, so its unit is set to "%" here. A port's line keeps
            // what the unit tag gave, whichever of the two tags comes first.
            parsed.unit = key == QLatin1String("ratio") ? QStringLiteral("%") : parsed.unit;
        } else if (key == QLatin1String("unit")) {
            parsed.unit = value;
        }
    }
    // "percent=50,db=-3.01" gives the value 50 and -3.01 decibels; "power=200.8" gives only a
    // value. Any key other than db counts as the value, so one loop serves meters and ratios.
    for (const QString& field : parts[1].split(QLatin1Char(','))) {
        const QString key = field.section(QLatin1Char('='), 0, 0);
        const std::optional<double> value = numberOf(field.section(QLatin1Char('='), 1));
        if (key == QLatin1String("db")) {
            parsed.decibels = value;
        } else {
            parsed.value = value;
        }
    }
    // split gives at least one entry even for empty text, so front() has something to return. A
    // line naming neither a port nor a ratio is no reading.
    if (tags.front() != QLatin1String("laserpower") || parsed.name.isEmpty()) {
        return std::nullopt;
    }
    return parsed;
}

// `timed` matters only for text, where watch puts a time before each line and read doesn't. The
// other formats carry their time in every line, and an unknown format is read as text.
std::optional<Parsed> parsed(const QString& format, bool timed, const QByteArray& line) {
    if (format == QLatin1String("csv")) {
        return fromCsv(QString::fromUtf8(line));
    }
    if (format == QLatin1String("jsonl")) {
        return fromJson(line);
    }
    if (format == QLatin1String("influx")) {
        return fromInflux(QString::fromUtf8(line));
    }
    return fromText(QString::fromUtf8(line), timed);
}

// A meter in watts with 0.1 W on its sensor, beside one in milliwatts with 200 mW: half the power.
SimOptions wattMeter() {
    SimOptions options = SimOptions::deterministic(SimUnit::Watt);
    options.laserPower = 0.1;
    return options;
}

// Reads what a watch started in `process` prints into `out` and `err` until `done` or the time
// is up.
bool readUntil(QProcess& process, QByteArray& out, QByteArray& err,
               const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    // Waiting in steps of at most 100 ms lets both streams be drained and `done` asked again, even
    // when news comes on standard error alone. Output is appended, so `done` sees everything since
    // the start.
    while (!done() && waited.elapsed() < timeoutMs) {
        process.waitForReadyRead(100);
        out += process.readAllStandardOutput();
        err += process.readAllStandardError();
    }
    // Asked once more after the loop, so that what the last read brought still counts when the
    // time ran out during it.
    return done();
}

// The time a line on standard error begins with.
std::optional<QDateTime> timeOfNews(const QByteArray& err, const QByteArray& news) {
    for (const QByteArray& line : outputLines(err)) {
        if (line.endsWith(news)) {
            // The time takes 29 characters: 10 for the date, 1 for the T, 12 for the time with
            // milliseconds and 6 for an offset such as +02:00. Text that isn't a time gives a date
            // that is present but invalid, so callers check both.
            return QDateTime::fromString(QString::fromLatin1(line.left(29)), Qt::ISODateWithMs);
        }
    }
    return std::nullopt;
}

// A meter that reads 0: no ratio can be taken over it.
SimOptions darkMeter() {
    SimOptions options = SimOptions::deterministic();
    options.laserPower = 0.0;
    // The dark power is set to zero along with the laser's, so that nothing is left to add to the
    // reading.
    options.darkPower = 0.0;
    return options;
}

TEST(CliBench, NamesEachLinesPortAndGivesTheRatioInUnitsConvertedInEveryFormat) {
    struct Case {
        const char* command;
        const char* format;
        // The denominator reads 0: the ratio has no number.
        bool dark;
    };
    const Case cases[] = {
        {"read", "text", false},    {"read", "csv", false},    {"read", "jsonl", false},
        {"watch", "text", false},   {"watch", "csv", false},   {"watch", "jsonl", false},
        {"watch", "influx", false}, {"read", "text", true},    {"read", "csv", true},
        {"read", "jsonl", true},    {"watch", "influx", true},
    };
    for (const Case& each : cases) {
        const std::string label = std::string(each.command) + " --format " + each.format +
                                  (each.dark ? " over a dark meter" : "");
        // A program and two meters of its own for each case, as the dark cases need another
        // denominator and no case should see another's ports.
        CliProgram program;
        MeterSimulator milliwatts(each.dark ? darkMeter() : SimOptions::deterministic());
        MeterSimulator watts(wattMeter());
        milliwatts.linkAs(program.portsDir().toStdString(), 1);
        watts.linkAs(program.portsDir().toStdString(), 3);
        const QString format = QString::fromLatin1(each.format);
        // com3 is given in lower case on purpose: the lines below must still name it COM3, and the
        // ratio must find it under that name.
        const QStringList options =
            QStringList{QStringLiteral("--port"),   QStringLiteral("COM1"),
                        QStringLiteral("--port"),   QStringLiteral("com3"),
                        QStringLiteral("--ratio"),  QStringLiteral("COM3/COM1"),
                        QStringLiteral("--format"), format};
        const bool watching = std::string_view(each.command) == "watch";
        // read ends by itself after two readings of each meter, while watch has no count and is
        // run through watchFor.
        const CliResult result =
            watching ? watchFor(program, options, 8)
                     : program.run(QStringList{QStringLiteral("read"), QStringLiteral("--count"),
                                               QStringLiteral("2")} +
                                   options);
        ASSERT_EQ(result.exitCode, 0) << label << ": " << text(result.err);
        QList<QByteArray> lines = outputLines(result.out);
        // The column row is taken off before the loop, since its first cell is no time and fromCsv
        // would refuse it.
        if (format == QLatin1String("csv")) {
            ASSERT_FALSE(lines.isEmpty()) << label;
            EXPECT_EQ(lines.takeFirst(), "time,elapsed_s,port,power,unit") << label;
        }
        // The milliwatts are turned into watts before dividing: 0.1 W over 200 mW is 0.1 / 0.2 *
        // 100 = 50 %. Without the conversion it would be 0.05 %.
        const double percent = watts.reading() / (milliwatts.reading() / 1000.0) * 100.0;
        int milliwattLines = 0;
        int wattLines = 0;
        int ratioLines = 0;
        int ratioNumbers = 0;
        QString previous;
        for (const QByteArray& line : lines) {
            const std::optional<Parsed> read = parsed(format, watching, line);
            ASSERT_TRUE(read) << label << ": " << line.toStdString();
            if (read->name == QLatin1String("COM1")) {
                ++milliwattLines;
                EXPECT_EQ(read->unit, QStringLiteral("mW")) << label;
                EXPECT_EQ(read->value, milliwatts.reading()) << label;
            } else if (read->name == QLatin1String("COM3")) {
                ++wattLines;
                EXPECT_EQ(read->unit, QStringLiteral("W")) << label;
                EXPECT_EQ(read->value, watts.reading()) << label;
            } else {
                ASSERT_EQ(read->name, QStringLiteral("COM3/COM1"))
                    << label << ": " << line.toStdString();
                ++ratioLines;
                EXPECT_EQ(read->unit, QStringLiteral("%")) << label;
                // Each reading of the numerator gives its line at once.
                EXPECT_EQ(previous, QStringLiteral("COM3")) << label << ": " << line.toStdString();
                if (each.dark) {
                    EXPECT_FALSE(read->value) << label << ": " << line.toStdString();
                    EXPECT_FALSE(read->decibels) << label << ": " << line.toStdString();
                } else if (read->value) {
                    // Counted apart from the lines, because a ratio's line may come without a
                    // number while the denominator has yet to read.
                    ++ratioNumbers;
                    // Text is for people, with four significant digits; the others keep all.
                    const double digits = format == QLatin1String("text") ? 1e-3 : 1e-12;
                    EXPECT_NEAR(*read->value, percent, percent * digits) << label;
                    if (format != QLatin1String("csv")) {
                        ASSERT_TRUE(read->decibels) << label << ": " << line.toStdString();
                        const double decibels = 10.0 * std::log10(percent / 100.0);
                        // The percentage is a ratio of powers, hence 10 times the logarithm: 50 %
                        // is about -3.01 dB. The added 1e-9 keeps the tolerance above zero when
                        // the two powers are equal and the decibels are 0.
                        EXPECT_NEAR(*read->decibels, decibels, std::abs(decibels) * digits + 1e-9)
                            << label;
                    }
                }
            }
            // Set for the ratio's lines too, so two ratio lines in a row fail the check that COM3
            // came just before.
            previous = read->name;
        }
        EXPECT_GE(milliwattLines, 2) << label << ": " << text(result.out);
        EXPECT_GE(wattLines, 2) << label << ": " << text(result.out);
        // Only read has a fixed count, so only there can the number of lines be exact; a watch has
        // just the lower bound above.
        if (!watching) {
            EXPECT_EQ(milliwattLines, 2) << label << ": " << text(result.out);
            EXPECT_EQ(wattLines, 2) << label << ": " << text(result.out);
        }
        if (each.dark && format == QLatin1String("influx")) {
            // The protocol takes no line without a field: none is written.
            EXPECT_EQ(ratioLines, 0) << label << ": " << text(result.out);
        } else {
            // One numerator reading may lack its ratio line, but there are never more ratio lines
            // than numerator readings: a reading of the denominator alone prints none.
            EXPECT_GE(ratioLines, wattLines - 1) << label << ": " << text(result.out);
            EXPECT_LE(ratioLines, wattLines) << label << ": " << text(result.out);
            if (!each.dark) {
                EXPECT_GE(ratioNumbers, 1) << label << ": " << text(result.out);
            }
        }
        EXPECT_FALSE(result.out.contains("inf")) << label;
        EXPECT_FALSE(result.out.contains("nan")) << label;
    }
}

TEST(CliBench, ARatioNamesMetersGivenByTheirDevicePathsOrTheirPlaces) {
    CliProgram program;
    MeterSimulator milliwatts(SimOptions::deterministic());
    MeterSimulator watts(wattMeter());
    // The meters get no COM names here; the program is given their device paths directly.
    const QString over = QString::fromStdString(watts.devicePath());
    const QString under = QString::fromStdString(milliwatts.devicePath());
    const double percent = watts.reading() / (milliwatts.reading() / 1000.0) * 100.0;
    // A path has slashes of its own; the ratio is named by the ports as they were given.
    for (const QString& ratio : {over + QLatin1Char('/') + under, QStringLiteral("1/2")}) {
        // The numerator's port is given first, so the places 1/2 mean the same ratio as the two
        // paths, and both rounds expect the same name and percentage.
        const CliResult result = program.run(
            {QStringLiteral("read"), QStringLiteral("--port"), over, QStringLiteral("--port"),
             under, QStringLiteral("--ratio"), ratio, QStringLiteral("--count"),
             QStringLiteral("3"), QStringLiteral("--format"), QStringLiteral("jsonl")});
        ASSERT_EQ(result.exitCode, 0) << ratio.toStdString() << ": " << text(result.err);
        int ratioLines = 0;
        int ratioNumbers = 0;
        for (const QByteArray& line : outputLines(result.out)) {
            const std::optional<Parsed> read = fromJson(line);
            ASSERT_TRUE(read) << line.toStdString();
            if (read->unit == QLatin1String("%")) {
                ++ratioLines;
                EXPECT_EQ(read->name, over + QLatin1Char('/') + under) << line.toStdString();
                // The first may come before the denominator's first reading.
                if (read->value) {
                    ++ratioNumbers;
                    EXPECT_NEAR(*read->value, percent, percent * 1e-12);
                }
            }
        }
        // Three readings of the numerator give three ratio lines, with or without a number. At
        // most the first may lack one, hence at least two numbers below.
        EXPECT_EQ(ratioLines, 3) << ratio.toStdString() << ": " << text(result.out);
        EXPECT_GE(ratioNumbers, 2) << ratio.toStdString() << ": " << text(result.out);
    }
}

TEST(CliBench, ReadNamesTheMeterThatDidNotAnswerAfterTheOthersReadings) {
    CliProgram program;
    MeterSimulator answering(SimOptions::deterministic());
    MeterSimulator silent;
    silent.setFault(SimFault::Silent);
    answering.linkAs(program.portsDir().toStdString(), 1);
    silent.linkAs(program.portsDir().toStdString(), 2);
    // The silent meter is named first, so the readings of COM1 show that the order on the command
    // line doesn't hold up the others.
    const CliResult result =
        program.run(words({"read", "--port", "COM2", "--port", "COM1", "--count", "3"}));
    EXPECT_EQ(result.exitCode, 1) << text(result.err);
    const QByteArray line = "COM1 " + QByteArray::number(answering.reading()) + " mW";
    // The whole output is compared: three lines of COM1 and nothing for COM2, whose failure is
    // told on standard error alone.
    EXPECT_EQ(outputLines(result.out), QList<QByteArray>({line, line, line})) << text(result.out);
    EXPECT_TRUE(result.err.contains("the meter on COM2 did not answer within 5 s"))
        << text(result.err);
    EXPECT_FALSE(result.err.contains("COM1")) << text(result.err);
}

TEST(CliBench, APortThatCannotBeOpenedIsNamedAndThoseOpenedAreFreed) {
    CliProgram program;
    MeterSimulator free;
    MeterSimulator held;
    free.linkAs(program.portsDir().toStdString(), 1);
    held.linkAs(program.portsDir().toStdString(), 3);
    const int lock = ::open(held.devicePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(lock, 0);
    // The lock belongs to this open descriptor and lasts until it is closed, so it is held while
    // both commands run. LOCK_NB makes a failure show at once instead of blocking the test.
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    for (const char* command : {"read", "watch"}) {
        const CliResult result =
            program.run({QString::fromLatin1(command), QStringLiteral("--port"),
                         QStringLiteral("COM1"), QStringLiteral("--port"), QStringLiteral("COM3")});
        // A port that can't be opened ends with 3, unlike the 1 of a meter that opened but didn't
        // answer.
        EXPECT_EQ(result.exitCode, 3) << command << ": " << text(result.err);
        EXPECT_TRUE(result.err.contains("cannot open COM3")) << command << ": " << text(result.err);
        EXPECT_TRUE(result.out.isEmpty()) << command << ": " << text(result.out);
    }
    ::close(lock);
    // COM1 was opened first and let go again: free, no lock file nor socket left behind.
    const CliResult listed = program.run({QStringLiteral("ports")});
    EXPECT_TRUE(
        listed.out.contains("COM1\t" + QByteArray(free.devicePath().c_str()) + "\t-\tfree\n"))
        << text(listed.out);
    // Sockets are listed only with QDir::System; QDir::Files alone would pass over them. A
    // directory that doesn't exist gives an empty list as well.
    EXPECT_TRUE(QDir(program.runtimeDir() + QStringLiteral("/laserpower"))
                    .entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)
                    .isEmpty());
}

TEST(CliBench, WatchTellsAMeterUnpluggedAndTheOthersLinesGoOn) {
    CliProgram program;
    MeterSimulator staying(SimOptions::deterministic());
    // Held by pointer so that the simulator can be destroyed in the middle of the run, which is
    // how the meter is unplugged.
    auto leaving = std::make_unique<MeterSimulator>(wattMeter());
    staying.linkAs(program.portsDir().toStdString(), 1);
    leaving->linkAs(program.portsDir().toStdString(), 3);
    QElapsedTimer timer;
    timer.start();
    const std::unique_ptr<QProcess> process =
        program.start(words({"watch", "--port", "COM1", "--port", "COM3", "--ratio", "COM1/COM3",
                             "--format", "jsonl"}));
    QByteArray out;
    QByteArray err;
    // The meter must have given a reading before it goes, so that the test sees a running meter
    // lost and not one that never started.
    ASSERT_TRUE(readUntil(
        *process, out, err, [&] { return out.contains("\"port\":\"COM3\""); }, 5000))
        << text(err);
    leaving.reset();
    ASSERT_TRUE(readUntil(
        *process, out, err, [&] { return err.contains("COM3: meter unplugged"); }, 4000))
        << text(err);
    // Marks how much output had been read when the loss was told. The checks below look only
    // beyond it, as COM3 rightly has lines before.
    const qsizetype lost = out.size();
    // The denominator lost, the ratio has no number; the other meter's lines go on.
    ASSERT_TRUE(readUntil(
        *process, out, err,
        [&] {
            return out.mid(lost).contains("\"percent\":null") &&
                   out.mid(lost).count("\"port\":\"COM1\"") >= 2;
        },
        3000))
        << text(out.mid(lost));
    ::kill(static_cast<pid_t>(process->processId()), SIGTERM);
    // Collects what was printed after the last read. The exit code of 0 below shows that SIGTERM
    // is an ordinary end for watch, even with a meter lost.
    const CliResult result = CliProgram::finish(*process, timer);
    out += result.out;
    err += result.err;
    EXPECT_EQ(result.exitCode, 0) << text(err);
    int stayingLines = 0;
    for (const QByteArray& line : outputLines(out.mid(lost))) {
        const std::optional<Parsed> read = fromJson(line);
        ASSERT_TRUE(read) << line.toStdString();
        // The ratio's lines pass this check, since their name is COM1/COM3 and the whole name is
        // compared.
        EXPECT_NE(read->name, QStringLiteral("COM3")) << line.toStdString();
        stayingLines += read->name == QLatin1String("COM1") ? 1 : 0;
    }
    EXPECT_GE(stayingLines, 2) << text(out.mid(lost));
    // News of a meter starts with its port and a colon, so this finds any told of the meter that
    // stayed.
    EXPECT_FALSE(err.contains("COM1:")) << text(err);
}

// watch --every prints each meter's newest reading at the time it was taken: a meter lost and
// found again has no line until it gives a new reading, and its reading from before the loss
// never comes back stamped as new.
TEST(CliBench, WatchEveryNeverPrintsAReadingFromBeforeALossAsNew) {
    CliProgram program;
    MeterSimulator staying(SimOptions::deterministic());
    MeterSimulator returning(wattMeter());
    staying.linkAs(program.portsDir().toStdString(), 1);
    returning.linkAs(program.portsDir().toStdString(), 4);
    QElapsedTimer timer;
    timer.start();
    const std::unique_ptr<QProcess> process =
        program.start(words({"watch", "--port", "COM1", "--port", "COM4", "--ratio", "COM4/COM1",
                             "--every", "0.2", "--format", "jsonl"}));
    QByteArray out;
    QByteArray err;
    ASSERT_TRUE(readUntil(
        *process, out, err, [&] { return out.contains("\"port\":\"COM4\""); }, 5000))
        << text(err);
    // Taken before the power is changed, as reading() is asked again below for the value after it.
    const double before = returning.reading();
    // Silenced before the power changes, so that the new value can't be read ahead of the loss.
    // The differing powers, 0.1 W and 0.05 W, let each line be matched to its side of the loss by
    // its number alone.
    returning.setFault(SimFault::Silent);
    returning.setLaserPower(0.05);
    const double after = returning.reading();
    ASSERT_TRUE(readUntil(
        *process, out, err, [&] { return err.contains("COM4: meter not answering"); }, 5000))
        << text(err);
    returning.setFault(SimFault::None);
    // The meter's reply has fewer digits than its model's sum.
    const auto near = [](std::optional<double> value, double expected) {
        return value && std::abs(*value - expected) < 1e-9;
    };
    const auto newReading = [&] {
        for (const QByteArray& line : outputLines(out)) {
            const std::optional<Parsed> read = fromJson(line);
            // The output is searched from the start each time, and its last line may have been
            // read only in part; such a line doesn't parse and is passed over until the rest
            // arrives.
            if (read && read->name == QLatin1String("COM4") && near(read->value, after)) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(readUntil(*process, out, err, newReading, 6000)) << text(err) << text(out);
    ::kill(static_cast<pid_t>(process->processId()), SIGTERM);
    const CliResult result = CliProgram::finish(*process, timer);
    out += result.out;
    err += result.err;
    EXPECT_EQ(result.exitCode, 0) << text(err);
    // The program's own time of the loss is used, not the moment the test saw the news, so both
    // sides of the comparison below come from the same clock.
    const std::optional<QDateTime> lostAt = timeOfNews(err, "COM4: meter not answering");
    ASSERT_TRUE(lostAt && lostAt->isValid()) << text(err);

    // The last COM4 reading printed, kept from line to line so that each ratio can be checked
    // against the reading before it.
    std::optional<double> numerator;
    for (const QByteArray& line : outputLines(out)) {
        // Parsed a second time for the stamp, because fromJson checks the time but doesn't hand it
        // on.
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        const std::optional<Parsed> read = fromJson(line);
        ASSERT_TRUE(read) << line.toStdString();
        const QDateTime time =
            QDateTime::fromString(object[QStringLiteral("time")].toString(), Qt::ISODateWithMs);
        if (read->name == QLatin1String("COM4")) {
            numerator = read->value;
            // No third value is allowed, so an empty reading or a mix of the two powers fails as
            // well.
            ASSERT_TRUE(near(read->value, before) || near(read->value, after))
                << line.toStdString();
            // An old reading may be printed late but must carry a time before the loss. Both times
            // are compared as milliseconds since the epoch, so their offsets from UTC don't
            // matter.
            if (near(read->value, before)) {
                EXPECT_LT(time.toMSecsSinceEpoch(), lostAt->toMSecsSinceEpoch())
                    << "taken before the loss: " << line.toStdString();
            }
        } else if (read->name == QLatin1String("COM4/COM1") && read->value) {
            // The ratio beside a reading is that reading's.
            ASSERT_TRUE(numerator) << line.toStdString();
            // Over 200 mW, 0.1 W gives 50 % and 0.05 W gives 25 %, so a ratio still worked out
            // from the old reading would fail beside a new one.
            EXPECT_NEAR(*read->value, *numerator / (staying.reading() / 1000.0) * 100.0, 1e-9)
                << line.toStdString();
        }
    }
}

} // namespace
} // namespace bench_test
