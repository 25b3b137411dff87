// SPDX-License-Identifier: MIT
// What the window keeps, as the values of its settings file and back: everything comes back as
// kept, a refused value sends its group (and only its group) back to the window as designed, and
// the one line on standard error says which.
#include "kept_settings.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

namespace kept_settings_test {
namespace {

// Every field differs from what an empty KeptSettings holds or is set outright, so that a value
// lost on the way shows up. The damage table also starts from this set, so it must stay acceptable
// as a whole.
KeptSettings everythingKept() {
    KeptSettings kept;
    kept.portNumber = 12;
    // The numbers agree with each other: unit 1 is minutes, 90 minutes are 5400 s, and one point
    // every 5 s makes 1080 points.
    kept.run = KeptRunSettings{5, 90, 1, 1080};
    // The negative left edge is deliberate: a window partly off the screen, or on a screen to the
    // left, is a place to be kept and not damage.
    kept.window = KeptWindowPlace{QPoint(-20, 40), QSize(900, 650), true};
    kept.saveFolder = QStringLiteral("/home/ann/runs 2026");
    kept.saveFilterIndex = 2;
    kept.statisticsOpen = true;
    kept.alignmentOpen = false;
    kept.alignmentSmoothing = 25;
    kept.webPage = WebPageChoice{QStringLiteral("::"), 9100, QStringLiteral("/etc/lp/token")};
    kept.webServing = true;
    // The ports are out of numeric order on purpose, since their order must survive, and the ratio
    // names the last port over the first.
    kept.bench = KeptBench{{3, 1, 12}, RatioChoice{"COM12", "COM3"}};
    return kept;
}

// Takes the values by copy, so the caller's good set stays whole for the next row. A key not yet
// present would be added.
SettingsValues with(SettingsValues values, const QString& key, const QString& value) {
    values[key] = value;
    return values;
}

SettingsValues without(SettingsValues values, const QString& key) {
    values.erase(key);
    return values;
}

// One row of the damage table: the values to read, and the one group expected to be refused
// because of them.
struct Damage {
    const char* name;
    SettingsValues values;
    QString group;
};

TEST(KeptSettings, ComeBackAsKept) {
    const KeptSettings kept = everythingKept();
    const SettingsValues values = settingsValuesOf(kept);
    // These texts are what lies in the settings file, so changing them would make files already
    // written unreadable. A round trip alone would not notice, as writer and reader could change
    // together.
    EXPECT_EQ(values.at("port/last"), "COM12");
    EXPECT_EQ(values.at("run/time_unit"), "Min");
    const KeptSettingsRead read = keptSettingsFrom(values);
    EXPECT_TRUE(read.damagedGroups.isEmpty()) << read.damagedGroups.join(", ").toStdString();
    const KeptSettings& back = read.settings;
    EXPECT_EQ(back.portNumber, 12);
    ASSERT_TRUE(back.run);
    EXPECT_EQ(back.run->intervalSec, 5);
    EXPECT_EQ(back.run->timeValue, 90);
    EXPECT_EQ(back.run->unitIndex, 1);
    EXPECT_EQ(back.run->totalPoints, 1080);
    ASSERT_TRUE(back.window);
    EXPECT_EQ(back.window->position, QPoint(-20, 40));
    EXPECT_EQ(back.window->size, QSize(900, 650));
    EXPECT_TRUE(back.window->maximized);
    EXPECT_EQ(back.saveFolder, "/home/ann/runs 2026");
    EXPECT_EQ(back.saveFilterIndex, 2);
    EXPECT_TRUE(back.statisticsOpen);
    EXPECT_FALSE(back.alignmentOpen);
    EXPECT_EQ(back.alignmentSmoothing, 25);
    EXPECT_EQ(back.webPage, everythingKept().webPage);
    EXPECT_TRUE(back.webServing);
    // Ports are separated by a space and the ratio's two by a slash, in the order they were given.
    EXPECT_EQ(values.at("bench/ports"), "COM3 COM1 COM12");
    EXPECT_EQ(values.at("bench/ratio"), "COM12/COM3");
    EXPECT_EQ(back.bench, everythingKept().bench);
}

TEST(KeptSettings, ABenchWithoutARatioComesBackWithout) {
    KeptSettings kept;
    // A bench whose ratio line is missing counts as damaged, so having no ratio must itself be
    // written down and read back as none.
    kept.bench = KeptBench{{2, 5}, std::nullopt};
    const KeptSettingsRead read = keptSettingsFrom(settingsValuesOf(kept));
    EXPECT_TRUE(read.damagedGroups.isEmpty());
    EXPECT_EQ(read.settings.bench, kept.bench);
}

// A missing group is not a damaged one: on a first start nothing may be reported, and each setting
// stays empty so that the window can use its own.
TEST(KeptSettings, NothingKeptIsNothingDamaged) {
    const KeptSettingsRead read = keptSettingsFrom({});
    EXPECT_TRUE(read.damagedGroups.isEmpty());
    EXPECT_FALSE(read.settings.portNumber);
    EXPECT_FALSE(read.settings.run);
    EXPECT_FALSE(read.settings.window);
    EXPECT_FALSE(read.settings.saveFilterIndex);
    EXPECT_FALSE(read.settings.webPage);
    EXPECT_FALSE(read.settings.webServing);
    EXPECT_FALSE(read.settings.bench);
}

TEST(KeptSettings, ARefusedValueSendsItsGroupBackAsDesigned) {
    // Each row below copies this set and changes values of a single group, so the other groups
    // must come through untouched.
    const SettingsValues good = settingsValuesOf(everythingKept());
    // Most rows sit just past a limit, such as 65536 for 16 bits or 10001 for a time of at most
    // 10000. The long run is different: 65535 s and 40000 points are each allowed, but their
    // product, 2621400000, exceeds the signed 32-bit maximum of 2147483647.
    const Damage damages[] = {
        {"a port that is no listed name", with(good, "port/last", "/dev/ttyS0"), "port"},
        {"a port beyond the list", with(good, "port/last", "COM26"), "port"},
        {"an interval that is no number", with(good, "run/interval_s", "sixty"), "run"},
        {"a negative interval", with(good, "run/interval_s", "-5"), "run"},
        {"an interval beyond 16 bits", with(good, "run/interval_s", "65536"), "run"},
        {"a time beyond 10000", with(good, "run/total_time", "10001"), "run"},
        {"an unknown unit", with(good, "run/time_unit", "Days"), "run"},
        {"points beyond the most a run holds", with(good, "run/total_points", "10000001"), "run"},
        {"a run of more seconds than 32 bits hold",
         with(with(good, "run/interval_s", "65535"), "run/total_points", "40000"), "run"},
        {"half a run", without(good, "run/total_points"), "run"},
        {"a window of no width", with(good, "window/width", "0"), "window"},
        {"a window far off any screen", with(good, "window/left", "1000000"), "window"},
        {"a flag that is neither", with(good, "window/maximized", "yes"), "window"},
        {"a relative save folder", with(good, "save/folder", "runs"), "save"},
        {"a filter beyond the list", with(good, "save/filter", "12"), "save"},
        {"a window flag that is neither", with(good, "view/alignment", "1"), "view"},
        {"smoothing beyond the most", with(good, "alignment/smoothing", "101"), "alignment"},
        {"a web address that is a name", with(good, "web/address", "lab-pc"), "web"},
        {"a web port beyond 16 bits", with(good, "web/port", "65536"), "web"},
        {"a relative token file", with(good, "web/token_file", "token"), "web"},
        {"a serving flag that is neither", with(good, "web/serving", "on"), "web"},
        {"a bench of one meter", with(good, "bench/ports", "COM3"), "bench"},
        {"a bench port twice", with(good, "bench/ports", "COM3 COM12 COM3"), "bench"},
        {"a bench port that is a path", with(good, "bench/ports", "COM3 /dev/ttyUSB0"), "bench"},
        {"a bench port beyond the list", with(good, "bench/ports", "COM3 COM26"), "bench"},
        {"a bench beyond its most meters",
         with(good, "bench/ports", "COM1 COM2 COM3 COM4 COM5 COM6 COM7 COM8 COM9"), "bench"},
        {"a ratio of a meter off the bench", with(good, "bench/ratio", "COM12/COM7"), "bench"},
        {"a ratio of a meter over itself", with(good, "bench/ratio", "COM3/COM3"), "bench"},
        {"a ratio that names no two meters", with(good, "bench/ratio", "COM12"), "bench"},
        {"a ratio naming a port unlike the list", with(good, "bench/ratio", "com12/COM3"), "bench"},
        {"a bench without its ratio line", without(good, "bench/ratio"), "bench"},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        const KeptSettingsRead read = keptSettingsFrom(damage.values);
        // The whole list is compared, so the group must be named once and no other group with it.
        EXPECT_EQ(read.damagedGroups, QStringList({damage.group}));
        const KeptSettings& kept = read.settings;
        // Each line holds for both outcomes: the setting is there exactly when its group is not
        // the damaged one. One bad value drops its whole group, so a wrong total time also takes
        // the valid interval with it.
        EXPECT_EQ(kept.portNumber.has_value(), damage.group != "port");
        EXPECT_EQ(kept.run.has_value(), damage.group != "run");
        EXPECT_EQ(kept.window.has_value(), damage.group != "window");
        // The filter stands for the save group, so a relative folder must cost the valid filter as
        // well.
        EXPECT_EQ(kept.saveFilterIndex.has_value(), damage.group != "save");
        // This is a plain flag without an empty state. The check works because the good set has it
        // true and a refused group falls back to false, even when the bad value was the alignment
        // flag.
        EXPECT_EQ(kept.statisticsOpen, damage.group != "view");
        EXPECT_EQ(kept.alignmentSmoothing.has_value(), damage.group != "alignment");
        EXPECT_EQ(kept.webPage.has_value(), damage.group != "web");
        EXPECT_EQ(kept.bench.has_value(), damage.group != "bench");
    }
}

TEST(KeptSettings, TellTheFileThatCouldNotBeUsedInOneLine) {
    const QString path = QStringLiteral("/home/ann/.config/laserpower/laserpower.conf");
    using State = StoredSettings::State;
    // A file read without damage is the normal case and writes nothing on standard error.
    EXPECT_EQ(keptSettingsNotice(path, State::Read, {}), std::nullopt);
    // Missing, unreadable and damaged files each have their own wording, so an operator can tell a
    // first start from a file that needs attention. All name the path.
    EXPECT_EQ(keptSettingsNotice(path, State::Missing, {}),
              "laserpower: no settings kept in " + path + " yet; starting as designed");
    EXPECT_EQ(keptSettingsNotice(path, State::Unreadable, {}),
              "laserpower: cannot read the settings in " + path + "; starting as designed");
    EXPECT_EQ(keptSettingsNotice(path, State::Damaged, {}),
              "laserpower: the settings in " + path + " are damaged; starting as designed");
    // Here the file itself could be read, so only the groups listed go back to their design, and
    // several are joined into one line.
    EXPECT_EQ(keptSettingsNotice(path, State::Read, {"run", "window"}),
              "laserpower: damaged settings in " + path +
                  " (run, window); these start as designed");
}

} // namespace
} // namespace kept_settings_test
