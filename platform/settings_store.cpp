// SPDX-License-Identifier: MIT
#include "settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

QString SettingsStore::userFile(const QString& organisation, const QString& application) {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, organisation, application)
        .fileName();
}

StoredSettings SettingsStore::read() const {
    const QFileInfo file(m_path);
    if (!file.exists()) {
        return {StoredSettings::State::Missing, {}};
    }
    // QSettings reads a file it cannot open as an empty one.
    if (QFile probe(m_path); !file.isFile() || !probe.open(QIODevice::ReadOnly)) {
        return {StoredSettings::State::Unreadable, {}};
    }
    const QSettings settings(m_path, QSettings::NativeFormat);
    StoredSettings stored{StoredSettings::State::Read, {}};
    for (const QString& key : settings.allKeys()) {
        stored.values[key] = settings.value(key).toString();
    }
    // QSettings parses a group's lines only once its keys are asked for, and only then finds a
    // line that is no setting.
    if (settings.status() != QSettings::NoError) {
        return {settings.status() == QSettings::FormatError ? StoredSettings::State::Damaged
                                                            : StoredSettings::State::Unreadable,
                {}};
    }
    return stored;
}

bool SettingsStore::write(const SettingsValues& values) const {
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) {
        return false;
    }
    QSettings settings(m_path, QSettings::NativeFormat);
    // A damaged file is written anew rather than merged with what could be made of it.
    settings.clear();
    for (const auto& [key, value] : values) {
        settings.setValue(key, value);
    }
    settings.sync();
    // A format error found while reading the old file stays the status after the new one is
    // written; only an access error means the write failed.
    return settings.status() != QSettings::AccessError;
}
