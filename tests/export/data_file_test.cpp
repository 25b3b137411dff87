// SPDX-License-Identifier: MIT
// The data file: both line formats byte for byte, empty runs, and files that cannot be written.
#include "data_file.h"

#include "c_format.h"
#include "comma_locale.h"
#include "exceptions.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace data_file_test {
namespace {

// Google Test builds a new fixture for each test, so each has its own empty folder and the tests
// can share the name run1.txt.
class DataFile : public testing::Test {
protected:
    QString path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }

    // The file is opened without QIODevice::Text, which keeps "\r\n" visible to the comparisons. A
    // failed open is reported but does not stop the test.
    static std::string contents(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll().toStdString();
    }

    // The folder and what is in it are deleted with the fixture.
    QTemporaryDir m_dir;
};

// The times of points recorded one interval apart with none missing.
std::vector<double> everyInterval(std::size_t count, std::uint16_t intervalSec) {
    std::vector<double> times;
    for (std::size_t i = 0; i < count; ++i) {
        // The product is taken in std::size_t, so long runs go past the 65535 that the interval's
        // own type can hold.
        times.push_back(static_cast<double>(i * intervalSec));
    }
    return times;
}

TEST_F(DataFile, WritesWholeSecondsWithSixDecimalsForAnInterval) {
    const QString file = path("run1.txt");
    const std::vector<double> samples{1.5, 1.25};
    // An interval other than 0 selects this format: whole seconds, four spaces, the power with six
    // decimals, then a space before the line end.
    writeDataFile(file, samples, everyInterval(2, 60), 60);
    EXPECT_EQ(contents(file), "0    1.500000 \r\n60    1.250000 \r\n");
}

TEST_F(DataFile, AGapInThePointsShowsAsAGapInTheTimes) {
    const QString file = path("run1.txt");
    const std::vector<double> samples{1.5, 1.25, 2.0};
    // The third time is 240 although two intervals make 120, which shows that times are taken from
    // the list and not worked out from the point's index.
    const std::vector<double> times{0.0, 60.0, 240.0};
    writeDataFile(file, samples, times, 60);
    EXPECT_EQ(contents(file), "0    1.500000 \r\n60    1.250000 \r\n240    2.000000 \r\n");
}

TEST_F(DataFile, WritesEachPointsOwnTimeAtEveryReading) {
    const QString file = path("run1.txt");
    const std::vector<double> samples{0.000123, 12.5};
    const std::vector<double> times{0.0, 0.4};
    // Interval 0 selects the other format: two decimals for the time and up to six significant
    // digits for the power, so 12.5 gets no trailing zeros.
    writeDataFile(file, samples, times, 0);
    EXPECT_EQ(contents(file), "0.00    0.000123 \r\n0.40    12.5 \r\n");
}

TEST_F(DataFile, GivesOneLinePerPoint) {
    const QString file = path("run1.txt");
    const std::vector<double> samples(1000, 3.25);
    writeDataFile(file, samples, everyInterval(samples.size(), 5), 5);
    const std::string text = contents(file);
    std::size_t lines = 0;
    // The search resumes two characters on, past the line end just found; otherwise it would find
    // the same one for ever.
    for (std::size_t at = text.find("\r\n"); at != std::string::npos;
         at = text.find("\r\n", at + 2)) {
        ++lines;
    }
    EXPECT_EQ(lines, 1000u);
    // Two lines of 16 characters and the first four of the third make 36. The last point has index
    // 999, so its time is 999 * 5 = 4995, and its line is 19 characters long.
    EXPECT_EQ(text.substr(0, 36), "0    3.250000 \r\n5    3.250000 \r\n10  ");
    EXPECT_EQ(text.substr(text.size() - 19), "4995    3.250000 \r\n");
}

TEST_F(DataFile, NoPointsGiveAnEmptiedFile) {
    const QString file = path("run1.txt");
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an earlier run\r\n");
    }
    writeDataFile(file, {}, {}, 60);
    EXPECT_EQ(QFile(file).size(), 0);
    writeDataFile(file, {}, {}, 0);
    EXPECT_EQ(QFile(file).size(), 0);
}

