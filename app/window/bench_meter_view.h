// SPDX-License-Identifier: MIT
// A meter of the window's bench after the first: held or joined on its own, read at its own pace
// by a timer of its own, shown in a readout of its own colour. One that is lost,
// unplugged or whose holder ends touches no other.
#pragma once

#include "bench_colours.h"
#include "clock.h"
#include "edit.h"
#include "meter_on_port.h"
#include "timer.h"

#include <functional>
#include <memory>
#include <utility>

class BenchMeterView final : private Meter::Listener {
public:
    using Heard = std::function<void(BenchMeterView& view, const MeterReport& report)>;
    // The readout is a child of `readoutParent`, hidden until shown in its place on the bench;
    // the timer is `owner`'s; `heard` is told each report.
    BenchMeterView(Clock& clock, PortMap ports, QObject& owner, QWidget& readoutParent,
                   const MeterColour& colour, Heard heard);
    ~BenchMeterView() override;
    BenchMeterView(const BenchMeterView&) = delete;
    BenchMeterView& operator=(const BenchMeterView&) = delete;

    MeterOnPort& meter() { return *m_meter; }
    const MeterOnPort& meter() const { return *m_meter; }
    TEdit& readout() { return *m_readout; }
    TTimer& timer() { return *m_timer; }
    // Its readout's and its traces' colour, for as long as it is on the bench.
    const MeterColour& colour() const { return m_colour; }
    // The meter has told its unit, by its status or a reading; a run may record it from then on.
    bool unitTold() const { return m_unitTold; }
    // True when it had not before.
    bool noteUnitTold() { return !std::exchange(m_unitTold, true); }

private:
    void heard(const MeterReport& report) override;

    std::unique_ptr<MeterOnPort> m_meter;
    MeterColour m_colour;
    Heard m_heard;
    TEdit* m_readout;
    TTimer* m_timer;
    bool m_unitTold = false;
};
