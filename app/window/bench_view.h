// SPDX-License-Identifier: MIT
// The bench as the window shows it above the chart: a readout for each meter in its colour (the
// first meter's is the designed Edit3), the ratio's readout while a ratio is chosen, in rows from
// the first readout's right, the chart's plot moved down below them.
#pragma once

#include "bench_colours.h"
#include "chart.h"
#include "edit.h"

#include <QMargins>
#include <QString>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class BenchView {
public:
    // The readouts stand on `chart`, from `firstReadout`'s right; the first row ends before
    // `replyField`. `chartMargins` is the plot's room as designed, without readouts.
    BenchView(TChart& chart, TEdit& firstReadout, const TEdit& replyField, QMargins chartMargins);
    ~BenchView();
    BenchView(const BenchView&) = delete;
    BenchView& operator=(const BenchView&) = delete;

    TEdit& readout(std::size_t meter);
    // The ratio's readout, while a ratio is chosen.
    TEdit* ratioReadout() const { return m_ratioReadout.get(); }

    // A readout for the meter that came onto the bench at `meter`, in its colour, saying that it
    // has no connection until it reads; shown in its place.
    void addReadout(std::size_t meter, const MeterColour& colour);
    // The readout of the meter that left the bench at `meter`; the later ones move up.
    void removeReadout(std::size_t meter);
    // The ratio's readout, with the ratio's name as its tool tip, or none.
    void showRatioReadout(const std::optional<QString>& ratioName);

    // Sets a readout's text, the readout widened (the others moved along) when it is too narrow.
    void showText(TEdit& readout, const QString& text);
    // The readouts back to their designed width.
    void narrowReadouts(std::size_t meters);
    // The readouts after the first in rows from its right, the plot moved down below them.
    void layout();

private:
    TChart& m_chart;
    TEdit& m_firstReadout;
    const TEdit& m_replyField;
    QMargins m_chartMargins;
    std::vector<std::unique_ptr<TEdit>> m_readouts;
    std::unique_ptr<TEdit> m_ratioReadout;
};
