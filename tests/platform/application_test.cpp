// SPDX-License-Identifier: MIT
#include "application.h"
#include "exceptions.h"
#include "scripted_dialogs.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace application_test {
namespace {

// Two text helpers are checked by their results alone, and dispatch is checked through scripted
// dialogs that record each box instead of showing it. The parts meet in dispatch: what a handler
// throws is caught, its message gets its full stop, and the box carries the application's title.
TEST(ErrorBoxText, AppendsAFullStopOnlyAfterACharacterSortingAfterIt) {
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"'' is not a valid integer value", "'' is not a valid integer value."},
        {"Cannot create file /tmp/x.bmp", "Cannot create file /tmp/x.bmp."},
        {"Done.", "Done."},
        {"Failed!", "Failed!"},         // '!' sorts before '.'
        {"(see above)", "(see above)"}, // ')' sorts before '.'
        {"42", "42."},
        {"", ""},
    };
    // The last character alone decides. In "42" it is '2', code 50, above the stop's 46, so a stop
    // is added; a final stop does not sort after itself, and an empty text has no last character.
    for (const auto& c : cases) {
        EXPECT_EQ(errorBoxText(QString::fromUtf8(c.message)), QString::fromUtf8(c.shown))
            << c.message;
    }
}

TEST(DefaultApplicationTitle, IsTheExecutableNameCutAtItsFirstStopWithTheRestLowerCase) {
    EXPECT_EQ(defaultApplicationTitle("/usr/bin/laserpower"), "laserpower");
    // "LaserPower.Bin" is cut to "LaserPower", then everything after the first letter is lowered.
    // The first letter keeps its case.
    EXPECT_EQ(defaultApplicationTitle("/opt/lp/LaserPower.Bin"), "Laserpower");
    EXPECT_EQ(defaultApplicationTitle("./POWER.v2.exe"), "Power");
    EXPECT_EQ(defaultApplicationTitle("x"), "x");
}

TEST(EventDispatch, ShowsWhatAHandlerThrowsInTheErrorBoxAndGoesOn) {
    ScriptedDialogs dialogs;
    TApplication application(dialogs, "laserpower");
    int handled = 0;

    application.dispatch([] { throw EConvertError("'x' is not a valid integer value"); });
    application.dispatch([] { throw std::runtime_error("plain failure"); });
    // An int carries no message, so its box is still shown, but with an empty text.
    application.dispatch([] { throw 42; });
    application.dispatch([&] { ++handled; });

    ASSERT_EQ(dialogs.shown.size(), 3u);
    EXPECT_EQ(dialogs.shown[0].title, "laserpower");
    EXPECT_EQ(dialogs.errors(),
              QStringList({"'x' is not a valid integer value.", "plain failure.", ""}));
    EXPECT_EQ(handled, 1);
}

} // namespace
} // namespace application_test
