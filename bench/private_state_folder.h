// SPDX-License-Identifier: MIT
// A benchmark's own state folder, removed when it ends: its runs' journals never reach the
// operator's folder, and old journals there never stop a benchmark with a notice.
#pragma once

#include <QFile>
#include <QTemporaryDir>

class PrivateStateFolder {
public:
    PrivateStateFolder() { qputenv("XDG_STATE_HOME", QFile::encodeName(m_folder.path())); }

private:
    QTemporaryDir m_folder;
};
