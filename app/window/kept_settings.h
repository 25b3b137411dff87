// SPDX-License-Identifier: MIT
// What the window keeps between runs of the program, and the rules that turn it into the text
// values of its settings file and back: a value that is not one the window could have written is
// refused, and its group falls back to the window as designed.
#pragma once

#include "power_ratio.h"
#include "settings_store.h"
#include "web_page_choice.h"

#include <QPoint>
#include <QSize>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

// The run settings as the operator last left them; restored by typing them in again.
struct KeptRunSettings {
    std::uint16_t intervalSec = 60;
    std::int32_t timeValue = 60;
    int unitIndex = 1;
    std::int32_t totalPoints = 60;
};

struct KeptWindowPlace {
    QPoint position;
    QSize size;
    bool maximized = false;
};

// The meters of the bench last left with more than one, by port number in bench order, and the
// ratio shown; offered again at the next start, never opened without asking.
struct KeptBench {
    std::vector<int> portNumbers;
    std::optional<RatioChoice> ratio;
    bool operator==(const KeptBench&) const = default;
};

struct KeptSettings {
    // The port last opened; only ever preselected in the list, never opened without OK.
    std::optional<int> portNumber;
    std::optional<KeptRunSettings> run;
    std::optional<KeptWindowPlace> window;
    // Where the last file was saved, and the filter chosen there (from 1).
    QString saveFolder;
    std::optional<int> saveFilterIndex;
    bool statisticsOpen = false;
    bool alignmentOpen = false;
    std::optional<int> alignmentSmoothing;
    // The web page last served, and whether it was still served when the window closed.
    std::optional<WebPageChoice> webPage;
    bool webServing = false;
    std::optional<KeptBench> bench;
};

struct KeptSettingsRead {
    KeptSettings settings;
    // The groups whose values were refused ("run", "window", ...).
    QStringList damagedGroups;
};

KeptSettingsRead keptSettingsFrom(const SettingsValues& values);
SettingsValues settingsValuesOf(const KeptSettings& settings);

// The one line for standard error when the file could not be used as it is: missing, unreadable,
// damaged, or holding values that were refused; nothing when it was used whole.
std::optional<QString> keptSettingsNotice(const QString& path, StoredSettings::State state,
                                          const QStringList& damagedGroups);
