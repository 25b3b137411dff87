// SPDX-License-Identifier: MIT
// The operator's choice of a port in the port-selection window, seen through to its answer.
#pragma once

#include "form1.h"

#include <QCoreApplication>
#include <QElapsedTimer>

// Types `text` into the port list and presses OK. Opening a port that another program holds
// waits for a laserpower that may serve it; the event loop runs until the window has its answer.
inline void choosePort(TForm1& form, const QString& text) {
    form.ComboBox1->setText(text);
    form.BitBtn1->click();
    QElapsedTimer waited;
    waited.start();
    while (!form.BitBtn1->isEnabled() && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}
