// SPDX-License-Identifier: MIT
// The extension rule: the last four characters, case included, decide whether it is appended.
#include "file_name.h"

#include <gtest/gtest.h>

namespace file_name_test {
namespace {

TEST(CompletedFileName, AppendsTheExtensionUnlessTheNameEndsInIt) {
    struct Case {
        const char* chosen;
        const char* extension;
        const char* completed;
    };
    // The comparison is exact, so ".TXT" does not count as ".txt" and gets a second extension, as
    // does ".text", whose last four characters are "text". A name that is only the extension stays
    // as it is. Names shorter than four characters, the empty one included, must be handled
    // without reading before their start.
    const Case cases[] = {
        {"/data/run1", ".txt", "/data/run1.txt"},
        {"/data/run1", ".bmp", "/data/run1.bmp"},
        {"/data/run1.txt", ".txt", "/data/run1.txt"},
        {"/data/run1.TXT", ".txt", "/data/run1.TXT.txt"},
        {"/data/run1.bmp", ".txt", "/data/run1.bmp.txt"},
        {"/data/run1.txt", ".bmp", "/data/run1.txt.bmp"},
        {"/data/run1.text", ".txt", "/data/run1.text.txt"},
        {".txt", ".txt", ".txt"},
        {"txt", ".txt", "txt.txt"},
        {"a", ".bmp", "a.bmp"},
        {"", ".txt", ".txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(completedFileName(QString::fromUtf8(c.chosen), QString::fromUtf8(c.extension))
                      .toStdString(),
                  c.completed)
            << c.chosen << " with " << c.extension;
    }
}

TEST(CompletedFileName, KeepsNonAsciiNames) {
    // The umlaut is one QChar but two bytes in UTF-8, so the name has to come through without
    // passing an ASCII conversion.
    EXPECT_EQ(completedFileName(QStringLiteral("/daten/Messung \u00E4"), QStringLiteral(".txt")),
              QStringLiteral("/daten/Messung \u00E4.txt"));
}

} // namespace
} // namespace file_name_test
