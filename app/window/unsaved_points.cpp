// SPDX-License-Identifier: MIT
#include "unsaved_points.h"

#include "listed_names.h"

#include <QStringList>
#include <algorithm>
#include <map>

namespace {

// "COM4's", "COM4's and COM2's", "COM4's, COM2's and COM3/COM1's".
QString possessives(const QStringList& names) {
    QStringList owners;
    for (const QString& name : names) {
        owners << name + QStringLiteral("'s");
    }
    return listed(owners);
}

} // namespace

QString unsavedPointsText(const std::vector<UnsavedChannel>& channels) {
    // The channels by their unsaved points, most first; those with none are saved.
    std::map<std::int64_t, QStringList, std::greater<>> byCount;
    for (const UnsavedChannel& channel : channels) {
        if (channel.points > 0) {
            byCount[channel.points] << channel.name;
        }
    }
    const std::int64_t most = byCount.empty() ? 0 : byCount.begin()->first;
    // One distinct count is not enough for the short sentence, because saved channels never enter
    // the map. With COM4 at 20 and COM1 at 0 the map has one entry, but all_of fails on the 0, so
    // COM4 is named.
    if (byCount.size() <= 1 &&
        std::ranges::all_of(channels, [&](const UnsavedChannel& c) { return c.points == most; })) {
        return QStringLiteral("The run's %1 points have not been saved.").arg(most);
    }
    QStringList parts;
    for (const auto& [count, names] : byCount) {
        // The first part alone carries the word "points". COM4 at 20 and COM1 at 5 give "COM4's 20
        // points" and "COM1's last 5". Both arguments go in one call, so a "%2" inside a name is
        // left alone.
        parts << (parts.isEmpty() ? QStringLiteral("%1 %2 points") : QStringLiteral("%1 last %2"))
                     .arg(possessives(names), QString::number(count));
    }
    return QStringLiteral("%1 have not been saved.").arg(parts.join(QStringLiteral(" and ")));
}