TEST_F(DataFile, FormatsAsTheCLibraryDoes) {
    // These are the edges of the two number formats: signed zero, values that round at the sixth
    // decimal, the step to exponent form near 1e6, the smallest and largest doubles, and what is
    // not finite.
    std::vector<double> samples{0.0,
                                -0.0,
                                0.000123,
                                12.5,
                                -100.0,
                                9999.0,
                                0.5,
                                1.0000005,
                                2.5e-7,
                                999999.5,
                                1e6,
                                123456789.0,
                                1e-300,
                                std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::lowest(),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()};
    // Some of these sit at a half of the second decimal. 0.125 and 0.375 are exact in binary and,
    // rounded to even, give 0.12 and 0.38; 2.675 is stored slightly below the half and gives 2.67.
    std::vector<double> times{0.0, 0.005, 0.015, 0.125, 0.375, 2.675, 1e15, 0.4, 3596.4};
    // The seed is fixed, so a failure comes back with the same values on the next run.
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> readings(-100.0, 9999.0);
    std::uniform_int_distribution<int> decimals(0, 9);
    for (int i = 0; i < 100'000; ++i) {
        samples.push_back(std::round(readings(random) * std::pow(10, decimals(random))) /
                          std::pow(10, decimals(random)));
        // Any 64 random bits are taken as a double, which reaches exponents that the readings
        // above do not. memcpy is the defined way to do this; a pointer cast would break the
        // aliasing rules.
        std::uint64_t bits = random();
        double any = 0;
        std::memcpy(&any, &bits, sizeof any);
        if (!std::isnan(any)) {
            samples.push_back(any);
        }
    }
    // writeDataFile refuses lists of different lengths, so the times are filled up to the number
    // of samples.
    while (times.size() < samples.size()) {
        times.push_back(static_cast<double>(times.size()) * 0.4 + 0.001);
    }

    std::string withInterval;
    std::string everyReading;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // %d needs an int. With at most 200,019 samples the largest time is about 1.4 million,
        // well within its range.
        withInterval += cFormat("%d    %lf \r\n", static_cast<int>(i * 7), samples[i]);
        everyReading += cFormat("%.2f    %g \r\n", times[i], samples[i]);
    }

    const QString file = path("run1.txt");
    writeDataFile(file, samples, everyInterval(samples.size(), 7), 7);
    // EXPECT_TRUE on the comparison keeps a failure to one short message; EXPECT_EQ would print
    // both texts, which run to megabytes.
    EXPECT_TRUE(contents(file) == withInterval) << "lines with an interval differ from printf";
    writeDataFile(file, samples, times, 0);
    EXPECT_TRUE(contents(file) == everyReading) << "lines at every reading differ from printf";
}

TEST_F(DataFile, KeepsTheDecimalPointInACommaLocale) {
    CommaLocale comma;
    const QString file = path("run1.txt");
    const std::vector<double> samples{0.000123, 12.5};
    const std::vector<double> times{0.0, 0.4};
    writeDataFile(file, samples, everyInterval(2, 60), 60);
    // The expected text is written out here rather than taken from printf, whose decimal sign
    // follows the locale.
    EXPECT_EQ(contents(file), "0    0.000123 \r\n60    12.500000 \r\n");
    writeDataFile(file, samples, times, 0);
    EXPECT_EQ(contents(file), "0.00    0.000123 \r\n0.40    12.5 \r\n");
}

TEST_F(DataFile, MissingFolderCannotBeCreated) {
    const QString file = path("no such folder/run1.txt");
    const std::vector<double> samples{1.5};
    try {
        writeDataFile(file, samples, everyInterval(1, 60), 60);
        // Reached only when nothing was thrown. The writer must not create the folder itself, and
        // the message has to name the full path.
        FAIL() << "no error";
    } catch (const EFCreateError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Cannot create file ") + file);
    }
}

TEST_F(DataFile, FullDiskIsAWriteErrorThatKeepsThePoints) {
    // /dev/full on Linux opens normally but fails each write as a full disk would. A single line
    // of 16 bytes may wait in a buffer until the file is flushed or closed, while 200,000 lines
    // overflow it earlier; the error must surface either way.
    for (const std::size_t points : {std::size_t{1}, std::size_t{200'000}}) {
        const std::vector<double> samples(points, 1.5);
        try {
            writeDataFile(QStringLiteral("/dev/full"), samples, everyInterval(points, 60), 60);
            FAIL() << "no error for " << points << " points";
        } catch (const EWriteError& error) {
            EXPECT_TRUE(error.Message().contains(QStringLiteral("/dev/full")));
            EXPECT_TRUE(error.Message().contains(QStringLiteral("points are kept")));
        }
    }
}

TEST_F(DataFile, EveryPointNeedsATime) {
    const QString file = path("run1.txt");
    const std::vector<double> samples{1.5, 2.5};
    const std::vector<double> times{0.0};
    // Both formats must check the lengths before they open the file, so that a refused call leaves
    // nothing behind and would not empty an earlier run.
    for (const std::uint16_t intervalSec : {0, 60}) {
        EXPECT_THROW(writeDataFile(file, samples, times, intervalSec), std::invalid_argument);
        EXPECT_FALSE(QFile::exists(file));
    }
}

} // namespace
} // namespace data_file_test
