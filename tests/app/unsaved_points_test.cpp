// SPDX-License-Identifier: MIT
// What the window says has not been saved: the run's points, or whose where a data file took the
// first meter's alone.
#include "unsaved_points.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

namespace unsaved_points_test {
namespace {

TEST(UnsavedPoints, TheRunIsToldWholeOrByTheChannelsLeftUnsaved) {
    const struct {
        const char* name;
        std::vector<UnsavedChannel> channels;
        QString text;
    } cases[] = {
        {"one meter", {{"", 20}}, "The run's 20 points have not been saved."},
        {"a bench in no file",
         {{"COM1", 20}, {"COM4", 20}, {"COM3/COM1", 20}},
         "The run's 20 points have not been saved."},
        {"the first meter's in a data file",
         {{"COM1", 0}, {"COM4", 20}},
         "COM4's 20 points have not been saved."},
        {"and a ratio",
         {{"COM1", 0}, {"COM3", 20}, {"COM4", 20}, {"COM3/COM1", 20}},
         "COM3's, COM4's and COM3/COM1's 20 points have not been saved."},
        {"the run went on after the data file",
         {{"COM1", 5}, {"COM4", 20}, {"COM4/COM1", 20}},
         "COM4's and COM4/COM1's 20 points and COM1's last 5 have not been saved."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unsavedPointsText(c.channels), c.text);
    }
}

} // namespace
} // namespace unsaved_points_test
