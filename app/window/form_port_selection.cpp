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
        refusePort(namesNoPortText(withoutSharedMark(ComboBox1->Text())), false);
        return;
    }
    // Joining a holder takes its answer; the button waits for it, the window does not.
    BitBtn1->setEnabled(false);
    if (const std::optional<std::string> why = m_bench.add(*port)) {
        BitBtn1->setEnabled(true);
        refusePort(QString::fromStdString(*why), false);
    }
}

void TForm1::portRefused(int portNumber, const PortOpening& opening) {
    BitBtn1->setEnabled(true);
    const std::optional<QString> why = openingRefusal(portNumber, opening);
    const PortAccess::Result access = opening.access.result;
    refusePort(why.value_or(QString()),
               opening.device && (access == PortAccess::Result::PermissionDenied ||
                                  access == PortAccess::Result::StaleLock));
}

void TForm1::portOpened() {
    BitBtn1->setEnabled(true);
    // A joined meter told its unit while it was being joined, before it was on the bench.
    showRunUnit();
    m_portChoices->stopSearches();
    setCaption(QStringLiteral("Connecting the port..."));
    ShowMeasurementView();
}

// A fix the operator can make is an error to mend; anything else is the plain box the window
// always showed, "Failed to open port!", followed by why.
void TForm1::refusePort(const QString& why, bool fixable) {
    Dialogs& dialogs = application().dialogs();
    if (fixable) {
        dialogs.showError(application().Title(), why);
    } else {
        dialogs.showMessage(application().Title(), kFailedToOpenPort + QLatin1Char('\n') + why);
    }
}

std::optional<QString> TForm1::openingRefusal(int portNumber, const PortOpening& opening) {
    return portRefusal(portListName(portNumber), opening.device, opening.access);
}
