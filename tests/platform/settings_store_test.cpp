// SPDX-License-Identifier: MIT
// The settings file: values come back as written, and a file that is missing, cannot be read or
// is damaged is told apart from one that was read; a damaged one is replaced whole by the next
// write.
#include "settings_store.h"

#include "qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace settings_store_test {
namespace {

class SettingsFile : public testing::Test {
protected:
    QString path() const { return folder.filePath(QStringLiteral("laserpower/laserpower.conf")); }

    void putFile(const QByteArray& bytes) const {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir folder;
    SettingsStore store{path()};
};

TEST_F(SettingsFile, ValuesComeBackAsWrittenInANewFolder) {
    const SettingsValues values{
        {"port/last", "COM3"},
        {"save/folder", "/home/ann/runs, 2026/über"},
        {"save/note", "@starts like a Qt type"},
        {"run/total_points", "720"},
    };
    ASSERT_TRUE(store.write(values));
    const StoredSettings stored = store.read();
    EXPECT_EQ(stored.state, StoredSettings::State::Read);
    EXPECT_EQ(stored.values, values);

    ASSERT_TRUE(store.write({{"port/last", "COM4"}}));
    EXPECT_EQ(store.read().values, SettingsValues({{"port/last", "COM4"}}))
        << "a write replaces the file whole";
}

TEST_F(SettingsFile, TellsAMissingAnUnreadableAndADamagedFile) {
    EXPECT_EQ(store.read().state, StoredSettings::State::Missing);

    QDir().mkpath(path());
    EXPECT_EQ(store.read().state, StoredSettings::State::Unreadable) << "a folder in its place";
    EXPECT_FALSE(store.write({{"port/last", "COM1"}}));
    QDir(path()).removeRecursively();

    putFile("[run]\ninterval_s=60\nthis line is no setting\n");
    const StoredSettings damaged = store.read();
    EXPECT_EQ(damaged.state, StoredSettings::State::Damaged);
    EXPECT_TRUE(damaged.values.empty()) << "nothing of a damaged file is used";

    ASSERT_TRUE(store.write({{"port/last", "COM2"}}));
    const StoredSettings rewritten = store.read();
    EXPECT_EQ(rewritten.state, StoredSettings::State::Read);
    EXPECT_EQ(rewritten.values, SettingsValues({{"port/last", "COM2"}}));
}

TEST_F(SettingsFile, TheOperatorsFileFollowsTheConfigurationHome) {
    // The test program's own configuration home, never the operator's.
    const QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_FALSE(home.isEmpty());
    EXPECT_EQ(SettingsStore::userFile("laserpower", "laserpower"),
              home + QStringLiteral("/laserpower/laserpower.conf"));
}

} // namespace
} // namespace settings_store_test
