// SPDX-License-Identifier: MIT
// Recording a run: each accepted reading goes to the run, and each point it records is shown in
// the readouts and on the chart and journaled.
#include "form1.h"

#include "meter_qcolour.h"
#include "point_caption.h"

// Takes the first meter's readings only; readingAccepted hands those of the other meters to the
// Recorder itself, with their index.
void TForm1::CountReading(double power, std::int64_t clockMs) {
    Recorder.takeReading(power, clockMs);
}

// The point is already in the Recorder here, so the newest row is count - 1: row 0 for the first
// point. RmsDev is not refreshed per point, but on pausing and at the end of the run.
void TForm1::pointRecorded() {
    ShowMaxMinAver();
    showStatistics();
    journalNewestPoint();
    traceRow(Recorder.points().count() - 1);
}

// Draws one row across the channels, for a point just recorded as well as for each row of an
// opened file. The x value is the row number, not the time.
void TForm1::traceRow(std::int64_t row) {
    const RunBuffer& points = Recorder.points();
    const auto at = static_cast<std::size_t>(row);
    const RunChannels& channels = Recorder.plan().channels;
    for (std::size_t channel = 0; channel < channels.count(); ++channel) {
        TLineSeries* series = channelSeries(channel);
        if (!series) {
            continue;
        }
        // The ratio's channel comes after the meters' channels, so its cell fails the test below
        // and is drawn as stored, without unit conversion.
        const double cell = points.values(channel)[at];
        // Every meter's trace reads in the first meter's unit, on the one power axis.
        series->AddXY(static_cast<double>(row),
                      channel < channels.meterCount() && !channels.meters.empty()
                          ? inUnit(cell, channels.meters[channel].unit, unitOfRunOnScreen())
                          : cell);
    }
}

// Channel 0 is the fixed Series1 and the others sit one place lower in m_channelSeries: with two
// extra series, channel 2 is at index 1 and channel 3 gives null.
TLineSeries* TForm1::channelSeries(std::size_t channel) {
    if (channel == 0) {
        return Series1.get();
    }
    return channel - 1 < m_channelSeries.size() ? m_channelSeries[channel - 1].get() : nullptr;
}

// Rebuilds the traces after the first for a new set of channels; Series1 stays, and callers clear
// its points themselves. meterColours is indexed by channel, so it needs a colour for each meter;
// the ratio takes its own.
void TForm1::showRunChannels(const RunChannels& channels,
                             std::span<const MeterColour> meterColours) {
    m_channelSeries.clear();
    for (std::size_t channel = 1; channel < channels.count(); ++channel) {
        const bool ratio = channels.ratioChannel() == channel;
        auto series = std::make_unique<TLineSeries>(
            *Chart1, qColour(ratio ? kRatioColour : meterColours[channel]),
            ratio ? ValueAxisSide::Right : ValueAxisSide::Left);
        series->setTitle(ratio ? QString::fromStdString(ratioName(*channels.ratio)) +
                                     QStringLiteral(" (%)")
                               : QString::fromStdString(channels.meters[channel].port));
        series->PointText = [this, channel](int index) { return chartPointText(channel, index); };
        m_channelSeries.push_back(std::move(series));
    }
    Series1->setTitle(channels.meters.empty() ? QString()
                                              : QString::fromStdString(channels.meters[0].port));
    if (channels.ratio) {
        Chart1->yAxis2->setLabel(QStringLiteral("Ratio (%)"));
    }
    Chart1->replot(QCustomPlot::rpQueuedReplot);
}

// Gives the value in the unit its own meter recorded, whereas the trace is drawn in the first
// meter's unit, so the caption's number can differ from the height on the axis.
QString TForm1::chartPointText(std::size_t channel, int index) const {
    const RunBuffer& points = Recorder.points();
    // Closing releases the points before the chart goes.
    if (index < 0 || index >= points.count() || channel >= points.channels()) {
        return {};
    }
    const auto at = static_cast<std::size_t>(index);
    const RunChannels& channels = Recorder.plan().channels;
    const double cell = points.values(channel)[at];
    if (channels.ratioChannel() == channel) {
        return pointCaption(index, points.timesSec()[at], points.clockTimesMs()[at], cell,
                            QStringLiteral("Ratio"), QStringLiteral("%"));
    }
    const PowerUnit unit =
        channels.meters.empty() ? unitOfRunOnScreen() : channels.meters[channel].unit;
    return pointCaption(index, points.timesSec()[at], points.clockTimesMs()[at], cell, unit);
}

void TForm1::runEnded() {
    finishRun();
}

void TForm1::pointsLeftChanged() {
    showTimeLeft();
}

// Runs on each TickedEvent. The link states go to the Recorder before followSchedule, so a row
// falling due on this tick is judged by the meters answering now.
void TForm1::followRunSchedule() {
    // A lost meter's cells stay empty; the rows wait for the meters that answer.
    for (std::size_t meter = 0; meter < benchMeterCount(); ++meter) {
        Recorder.setMeterAnswering(meter,
                                   benchMeter(meter).linkState() == MeterLinkState::Answering);
    }
    Recorder.followSchedule();
}

// Shared by the Stop menu item and runEnded. The Recorder is stopped before the journal is synced,
// and RmsDev is then brought up to the last point; with too few points for a deviation it keeps
// its old text.
void TForm1::finishRun() {
    BackToStopped();
    syncJournal();
    ShowRmsDev();
}
