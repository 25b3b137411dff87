// SPDX-License-Identifier: MIT
// View > Ratio: one meter of the bench over another, shown in its readout in % and dB, drawn on
// the right axis and recorded with the run.
#include "form1.h"

#include "ratio_window.h"

#include "readouts.h"

void TForm1::Ratio1Click(TObject* /*Sender*/) {
    if (!m_ratioWindow) {
        m_ratioWindow = new RatioWindow(this);
        m_ratioWindow->onChosen = [this](std::optional<RatioMeters> ratio) { setRatio(ratio); };
    }
    // Has to follow the creation above, since showRatioChoice does nothing while there is no
    // window; the choice is thus filled in before the window opens.
    showRatioChoice();
    m_ratioWindow->openBeside(*this);
}

bool TForm1::setRatio(std::optional<RatioMeters> ratio) {
    return m_bench.setRatio(ratio);
}

// Runs when the bench sends a RatioEvent, not straight from setRatio. The readout is updated
// first, because showRatioReading looks it up again and returns early if there is none.
void TForm1::showRatio() {
    const std::optional<RatioChoice> ratio = ratioChoice();
    m_benchView->showRatioReadout(ratio ? std::optional(QString::fromStdString(ratioName(*ratio)))
                                        : std::nullopt);
    showRatioChoice();
    showAlignmentSources();
    showRatioReading();
}

std::optional<RatioChoice> TForm1::ratioChoice() const {
    return m_bench.ratioChoice();
}

void TForm1::showRatioReading() {
    TEdit* readout = m_benchView->ratioReadout();
    if (!readout) {
        return;
    }
    // Dereferencing ratioChoice() relies on a ratio readout being there only while a ratio is
    // chosen, which showRatio maintains by passing nullopt when there is none.
    m_benchView->showText(*readout,
                          ratioReadoutText(QString::fromStdString(ratioName(*ratioChoice())),
                                           m_bench.readings().ratioFraction()));
    showAlignmentRatio();
}

void TForm1::showRatioChoice() {
    if (!m_ratioWindow) {
        return;
    }
    QStringList ports;
    // Ports are listed in bench order, so a position in the list is that meter's index.
    for (std::size_t meter = 0; meter < benchMeterCount(); ++meter) {
        ports << QString::fromStdString(benchMeter(meter).portName());
    }
    m_ratioWindow->setChoice(ports, m_bench.ratio());
}
