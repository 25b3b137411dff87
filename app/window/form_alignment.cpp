// SPDX-License-Identifier: MIT
// View > Alignment: the window for tuning a laser to its peak follows every accepted reading of
// the meter it shows, or the ratio of two, as coupling into a fibre is tuned.
#include "form1.h"

#include "alignment_window.h"

#include "power_ratio.h"

void TForm1::Alignment1Click(TObject* /*Sender*/) {
    if (!m_alignmentWindow) {
        m_alignmentWindow = new AlignmentWindow(this);
        if (m_kept.alignmentSmoothing) {
            m_alignmentWindow->setSmoothing(*m_kept.alignmentSmoothing);
        }
        m_alignmentWindow->onSourceChosen = [this](int source) {
            m_alignmentSource = alignmentSourceNames().value(source);
            showAlignmentLink();
        };
    }
    showAlignmentSources();
    m_alignmentWindow->openBeside(*this);
    showAlignmentLink();
}

QStringList TForm1::alignmentSourceNames() const {
    QStringList names;
    for (std::size_t meter = 0; meter < benchMeterCount(); ++meter) {
        names << QString::fromStdString(benchMeter(meter).portName());
    }
    if (const std::optional<RatioChoice> ratio = ratioChoice()) {
        names << QString::fromStdString(ratioName(*ratio));
    }
    return names;
}

// The source is kept by its name, so that it stays as meters come and go; one that has left the
// bench gives way to the first meter.
int TForm1::alignmentSourceIndex() const {
    return std::max(0, static_cast<int>(alignmentSourceNames().indexOf(m_alignmentSource)));
}

void TForm1::showAlignmentSources() {
    if (m_alignmentWindow) {
        m_alignmentWindow->setSources(alignmentSourceNames(), alignmentSourceIndex());
    }
}

bool TForm1::alignmentShows(std::size_t source) const {
    return m_alignmentWindow && m_alignmentWindow->isVisible() &&
           alignmentSourceIndex() == static_cast<int>(source);
}

void TForm1::showAlignmentReading(std::size_t meter, double power) {
    if (alignmentShows(meter)) {
        m_alignmentWindow->showReading(power, benchMeter(meter).unit());
    }
}

void TForm1::showAlignmentRatio() {
    if (!m_bench.ratio() || !alignmentShows(benchMeterCount())) {
        return;
    }
    if (const std::optional<double> fraction = m_bench.readings().ratioFraction()) {
        m_alignmentWindow->showValue(ratioPercent(*fraction), QStringLiteral("%"));
    } else {
        m_alignmentWindow->showNoNumber();
    }
}

void TForm1::showAlignmentLink() {
    const auto source = static_cast<std::size_t>(alignmentSourceIndex());
    if (source < benchMeterCount() && alignmentShows(source) &&
        benchMeter(source).linkState() != MeterLinkState::Answering) {
        m_alignmentWindow->showNoConnection();
    }
}
