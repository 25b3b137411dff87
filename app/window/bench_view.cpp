// SPDX-License-Identifier: MIT
#include "bench_view.h"

#include "meter_qcolour.h"
#include "reading_field.h"

namespace {

// Lays the bench's readouts out over the chart in rows and moves the plot down by the height of
// those rows. Adding, removing or widening a readout, or changing the ratio, ends in layout(),
// which works out the positions again from the first readout's present geometry. The first readout
// is borrowed and has index 0; the later meters' readouts are owned here, each stored one place
// below its index.
constexpr int kReadoutGap = 4;
constexpr int kRatioFieldWidth = 170;

} // namespace

BenchView::BenchView(TChart& chart, TEdit& firstReadout, const TEdit& replyField,
                     QMargins chartMargins)
    : m_chart(chart), m_firstReadout(firstReadout), m_replyField(replyField),
      m_chartMargins(chartMargins) {}

// The readouts are the chart's children: let go here, before it.
BenchView::~BenchView() = default;

TEdit& BenchView::readout(std::size_t meter) {
    return meter == 0 ? m_firstReadout : *m_readouts[meter - 1];
}

// `meter` must be at least 1: 1 inserts at the front, and readouts from that place on move up one
// index.
void BenchView::addReadout(std::size_t meter, const MeterColour& colour) {
    auto readout = std::unique_ptr<TEdit>(newReadingField(&m_chart, qColour(colour)));
    readout->resize(kReadingFieldSize);
    readout->setText(QStringLiteral(" No Connection "));
    readout->setReadOnly(true);
    TEdit& added = *readout;
    m_readouts.insert(m_readouts.begin() + static_cast<std::ptrdiff_t>(meter - 1),
                      std::move(readout));
    layout();
    // Shown only in its place: before, it would stand over another's.
    added.show();
}

void BenchView::removeReadout(std::size_t meter) {
    m_readouts.erase(m_readouts.begin() + static_cast<std::ptrdiff_t>(meter - 1));
    layout();
}

void BenchView::showRatioReadout(const std::optional<QString>& ratioName) {
    if (ratioName && !m_ratioReadout) {
        m_ratioReadout.reset(newReadingField(&m_chart, qColour(kRatioColour)));
        m_ratioReadout->resize(kRatioFieldWidth, kReadingFieldSize.height());
        m_ratioReadout->setReadOnly(true);
        m_ratioReadout->show();
    } else if (!ratioName) {
        m_ratioReadout.reset();
    }
    if (m_ratioReadout) {
        m_ratioReadout->setToolTip(*ratioName);
    }
    layout();
}

// Fields only grow here, so a reading that gets shorter again does not make the row jump.
void BenchView::showText(TEdit& readout, const QString& text) {
    readout.setText(text);
    const int width = readingFieldWidthFor(readout, text);
    if (width > readout.width()) {
        readout.resize(width, readout.height());
        layout();
    }
}

// Changes widths only; positions stay until the next layout().
void BenchView::narrowReadouts(std::size_t meters) {
    for (std::size_t meter = 0; meter < meters; ++meter) {
        readout(meter).resize(kReadingFieldSize);
    }
}

void BenchView::layout() {
    std::vector<TEdit*> readouts;
    for (const std::unique_ptr<TEdit>& readout : m_readouts) {
        readouts.push_back(readout.get());
    }
    if (m_ratioReadout) {
        readouts.push_back(m_ratioReadout.get());
    }
    const int rowHeight = kReadingFieldSize.height() + kReadoutGap;
    int left = m_firstReadout.geometry().right() + 1 + kReadoutGap;
    int row = 0;
    for (TEdit* readout : readouts) {
        // The first row ends at the meter's reply field, the others at the chart's edge.
        const int end =
            row == 0 ? m_replyField.x() - kReadoutGap : m_chart.width() - m_firstReadout.x();
        // With the first readout at x 8 and 100 wide, `left` starts at 112. A field 170 wide would
        // reach 282, so with `end` at 250 it goes to x 8 of row 1, and the next starts at 182.
        if (left + readout->width() > end && left > m_firstReadout.x()) {
            ++row;
            left = m_firstReadout.x();
        }
        readout->move(left, m_firstReadout.y() + row * rowHeight);
        left += readout->width() + kReadoutGap;
    }
    // Row 0 counts even when the first field wrapped at once. Without further readouts the plot
    // gets its designed margins back.
    const int rows = readouts.empty() ? 0 : row + 1;
    m_chart.plotLayout()->setMargins(m_chartMargins + QMargins(0, rows * rowHeight, 0, 0));
    // Queued, so several layouts in one pass of the event loop cost one replot.
    m_chart.replot(QCustomPlot::rpQueuedReplot);
}
