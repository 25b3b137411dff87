// SPDX-License-Identifier: MIT
// The file of settings a program keeps between its runs, read and written whole as text values
// by key ("group/name") in the INI form QSettings writes.
#pragma once

#include <QString>
#include <map>

using SettingsValues = std::map<QString, QString>;

struct StoredSettings {
    enum class State { Read, Missing, Unreadable, Damaged };
    State state = State::Missing;
    // Only what a file that could be read holds.
    SettingsValues values;
};

class SettingsStore {
public:
    // The operator's own file: $XDG_CONFIG_HOME/<organisation>/<application>.conf, with
    // ~/.config when that is unset.
    static QString userFile(const QString& organisation, const QString& application);

    explicit SettingsStore(QString path) : m_path(std::move(path)) {}
    const QString& path() const { return m_path; }

    StoredSettings read() const;
    // Replaces the file, once written whole, by one holding exactly `values`, creating its folder
    // when needed; false when that cannot be done.
    bool write(const SettingsValues& values) const;

private:
    QString m_path;
};
