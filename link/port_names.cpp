// SPDX-License-Identifier: MIT
// The port names the operator sees and types ("COM7") and the device names formed from them.
#include "port_names.h"

#include <QRegularExpression>

namespace {

const QString kDevicePrefix = QStringLiteral("\\\\.\\");
const QString kSharedMark = QStringLiteral(" (shared)");

} // namespace

QString portListName(int number) {
    return QStringLiteral("COM") + QString::number(number);
}

QString sharedPortListName(int number) {
    return portListName(number) + kSharedMark;
}

QString withoutSharedMark(const QString& chosenText) {
    return chosenText.endsWith(kSharedMark) ? chosenText.chopped(kSharedMark.size()) : chosenText;
}

QString portNumberPart(const QString& chosenText) {
    return chosenText.mid(3);
}

QString portDeviceName(int number, const QString& chosenText) {
    return number >= 10 ? kDevicePrefix + portListName(number) : chosenText;
}

std::optional<int> portNumberOfDeviceName(const QString& deviceName) {
    // Device names are case-insensitive, as the original platform's are.
    static const QRegularExpression pattern(
        QStringLiteral("^(?:\\\\\\\\\\.\\\\)?COM([1-9][0-9]{0,8})$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(deviceName);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const int number = match.captured(1).toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}
