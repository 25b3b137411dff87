// SPDX-License-Identifier: MIT
// Choosing and opening the meter's port.
#include "form1.h"

#include "port_listing.h"
#include "port_names.h"

#include <algorithm>
#include <cstdio>

namespace {

const QString kFailedToOpenPort = QStringLiteral("Failed to open port!");

void tellOnStandardError(const QStringList& lines) {
    for (const QString& line : lines) {
        std::fprintf(stderr, "%s\n", qPrintable(line));
    }
}

} // namespace

void TForm1::ListSerialPorts() {
    m_portChoices->fill();
    preselectKeptPort();
    fitPortList();
    if (!m_portChoices->unoffered().empty()) {
        tellOnStandardError(m_portChoices->explanation());
    }
}

// The kept port may be one whose holder has only now answered.
void TForm1::sharedPortListed(int number) {
    if (m_kept.portNumber == number) {
        preselectKeptPort();
    }
    fitPortList();
}

void TForm1::portUnofferedLate(const UnofferedPort& port) {
    tellOnStandardError(unofferedPortsExplanation({port}));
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
    // With nothing listed, why is worth more than the empty number's conversion error.
    if (withoutSharedMark(ComboBox1->Text()).isEmpty() && ComboBox1->count() == 0) {
        application().dialogs().showError(application().Title(),
                                          m_portChoices->explanation().join(QLatin1Char('\n')));
        return;
    }
    const std::optional<int> port = portOfChoice(ComboBox1->Text());
    if (!port) {
        portOpened({});
        return;
    }
    // Joining a holder takes its answer; the button waits for it, the window does not.
    BitBtn1->setEnabled(false);
    Meter1->startOpening(*port, [this](const PortOpening& opening) {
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
    m_portChoices->stopSearches();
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
