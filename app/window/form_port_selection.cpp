// SPDX-License-Identifier: MIT
// Choosing and opening the meter's port.
#include "form1.h"

#include "conversions.h"
#include "port_listing.h"
#include "port_names.h"

#include <algorithm>
#include <cstdio>

namespace {

const QString kFailedToOpenPort = QStringLiteral("Failed to open port!");
// A holder's hello comes at once; a socket that says nothing for this long serves nobody.
constexpr std::chrono::milliseconds kNamingWait{500};

int listedPortNumber(const QString& itemText) {
    return portNumberPart(withoutSharedMark(itemText)).toInt();
}

} // namespace

void TForm1::ListSerialPorts() {
    ComboBox1->Clear();
    m_unofferedPorts.clear();
    m_holderSearches.clear();
    // Adapters plugged in since the program started are listed too.
    for (const ListedPort& port : listedPorts(Session.ports())) {
        if (port.access.result == PortAccess::Result::Free) {
            ComboBox1->addItem(portListName(port.number));
        } else if (port.access.result == PortAccess::Result::Busy) {
            nameHolder(port.unoffered());
        } else {
            m_unofferedPorts.push_back(port.unoffered());
        }
    }
    if (ComboBox1->count() > 0) {
        ComboBox1->setItemIndex(0);
    }
    preselectKeptPort();
    fitPortList();
    if (!m_unofferedPorts.empty()) {
        for (const QString& line : unofferedPortsExplanation(m_unofferedPorts)) {
            std::fprintf(stderr, "%s\n", qPrintable(line));
        }
    }
}

// A busy port is offered when a laserpower holds it, once that one has answered; the window goes
// on meanwhile.
void TForm1::nameHolder(const UnofferedPort& port) {
    const auto [entry, added] = m_holderSearches.insert_or_assign(
        port.number, std::make_unique<HolderSearch>(
                         port.devicePath, port.number, Session.requesterName(), kNamingWait,
                         kSystemMeterSocketFolder, [this, port] { holderNamed(port, true); }));
    if (entry->second->state() != HolderSearch::State::Searching) {
        holderNamed(port, false);
    }
}

void TForm1::holderNamed(const UnofferedPort& port, bool late) {
    const HolderSearch& search = *m_holderSearches.at(port.number);
    if (search.state() == HolderSearch::State::Found) {
        listSharedPort(port.number, search.holderName());
        return;
    }
    m_unofferedPorts.push_back(port);
    if (late) {
        for (const QString& line : unofferedPortsExplanation({port})) {
            std::fprintf(stderr, "%s\n", qPrintable(line));
        }
    }
}

void TForm1::listSharedPort(int number, const std::string& holder) {
    int index = 0;
    while (index < ComboBox1->count() && listedPortNumber(ComboBox1->itemText(index)) < number) {
        ++index;
    }
    const bool wasEmpty = ComboBox1->count() == 0;
    ComboBox1->insertItem(index, sharedPortListName(number));
    ComboBox1->setItemData(index, QStringLiteral("Held by %1").arg(QString::fromStdString(holder)),
                           Qt::ToolTipRole);
    if (wasEmpty && ComboBox1->Text().isEmpty()) {
        ComboBox1->setItemIndex(0);
    }
    if (m_kept.portNumber == number) {
        preselectKeptPort();
    }
    fitPortList();
}

// The field shows its longest entry whole; the rest of the layout moves aside by as much.
void TForm1::fitPortList() {
    const int wider = std::max(0, ComboBox1->sizeHint().width() - kPortListWidth);
    ComboBox1->resize(kPortListWidth + wider, ComboBox1->height());
    BitBtn1->move(kOkButtonLeft + wider, BitBtn1->y());
    Panel6->resize(kPortPanelWidth + wider, Panel6->height());
    setWidth(kPortSelectionWidth + wider);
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
    if (!port) {
        portOpened({});
        return;
    }
    // Joining a holder takes its answer; the button waits for it, the window does not.
    BitBtn1->setEnabled(false);
    Session.startOpening(*port, [this](const PortOpening& opening) {
        BitBtn1->setEnabled(true);
        portOpened(opening);
    });
}

void TForm1::portOpened(const PortOpening& opening) {
    if (!opening.device) {
        application().dialogs().showMessage(application().Title(), kFailedToOpenPort);
        return;
    }
    if (opening.access.result != PortAccess::Result::Free) {
        refusePort(*opening.device, opening.access);
        return;
    }
    m_holderSearches.clear();
    setCaption(QStringLiteral("Connecting the port..."));
    ShowMeasurementView();
}

void TForm1::refusePort(const MappedPort& device, const PortAccess& access) {
    Dialogs& dialogs = application().dialogs();
    if (const std::optional<QString> advice = refusalAdvice(device, access)) {
        dialogs.showError(application().Title(), errorBoxText(*advice));
    } else {
        dialogs.showMessage(application().Title(), kFailedToOpenPort);
    }
}

std::optional<QString> TForm1::openingRefusal(const PortOpening& opening) {
    if (!opening.device) {
        return kFailedToOpenPort;
    }
    if (opening.access.result != PortAccess::Result::Free) {
        return refusalAdvice(*opening.device, opening.access).value_or(kFailedToOpenPort);
    }
    return std::nullopt;
}
