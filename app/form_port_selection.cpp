// SPDX-License-Identifier: MIT
// Choosing and opening the meter's port.
#include "form1.h"

#include "conversions.h"
#include "port_names.h"
#include "port_refusal.h"

#include <cstdio>

namespace {

// Fills the port list from a probe of each mapped device and opens the port the operator picks.
// Devices that cannot be offered are kept in m_unofferedPorts with the reason, which is printed
// after the scan and shown again if the operator presses the button with nothing listed. A
// successful opening leads to the measurement view; the other outcomes end in a message and leave
// the view as it is.
const QString kFailedToOpenPort = QStringLiteral("Failed to open port!");

} // namespace

void TForm1::ListSerialPorts() {
    ComboBox1->Clear();
    // Emptied together with the list, so the explanations describe this scan and not an earlier
    // one.
    m_unofferedPorts.clear();
    // Adapters plugged in since the program started are listed too.
    PortMap& ports = Session.ports();
    ports.refresh();
    for (int number = kFirstListedPort; number <= kLastListedPort; ++number) {
        const std::optional<MappedPort> device = ports.port(number);
        if (!device) {
            continue;
        }
        const PortAccess access = SerialLink::probe(device->devicePath);
        if (access.result == PortAccess::Result::Free) {
            // A busy port is still listed, marked as shared, when meterHolder finds a holder for
            // it; busy without one, it joins the unoffered ports.
            ComboBox1->addItem(portListName(number));
        } else if (access.result == PortAccess::Result::Busy && meterHolder(device->devicePath)) {
            ComboBox1->addItem(sharedPortListName(number));
        } else {
            m_unofferedPorts.push_back({number, device->devicePath, access});
        }
    }
    if (ComboBox1->count() > 0) {
        ComboBox1->setItemIndex(0);
    }
    // Comes after the default choice of the first entry, which would otherwise overwrite a
    // selection made here.
    preselectKeptPort();
    if (!m_unofferedPorts.empty()) {
        for (const QString& line : unofferedPortsExplanation(m_unofferedPorts)) {
            std::fprintf(stderr, "%s\n", qPrintable(line));
        }
    }
}

void TForm1::BitBtn1Click(TObject* /*Sender*/) {
    const QString chosen = withoutSharedMark(ComboBox1->Text());
    // With nothing listed, why is worth more than the empty number's conversion error.
    if (chosen.isEmpty() && ComboBox1->count() == 0) {
        application().dialogs().showError(
            application().Title(),
            unofferedPortsExplanation(m_unofferedPorts).join(QLatin1Char('\n')));
        return;
    }
    const int number = StrToInt(portNumberPart(chosen));
    // Only a device the port mapping resolves is ever opened, whatever was typed.
    const std::optional<int> port = portNumberOfDeviceName(portDeviceName(number, chosen));
    // Without a resolved port the empty Opening has no device, so a bad name and a failed lookup
    // end in the same message below.
    const MeterSession::Opening opening = port ? Session.open(*port) : MeterSession::Opening{};
    if (!opening.device) {
        application().dialogs().showMessage(application().Title(), kFailedToOpenPort);
        return;
    }
    // From here the device is known, so the refusal can name its path and, for a stale lock, the
    // lock file.
    if (opening.access.result != PortAccess::Result::Free) {
        refusePort(*opening.device, opening.access);
        return;
    }
    setCaption(QStringLiteral("Connecting the port..."));
    ShowMeasurementView();
}

void TForm1::refusePort(const MappedPort& device, const PortAccess& access) {
    Dialogs& dialogs = application().dialogs();
    switch (access.result) {
    case PortAccess::Result::PermissionDenied:
        dialogs.showError(application().Title(),
                          errorBoxText(permissionAdvice({device.devicePath})));
        break;
    case PortAccess::Result::StaleLock:
        dialogs.showError(application().Title(),
                          errorBoxText(staleLockAdvice(device.devicePath, access.lockFile)));
        break;
    // Takes the remaining results, Busy among them, which get the general message without advice.
    default:
        dialogs.showMessage(application().Title(), kFailedToOpenPort);
        break;
    }
}
