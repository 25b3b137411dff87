// SPDX-License-Identifier: MIT
// View > Alignment: the window for tuning a laser to its peak follows every accepted reading.
#include "form1.h"

#include "alignment_window.h"

void TForm1::Alignment1Click(TObject* /*Sender*/) {
    if (!m_alignmentWindow) {
        m_alignmentWindow = new AlignmentWindow(this);
        if (m_kept.alignmentSmoothing) {
            m_alignmentWindow->setSmoothing(*m_kept.alignmentSmoothing);
        }
    }
    m_alignmentWindow->openBeside(*this);
    showAlignmentLink();
}

void TForm1::showAlignmentReading(std::size_t meter, double power) {
    if (m_alignmentWindow && m_alignmentWindow->isVisible() && meter == m_alignmentSource) {
        m_alignmentWindow->showReading(power, benchMeter(meter).unit());
    }
}

void TForm1::showAlignmentRatio() {}

void TForm1::showAlignmentLink() {
    if (m_alignmentWindow && m_alignmentWindow->isVisible() &&
        m_alignmentSource < benchMeterCount() &&
        benchMeter(m_alignmentSource).linkState() != MeterLinkState::Answering) {
        m_alignmentWindow->showNoConnection();
    }
}
