// SPDX-License-Identifier: MIT
#include "kept_settings.h"

#include "alignment_tracker.h"
#include "port_names.h"
#include "run_channels.h"
#include "run_settings.h"

#include <QDir>
#include <array>

namespace {

// Turns the stored key and value texts into typed settings and back, using the same keys both
// ways. The part before the slash is a group that stands or falls as one: a reader collects what
// is missing or refused while its values are read, and its verdict comes last. A group wholly
// absent leaves the defaults quietly; one partly there or refused leaves them too, and is named
// for the notice. Renaming run/total_time alone would thus make a run kept under the old key read
// as damaged, since its other three keys are still found.
const QString kPort = QStringLiteral("port/last");
const QString kInterval = QStringLiteral("run/interval_s");
const QString kTime = QStringLiteral("run/total_time");
const QString kTimeUnit = QStringLiteral("run/time_unit");
const QString kPoints = QStringLiteral("run/total_points");
const QString kLeft = QStringLiteral("window/left");
const QString kTop = QStringLiteral("window/top");
const QString kWidth = QStringLiteral("window/width");
const QString kHeight = QStringLiteral("window/height");
const QString kMaximized = QStringLiteral("window/maximized");
const QString kSaveFolder = QStringLiteral("save/folder");
const QString kSaveFilter = QStringLiteral("save/filter");
const QString kStatisticsOpen = QStringLiteral("view/statistics");
const QString kAlignmentOpen = QStringLiteral("view/alignment");
const QString kSmoothing = QStringLiteral("alignment/smoothing");
const QString kWebAddress = QStringLiteral("web/address");
const QString kWebPort = QStringLiteral("web/port");
const QString kWebTokenFile = QStringLiteral("web/token_file");
const QString kWebServing = QStringLiteral("web/serving");
const QString kBenchPorts = QStringLiteral("bench/ports");
const QString kBenchRatio = QStringLiteral("bench/ratio");

// The unit list's entries, by index.
const std::array<QString, 3> kTimeUnits = {QStringLiteral("Snd"), QStringLiteral("Min"),
                                           QStringLiteral("Hrs")};

// Far beyond any screen, yet small enough that no sum of them overflows.
constexpr int kMaxCoordinate = 100'000;
// An index may pass this bound and still exceed the formats a dialog offers. chooseSaveTarget
// clamps it then: with two formats, 9 gives the second.
constexpr int kMaxFilterIndex = 9;

// The values of one group as they are read: each one refused or taken, and whether any of the
// group's keys was there at all.
class GroupReader {
public:
    // The value map and the damaged list are held by reference, so both must outlive the reader.
    // Passing a reader by value is fine: a copy still appends to the caller's list.
    GroupReader(const SettingsValues& values, QString group, QStringList& damaged)
        : m_values(values), m_group(std::move(group)), m_damaged(damaged) {}

    // A missing key is recorded apart from a refused value, because complete() lets a group with
    // no keys at all pass without a complaint. An empty text counts as present.
    std::optional<QString> text(const QString& key) {
        const auto found = m_values.find(key);
        if (found == m_values.end()) {
            m_missing = true;
            return std::nullopt;
        }
        m_present = true;
        return found->second;
    }

    // Both bounds are included. A missing key returns early and is not also marked refused.
    std::optional<std::int64_t> number(const QString& key, std::int64_t low, std::int64_t high) {
        const std::optional<QString> value = text(key);
        if (!value) {
            return std::nullopt;
        }
        // Text such as "12x" leaves ok false, so it is refused even where 0 lies in the range.
        bool ok = false;
        const qlonglong number = value->toLongLong(&ok);
        return accept(ok && number >= low && number <= high, number);
    }

    std::optional<bool> flag(const QString& key) {
        const std::optional<QString> value = text(key);
        if (!value) {
            return std::nullopt;
        }
        // The match is exact: "True" or "1" is refused, not read as false.
        const bool isTrue = *value == QStringLiteral("true");
        return accept(isTrue || *value == QStringLiteral("false"), isTrue);
    }

    // A refusal sticks to the whole group, so callers may ignore the result and use this for
    // checks that span several values. Nothing clears it again.
    template <class Value> std::optional<Value> accept(bool valid, Value value) {
        if (!valid) {
            m_refused = true;
            return std::nullopt;
        }
        return value;
    }

