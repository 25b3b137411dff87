// SPDX-License-Identifier: MIT
// Test entry: one QApplication for the whole program, headless unless a platform is asked for,
// with its run journals, settings and meter sockets in folders of its own rather than the user's.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    testing::InitGoogleTest(&argc, argv);
    // Before the application, whose platform may already read its settings.
    const QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
    QApplication app(argc, argv);
    const QTemporaryDir stateHome;
    qputenv("XDG_STATE_HOME", QFile::encodeName(stateHome.path()));
    // The meters its programs hold are served in a folder of its own, 0700 as made.
    const QTemporaryDir runtimeHome;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeHome.path()));
    return RUN_ALL_TESTS();
}
