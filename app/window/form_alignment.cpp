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

void TForm1::showAlignmentReading(double power) {
    if (m_alignmentWindow && m_alignmentWindow->isVisible()) {
        m_alignmentWindow->showReading(power, Session.unit());
    }
}

void TForm1::showAlignmentLink() {
    if (m_alignmentWindow && m_alignmentWindow->isVisible() &&
        Session.linkState() != MeterLinkState::Answering) {
        m_alignmentWindow->showNoConnection();
    }
}
