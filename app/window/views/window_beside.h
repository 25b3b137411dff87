// SPDX-License-Identifier: MIT
// The small windows of the View menu open beside the main window rather than over its chart.
#pragma once

#include <QWidget>

// Which end of the owner's right-hand edge a window lines up with, so that two of them open
// without covering each other.
enum class BesideEnd { Top, Bottom };

// Shows `window` beside its owner's frame, lined up with `end`, or raises it where it is when it
// is already open.
void openBeside(QWidget& window, const QWidget& owner, BesideEnd end);
