// SPDX-License-Identifier: MIT
// Lines the program writes for others to read: texts in an array valid UTF-8 whatever they hold,
// and a line written before reopened to name what it concerns at its end.
#include "json_line.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace json_line_test {
namespace {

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
        EXPECT_EQ(read.object()["meters"].toArray().size(), qsizetype(each.texts.size()));
    }
}

TEST(JsonLine, AReopenedLineTakesMembersAtItsEnd) {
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