    // True when the group was written whole and every value of it taken; a group partly there
    // is refused too.
    bool complete() {
        // Call this once, after the last read and check: a later refusal would go unnoticed, and a
        // second call would list a damaged group twice. With three of the four run keys there,
        // present and missing are both set, so the group is damaged.
        const bool whole = m_present && !m_missing && !m_refused;
        if (m_present && !whole) {
            m_damaged << m_group;
        }
        return whole;
    }

private:
    const SettingsValues& m_values;
    QString m_group;
    QStringList& m_damaged;
    bool m_present = false;
    bool m_missing = false;
    bool m_refused = false;
};

// The number of a port as the list names it ("COM12"); nothing for any other name.
std::optional<int> keptPortNumber(const QString& name) {
    // 0 stands in for a name with no port number. The prefix is tested as well as the range, so a
    // device name of another form is refused even when its number would fit.
    const int number = portNumberOfDeviceName(name).value_or(0);
    const bool listed = number >= kFirstListedPort && number <= kLastListedPort &&
                        name.startsWith(QStringLiteral("COM"));
    return listed ? std::optional<int>(number) : std::nullopt;
}

// With a single key, the group is either absent, which is no damage, or judged by its name alone.
std::optional<int> portFrom(GroupReader reader) {
    const std::optional<QString> name = reader.text(kPort);
    const std::optional<int> number = name ? keptPortNumber(*name) : std::nullopt;
    const std::optional<int> port =
        name ? reader.accept(number.has_value(), number.value_or(0)) : std::nullopt;
    return reader.complete() ? port : std::nullopt;
}

// The same rules as typing the values in: each is one the fields would take.
std::optional<KeptRunSettings> runFrom(GroupReader reader) {
    const auto interval = reader.number(kInterval, 0, kMaxIntervalSec);
    const auto time = reader.number(kTime, 0, kMaxTimeValue);
    const std::optional<QString> unit = reader.text(kTimeUnit);
    // An unknown unit gives the index past the end: "Min" gives 1, while "Day" gives 3, which the
    // check below refuses because it is not less than 3.
    const auto unitIndex =
        unit ? std::find(kTimeUnits.begin(), kTimeUnits.end(), *unit) - kTimeUnits.begin() : 0;
    if (unit) {
        reader.accept(unitIndex < std::ssize(kTimeUnits), unitIndex);
    }
    const auto points = reader.number(kPoints, 0, kMaxPoints);
    // The points must also be possible at this interval. When either is absent the group has
    // already failed, so there is nothing to compare. Whether the time agrees with them is found
    // out later, when typeRunSettings types them all in.
    if (interval && points) {
        reader.accept(
            totalPointsFromEntry(*points, static_cast<std::uint16_t>(*interval)).has_value(),
            *points);
    }
    // Past this test every value above was found and taken, which is what makes the dereferences
    // below valid.
    if (!reader.complete()) {
        return std::nullopt;
    }
    return KeptRunSettings{static_cast<std::uint16_t>(*interval), static_cast<std::int32_t>(*time),
                           static_cast<int>(unitIndex), static_cast<std::int32_t>(*points)};
}

std::optional<KeptWindowPlace> windowFrom(GroupReader reader) {
    // Negative positions are taken, as a screen can lie left of or above the primary one. Width
    // and height start at 1, so an empty window is refused.
    const auto left = reader.number(kLeft, -kMaxCoordinate, kMaxCoordinate);
    const auto top = reader.number(kTop, -kMaxCoordinate, kMaxCoordinate);
    const auto width = reader.number(kWidth, 1, kMaxCoordinate);
    const auto height = reader.number(kHeight, 1, kMaxCoordinate);
    const auto maximized = reader.flag(kMaximized);
    if (!reader.complete()) {
        return std::nullopt;
    }
    return KeptWindowPlace{QPoint(int(*left), int(*top)), QSize(int(*width), int(*height)),
                           *maximized};
}

// Folder and filter are set together or not at all, so the settings are filled in place instead of
// returning one value.
void saveFrom(GroupReader reader, KeptSettings& settings) {
    const std::optional<QString> folder = reader.text(kSaveFolder);
    // A relative folder would depend on the directory the program is started from. An empty one is
    // not absolute either, which is why settingsValuesOf writes no group for it.
    if (folder) {
        reader.accept(QDir::isAbsolutePath(*folder), true);
    }
    const auto filter = reader.number(kSaveFilter, 1, kMaxFilterIndex);
    if (reader.complete()) {
        settings.saveFolder = *folder;
        settings.saveFilterIndex = int(*filter);
    }
}

void viewFrom(GroupReader reader, KeptSettings& settings) {
    // Both flags are read before the verdict, so a lone one marks the group damaged and neither
    // window is reopened.
    const auto statistics = reader.flag(kStatisticsOpen);
    const auto alignment = reader.flag(kAlignmentOpen);
    if (reader.complete()) {
        settings.statisticsOpen = *statistics;
        settings.alignmentOpen = *alignment;
    }
}

std::optional<int> smoothingFrom(GroupReader reader) {
    const auto smoothing = reader.number(kSmoothing, 1, AlignmentTracker::kMaxSmoothing);
    return reader.complete() ? std::optional<int>(int(*smoothing)) : std::nullopt;
}

// A page the window could have served: its address numeric, its token file named in full.
void webPageFrom(GroupReader reader, KeptSettings& settings) {
    const std::optional<QString> address = reader.text(kWebAddress);
    // The range is exactly what quint16 holds, so the casts below lose nothing.
    const auto port = reader.number(kWebPort, 0, 65535);
    const std::optional<QString> tokenFile = reader.text(kWebTokenFile);
    const auto serving = reader.flag(kWebServing);
    // The address is checked together with its port, so this waits until both have been read.
    if (address && port) {
        reader.accept(webAddressOf(*address, quint16(*port)).has_value(), true);
    }
    // An empty name passes as it is. Whether a named file exists is not tested here, so one
    // deleted since does not count as damaged settings.
    if (tokenFile) {
        reader.accept(tokenFile->isEmpty() || QDir::isAbsolutePath(*tokenFile), true);
    }
    if (reader.complete()) {
        settings.webPage = WebPageChoice{*address, quint16(*port), *tokenFile};
        settings.webServing = *serving;
    }
}

// "COM1 COM3": two meters or more, each a listed port, none twice; the ratio, when there is one,
// "COM3/COM1" of two of them, or empty.
std::optional<KeptBench> benchFrom(GroupReader reader) {
    // Both keys are read at once, so a bench without a ratio key is refused even when its ports
    // are right.
    const std::optional<QString> ports = reader.text(kBenchPorts);
    const std::optional<QString> ratio = reader.text(kBenchRatio);
    KeptBench bench;
    bool valid = ports.has_value();
    // Extra spaces are skipped. An empty list runs no turn here and fails the size test below.
    for (const QString& name : ports.value_or(QString()).split(u' ', Qt::SkipEmptyParts)) {
        const int number = keptPortNumber(name).value_or(0);
        // Counted before the number is added, so it sees the earlier ports alone: in "COM1 COM3
        // COM1" the third finds one COM1 already and the bench is refused.
        valid = valid && number != 0 && std::ranges::count(bench.portNumbers, number) == 0;
        bench.portNumbers.push_back(number);
    }
    // The order of the ports is kept, and it matters: offerKeptBench compares the first with the
    // open meter and opens the rest.
    valid = valid && bench.portNumbers.size() >= 2 && bench.portNumbers.size() <= kMaxBenchMeters;
    if (ratio && !ratio->isEmpty()) {
        // Text that does not parse leaves the ratio empty, and the test below then stops before it
        // looks inside.
        bench.ratio = parseRatioName(ratio->toStdString());
        // Ports are matched by number. On "COM1 COM3" the ratio "COM3/COM1" passes, while
        // "COM3/COM5" fails because 5 is counted 0 times.
        const auto onBench = [&bench](const std::string& name) {
            const int number = keptPortNumber(QString::fromStdString(name)).value_or(0);
            return number != 0 && std::ranges::count(bench.portNumbers, number) == 1;
        };
        valid = valid && bench.ratio && bench.ratio->numerator != bench.ratio->denominator &&
                onBench(bench.ratio->numerator) && onBench(bench.ratio->denominator);
    }
    if (ports) {
        reader.accept(valid, true);
    }
    return reader.complete() ? std::optional<KeptBench>(bench) : std::nullopt;
}

// These two words must stay the ones GroupReader::flag() accepts, or written flags would come back
// as damage.
QString flagText(bool flag) {
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// Each group gets a reader of its own, so damage in one leaves the others in force. The order of
// the calls is the order of the names in the notice: a bad run and a bad web page read "run, web".
KeptSettingsRead keptSettingsFrom(const SettingsValues& values) {
    KeptSettingsRead read;
    QStringList& damaged = read.damagedGroups;
    KeptSettings& settings = read.settings;
    settings.portNumber = portFrom({values, QStringLiteral("port"), damaged});
    settings.run = runFrom({values, QStringLiteral("run"), damaged});
    settings.window = windowFrom({values, QStringLiteral("window"), damaged});
    saveFrom({values, QStringLiteral("save"), damaged}, settings);
    viewFrom({values, QStringLiteral("view"), damaged}, settings);
    settings.alignmentSmoothing = smoothingFrom({values, QStringLiteral("alignment"), damaged});
    webPageFrom({values, QStringLiteral("web"), damaged}, settings);
    settings.bench = benchFrom({values, QStringLiteral("bench"), damaged});
    return read;
}

// A group is written whole or left out, because a part of one would be refused at the next read.
// An empty option writes no key and reads back as absent, not damaged.
SettingsValues settingsValuesOf(const KeptSettings& settings) {
    SettingsValues values;
    if (settings.portNumber) {
        values[kPort] = portListName(*settings.portNumber);
    }
    if (const std::optional<KeptRunSettings>& run = settings.run) {
        values[kInterval] = QString::number(run->intervalSec);
        values[kTime] = QString::number(run->timeValue);
        // An index outside 0 to 2 throws here, a negative one too since the cast makes it huge.
        // keepSettings checks the unit before it stores a run.
        values[kTimeUnit] = kTimeUnits.at(static_cast<std::size_t>(run->unitIndex));
        values[kPoints] = QString::number(run->totalPoints);
    }
    if (const std::optional<KeptWindowPlace>& window = settings.window) {
        values[kLeft] = QString::number(window->position.x());
        values[kTop] = QString::number(window->position.y());
        values[kWidth] = QString::number(window->size.width());
        values[kHeight] = QString::number(window->size.height());
        values[kMaximized] = flagText(window->maximized);
    }
    if (!settings.saveFolder.isEmpty() && settings.saveFilterIndex) {
        values[kSaveFolder] = settings.saveFolder;
        values[kSaveFilter] = QString::number(*settings.saveFilterIndex);
    }
    // Written without a condition: closed windows are kept as "false", not as missing keys.
    values[kStatisticsOpen] = flagText(settings.statisticsOpen);
    values[kAlignmentOpen] = flagText(settings.alignmentOpen);
    if (settings.alignmentSmoothing) {
        values[kSmoothing] = QString::number(*settings.alignmentSmoothing);
    }
    // The serving flag goes with the page it belongs to; alone it would make a partial group.
    if (const std::optional<WebPageChoice>& page = settings.webPage) {
        values[kWebAddress] = page->address;
        values[kWebPort] = QString::number(page->port);
        values[kWebTokenFile] = page->tokenFile;
        values[kWebServing] = flagText(settings.webServing);
    }
    if (const std::optional<KeptBench>& bench = settings.bench) {
        QStringList ports;
        for (const int number : bench->portNumbers) {
            ports << portListName(number);
        }
        values[kBenchPorts] = ports.join(u' ');
        // The key is written even without a ratio, with an empty text, because benchFrom takes a
        // missing one as damage.
        values[kBenchRatio] =
            bench->ratio ? QString::fromStdString(ratioName(*bench->ratio)) : QString();
    }
    return values;
}

// The state of the whole store is told first, and the damaged groups are named just when it could
// be read. Nothing is returned when there is nothing to tell.
std::optional<QString> keptSettingsNotice(const QString& path, StoredSettings::State state,
                                          const QStringList& damagedGroups) {
    switch (state) {
    case StoredSettings::State::Missing:
        return QStringLiteral("laserpower: no settings kept in %1 yet; starting as designed")
            .arg(path);
    case StoredSettings::State::Unreadable:
        return QStringLiteral("laserpower: cannot read the settings in %1; starting as designed")
            .arg(path);
    case StoredSettings::State::Damaged:
        return QStringLiteral("laserpower: the settings in %1 are damaged; starting as designed")
            .arg(path);
    case StoredSettings::State::Read:
        break;
    }
    if (damagedGroups.isEmpty()) {
        return std::nullopt;
    }
    // Both texts go in with one call, so a path that happens to contain "%2" is not itself filled
    // in.
    return QStringLiteral("laserpower: damaged settings in %1 (%2); these start as designed")
        .arg(path, damagedGroups.join(QStringLiteral(", ")));
}
