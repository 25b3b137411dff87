// SPDX-License-Identifier: MIT
// File > Add meter: the window where the operator chooses the next meter of the bench, told there
// how its opening went.
#include "form1.h"

#include "add_meter_window.h"

#include <set>

void TForm1::AddMeter1Click(TObject* /*Sender*/) {
    if (!m_addMeterWindow) {
        m_addMeterWindow = new AddMeterWindow(this, m_bench.ports(), m_bench.requesterName());
        m_addMeterWindow->onChosen = [this](int portNumber) {
            // Told first: the opening may end before addBenchMeter returns.
            m_addMeterWindow->showOpening(portNumber);
            if (const std::optional<QString> why = addBenchMeter(portNumber)) {
                m_addMeterWindow->showRefused(portNumber, *why);
            }
        };
    }
    const std::vector<int> onBench = m_bench.portNumbers();
    m_addMeterWindow->open(*this, std::set<int>(onBench.begin(), onBench.end()));
}

void TForm1::showAddMeterOpened(int portNumber) {
    if (m_addMeterWindow) {
        m_addMeterWindow->showOpened(portNumber);
    }
}

void TForm1::showAddMeterRefused(int portNumber, const QString& why) {
    if (m_addMeterWindow) {
        m_addMeterWindow->showRefused(portNumber, why);
    }
}
