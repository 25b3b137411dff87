// SPDX-License-Identifier: MIT
// A benchmark's own state and settings folders, removed when it ends: its runs' journals never
// reach the operator's folder, old journals there never stop a benchmark with a notice, and
// nothing it does touches the operator's settings.
#pragma once

#include <QFile>
#include <QTemporaryDir>

class PrivateStateFolder {
public:
    PrivateStateFolder() {
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_folder.filePath(QStringLiteral("state"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_folder.filePath(QStringLiteral("config"))));
        // The meters it holds are served in a folder of its own, 0700 as made.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_folder.path()));
    }

private:
    QTemporaryDir m_folder;
};
