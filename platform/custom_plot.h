// SPDX-License-Identifier: MIT
// QCustomPlot at half its cost to compile. Its header includes the whole of Qt Print Support, and
// through it every header of Qt Widgets, for the two classes it uses; every file that draws a chart
// paid for parsing them. Include this, never qcustomplot.h itself.
#pragma once

// Print Support's all-in-one header, marked as read: qcustomplot.h's include of it then adds
// nothing, and the two classes it needs come in on their own.
#ifndef QT_QTPRINTSUPPORT_MODULE_H
#define QT_QTPRINTSUPPORT_MODULE_H
#endif
#include <QPrinter>
#include <QWidget>
#include <qcustomplot.h>
