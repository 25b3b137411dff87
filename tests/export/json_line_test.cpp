// SPDX-License-Identifier: MIT
// The one writer of the program's JSON: whatever text or number it is given, each line it writes
// is JSON that any reader takes, the socket's events and read's, watch's and analyse's lines alike;
// a line written before may be reopened to name what it concerns at its end.
#include "json_line.h"
#include "reading_lines.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace json_line_test {
namespace {

// JSON has no way to write NaN or infinity, so the writer has to put null for them.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The line read back by Qt's JSON reader, which refuses what is no JSON.
QJsonObject readBack(const std::string& line) {
    // A parse failure is reported with the line itself, and the caller then gets an empty object.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError)
        << line << ": " << error.errorString().toStdString();
    return document.object();
}

// At an offset of one hour this reads 16:54:03.412+01:00, a fixed time that the expected lines can
// spell out.
QDateTime moment() {
    return {QDate(2026, 12, 15), QTime(16, 54, 3, 412), Qt::OffsetFromUTC, 3600};
}

TEST(JsonLine, WritesBadTextAsTheReplacementCharacterAndNoNumberAsNull) {
    struct Case {
        const char* what;
        std::string text;
        double number;
        const char* object;
    };
    const Case cases[] = {
        {"plain text and a number", "COM3", 12.5, R"({"text":"COM3","number":12.5})"},
        {"what JSON escapes", std::string("a\"b\\c\x01\x1F", 7), -0.001,
         R"({"text":"a\"b\\c\u0001\u001f","number":-0.001})"},
        {"UTF-8 as it is", "\xC2\xB5W \xE2\x84\x83", 1e-07,
         "{\"text\":\"\xC2\xB5W \xE2\x84\x83\",\"number\":1e-07}"},
        {"a byte order mark as it is", "\xEF\xBB\xBFx", 0,
         "{\"text\":\"\xEF\xBB\xBFx\",\"number\":0}"},
        {"a byte no UTF-8 sequence starts with", "COM\xFF", 1,
         "{\"text\":\"COM\xEF\xBF\xBD\",\"number\":1}"},
        {"a sequence cut short", "\xC3", 1, "{\"text\":\"\xEF\xBF\xBD\",\"number\":1}"},
        {"a continuation byte alone", "a\x80z", 1, "{\"text\":\"a\xEF\xBF\xBDz\",\"number\":1}"},
        {"not a number", "x", kNaN, R"({"text":"x","number":null})"},
        {"infinity", "x", kInfinity, R"({"text":"x","number":null})"},
        {"minus infinity", "x", -kInfinity, R"({"text":"x","number":null})"},
    };
    for (const Case& c : cases) {
        const std::string object =
            JsonLine().text("text", c.text).number("number", c.number).object().toStdString();
        EXPECT_EQ(object, c.object) << c.what;
        // The exact text is checked above; Qt's reader confirms independently that it is JSON.
        readBack(object);
    }
}

TEST(JsonLine, WritesWholeNumbersOutWholeWhereEveryDigitIsAsked) {
    struct Case {
        std::optional<double> value;
        const char* object;
    };
    // An absent value is written as null, just like one that is not finite. Whole numbers are not
    // spelled out without limit: 100000 keeps its zeros but 1e15 takes an exponent. Negative zero
    // keeps its sign.
    const Case cases[] = {
        {100000.0, R"({"n":100000})"},   {0.1, R"({"n":0.1})"},        {-0.0, R"({"n":-0})"},
        {1e15, R"({"n":1e+15})"},        {kInfinity, R"({"n":null})"}, {kNaN, R"({"n":null})"},
        {std::nullopt, R"({"n":null})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JsonLine().exactNumber("n", c.value).object(), c.object);
    }
    // number() picks the shorter text, and "1e+05" has five characters against six for 100000.
    // That is the difference from exactNumber().
    EXPECT_EQ(JsonLine().number("n", 100000.0).line(), "{\"n\":1e+05}\n");
}

// The lines read and watch print go through the same writer: a port's path that is no UTF-8 or a
// power that is no number still gives a line a JSON reader takes.
TEST(JsonLine, KeepsTheReadingLinesJsonWhateverTheyCarry) {
    // The fifth field is the port, which appears between elapsed time and power. In the CSV tests
    // it is not given, and the line has no such member.
    const std::string reading =
        jsonLine({moment(), kInfinity, kNaN, "mW", "/dev/serial/by-id/usb-\xFF"});
    EXPECT_EQ(reading, "{\"time\":\"2026-12-15T16:54:03.412+01:00\",\"elapsed_s\":null,"
                       "\"port\":\"/dev/serial/by-id/usb-\xEF\xBF\xBD\",\"power\":null,"
                       "\"unit\":\"mW\"}");
    readBack(reading);

    // C3 opens a two-byte sequence, but the slash after it cannot continue one. Only C3 is
    // replaced; swallowing the slash too would lose the border between the two ports.
    const std::string ratio = jsonRatioLine({moment(), 1.2, "COM\xC3/COM1", kInfinity, -kInfinity});
    EXPECT_EQ(ratio,
              "{\"time\":\"2026-12-15T16:54:03.412+01:00\",\"ratio\":\"COM\xEF\xBF\xBD/COM1\","
              "\"percent\":null,\"db\":null}");
    EXPECT_EQ(readBack(ratio).value(QStringLiteral("ratio")).toString(),
              QStringLiteral(u"COM\uFFFD/COM1"));
}

TEST(JsonLine, WritesTextsAsAnArrayThatReadsBack) {
    const struct {
        std::vector<std::string> texts;
        QByteArray line;
    } cases[] = {
        {{}, R"({"event":"bench","meters":[]})"},
        {{"COM1"}, R"({"event":"bench","meters":["COM1"]})"},
        {{"COM1", "a\"b\\c\n"}, R"({"event":"bench","meters":["COM1","a\"b\\c\u000a"]})"},
        {{"\xff"}, "{\"event\":\"bench\",\"meters\":[\"\xef\xbf\xbd\"]}"},
    };
    for (const auto& each : cases) {
        const QByteArray line = JsonLine("event", "bench").texts("meters", each.texts).line();
        EXPECT_EQ(line, each.line + '\n');
        QJsonParseError error;
        const QJsonDocument read = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        // The count shows that quotes and backslashes inside a text did not end it early or split
        // it in two.
        EXPECT_EQ(read.object()["meters"].toArray().size(), qsizetype(each.texts.size()));
    }
}

TEST(JsonLine, AReopenedLineTakesMembersAtItsEnd) {
    // The first line ends with the newline that line() adds and the second has none; both must be
    // accepted. The new member goes in before the closing brace, after a comma, and the result
    // ends with exactly one newline.
    const struct {
        QByteArray written;
        QByteArray reopened;
    } cases[] = {
        {JsonLine("event", "reading").number("power", 1.5).line(),
         R"({"event":"reading","power":1.5,"meter":"COM3"})"},
        {"{\"event\":\"link\",\"state\":\"lost\"}",
         R"({"event":"link","state":"lost","meter":"COM3"})"},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(JsonLine::reopened(each.written).text("meter", "COM3").line(),
                  each.reopened + '\n');
    }
}

} // namespace
} // namespace json_line_test
