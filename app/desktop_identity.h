// SPDX-License-Identifier: MIT
// How the desktop recognises the program: its icon on the window and the menu entry it belongs to.
#pragma once

class QGuiApplication;

void setDesktopIdentity(QGuiApplication& application);
