// SPDX-License-Identifier: MIT
// The window as the operator leaves it after choosing COM1 of a ports folder: the program's clock,
// the port open and the polling cycle running on the real timer, its journals in a state folder
// of its own, and any box ending the benchmark instead of waiting for an answer.
#pragma once

#include "form1.h"
#include "port_meter.h"
#include "private_state_folder.h"
#include "unattended_dialogs.h"

#include <functional>

class ConnectedWindow {
public:
    // `beforeStart` runs in the window's own folders before it starts, to start another program
    // that should hold the meter first.
    explicit ConnectedWindow(const QString& portsDir, const std::function<void()>& beforeStart = {})
        : m_form(m_application, m_clock, PortMap::fromDirectory(portsDir)) {
        if (beforeStart) {
            beforeStart();
        }
        m_form.FormCreate(&m_form);
        m_form.ComboBox1->setText(QStringLiteral("COM1"));
        m_form.BitBtn1->click();
    }

    TForm1& form() { return m_form; }
    bool connected() const {
        // Behind the Meter interface: the port held here is open, or its holder joined.
        if (m_form.benchMeterCount() == 0) {
            return false;
        }
        const MeterOnPort& first = m_form.benchMeter(0);
        const SerialMeter* held = dynamic_cast<const PortMeter&>(first).held();
        return held ? held->session().port().isOpen() : first.isShared();
    }

private:
    PrivateStateFolder m_stateFolder;
    UnattendedDialogs m_dialogs;
    TApplication m_application{m_dialogs, QStringLiteral("laserpower")};
    SteadyClock m_clock;
    TForm1 m_form;
};
