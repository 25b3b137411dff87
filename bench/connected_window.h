// SPDX-License-Identifier: MIT
// The window as the operator leaves it after choosing COM1 of a ports folder: the program's clock,
// the port open and the polling cycle running on the real timer, its journals in a state folder
// of its own, and any box ending the benchmark instead of waiting for an answer.
#pragma once

#include "form1.h"
#include "private_state_folder.h"
#include "unattended_dialogs.h"

class ConnectedWindow {
public:
    explicit ConnectedWindow(const QString& portsDir)
        : m_form(m_application, m_clock, PortMap::fromDirectory(portsDir)) {
        m_form.FormCreate(&m_form);
        m_form.ComboBox1->setText(QStringLiteral("COM1"));
        m_form.BitBtn1->click();
    }

    TForm1& form() { return m_form; }
    bool connected() const { return m_form.Session.held()->session().port().isOpen(); }

private:
    PrivateStateFolder m_stateFolder;
    UnattendedDialogs m_dialogs;
    TApplication m_application{m_dialogs, QStringLiteral("laserpower")};
    SteadyClock m_clock;
    TForm1 m_form;
};
