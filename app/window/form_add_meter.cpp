// SPDX-License-Identifier: MIT
// File > Add meter: the window where the operator chooses the next meter of the bench, told there
// how its opening went.
#include "form1.h"

#include "add_meter_window.h"

#include <set>

void TForm1::AddMeter1Click(TObject* /*Sender*/) {
    if (!m_addMeterWindow) {
        m_addMeterWindow = new AddMeterWindow(this, Meter1->ports(), Meter1->requesterName());
        m_addMeterWindow->onChosen = [this](int portNumber) { addBenchMeter(portNumber); };
    }
    std::set<int> bench{Meter1->portNumber()};
    for (const std::unique_ptr<BenchMeterView>& view : m_benchViews) {
        bench.insert(view->meter().portNumber());
    }
    m_addMeterWindow->open(*this, bench);
}

void TForm1::showAddMeterOpening() {
    if (m_addMeterWindow) {
        m_addMeterWindow->showOpening();
    }
}

void TForm1::showAddMeterOpened() {
    if (m_addMeterWindow) {
        m_addMeterWindow->showOpened();
    }
}

void TForm1::showAddMeterRefused(const QString& why) {
    if (m_addMeterWindow) {
        m_addMeterWindow->showRefused(why);
    }
}
