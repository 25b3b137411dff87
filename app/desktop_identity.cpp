// SPDX-License-Identifier: MIT
// How the desktop recognises the program.
#include "desktop_identity.h"

#include <QGuiApplication>
#include <QIcon>

void setDesktopIdentity(QGuiApplication& application) {
    // The PNG is rendered from the SVG at build time, so showing it needs no image plugin.
    application.setWindowIcon(QIcon(QStringLiteral(":/icons/laserpower.png")));
    // Wayland compositors match the window to its menu entry, and take its icon, by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(LASERPOWER_DESKTOP_ID));
}
