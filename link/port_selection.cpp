// SPDX-License-Identifier: MIT
// Choosing and opening the meter's port, and the two primitives every exchange goes through.
#include "form1.h"

#include "conversions.h"
#include "port_names.h"

void TForm1::ListSerialPorts() {
    ComboBox1->Clear();
    for (int number = kFirstListedPort; number <= kLastListedPort; ++number) {
        const std::optional<QString> device = m_ports.devicePath(number);
        if (device && SerialLink::probe(*device)) {
            ComboBox1->addItem(portListName(number));
        }
    }
    if (ComboBox1->count() > 0) {
        ComboBox1->setItemIndex(0);
    }
}

void TForm1::BitBtn1Click(TObject* /*Sender*/) {
    const QString chosen = ComboBox1->Text();
    const int number = StrToInt(portNumberPart(chosen));
    // Only a device the port mapping resolves is ever opened, whatever was typed.
    const std::optional<int> port = portNumberOfDeviceName(portDeviceName(number, chosen));
    const std::optional<QString> device = port ? m_ports.devicePath(*port) : std::nullopt;
    if (!device || !PortHandle.open(*device)) {
        application().dialogs().showMessage(application().Title(),
                                            QStringLiteral("Failed to open port!"));
        return;
    }
    setCaption(QStringLiteral("Connecting the port..."));
    ShowMeasurementView();
}

void TForm1::SendCommand(std::string_view text) {
    PortHandle.write(text);
}

bool TForm1::ReadReply() {
    const std::string received = PortHandle.read();
    if (received.empty()) {
        return false;
    }
    // A reply is text up to its first NUL byte.
    LastReply = received.substr(0, received.find('\0'));
    return true;
}
