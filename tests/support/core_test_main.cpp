// SPDX-License-Identifier: MIT
// Test entry for the layers below the window: a core application only, so nothing these tests
// reach can need a window system, with run journals and settings in folders of the test's own.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
    QCoreApplication app(argc, argv);
    const QTemporaryDir stateHome;
    qputenv("XDG_STATE_HOME", QFile::encodeName(stateHome.path()));
    // The meters its programs hold are served in a folder of its own, 0700 as made.
    const QTemporaryDir runtimeHome;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeHome.path()));
    return RUN_ALL_TESTS();
}
