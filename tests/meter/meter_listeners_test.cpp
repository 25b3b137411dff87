// SPDX-License-Identifier: MIT
// Who hears a meter's reports: each report names its meter, a listener that leaves while a report
// is told hears nothing more, one added meanwhile hears from the next report on, and one may end
// the meter while it is told.
#include "meter_protocol.h"
#include "overloaded.h"
#include "reporting_meter.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace meter_listeners_test {
namespace {

// Notes the meter and power of each reading it hears, then does what the test asks.
class Listener final : public Meter::Listener {
public:
    explicit Listener(std::string name, std::vector<std::string>& heard)
        : m_name(std::move(name)), m_heard(heard) {}
    std::function<void()> onHearing;

    void heard(const MeterReport& report) override {
        std::visit(Overloaded{
                       [&](const ReadingEvent& e) {
                           m_heard.push_back(m_name + " " + report.meter + " " +
                                             std::to_string(int(e.power)));
                       },
                       [&](const LinkEvent& e) {
                           m_heard.push_back(m_name + " " + report.meter + " link " +
                                             std::string(linkStateName(e.state)));
                       },
                       [](const auto& /*not made here*/) {},
                   },
                   report.event);
        if (onHearing) {
            onHearing();
        }
    }

private:
    std::string m_name;
    std::vector<std::string>& m_heard;
};

using Strings = std::vector<std::string>;

TEST(MeterListeners, EachReportNamesItsMeter) {
    ReportingMeter meter;
    Strings heard;
    Listener a("a", heard);
    meter.subscribe(a);
    meter.read(1.0, 1);
    meter.lose();
    EXPECT_EQ(heard, Strings({"a COM3 1", "a COM3 link lost"}));
}

TEST(MeterListeners, OneThatLeavesWhileAReportIsToldHearsNothingMore) {
    ReportingMeter meter;
    Strings heard;
    Listener a("a", heard);
    Listener b("b", heard);
    Listener c("c", heard);
    meter.subscribe(a);
    meter.subscribe(b);
    meter.subscribe(c);
    // a lets c go before c is told; b leaves as it is told.
    a.onHearing = [&] { meter.unsubscribe(c); };
    b.onHearing = [&] { meter.unsubscribe(b); };
    meter.read(1.0, 1);
    meter.read(2.0, 2);
    EXPECT_EQ(heard, Strings({"a COM3 1", "b COM3 1", "a COM3 2"}));
}

TEST(MeterListeners, OneAddedWhileAReportIsToldHearsFromTheNextOn) {
    ReportingMeter meter;
    Strings heard;
    Listener a("a", heard);
    Listener late("late", heard);
    meter.subscribe(a);
    bool added = false;
    a.onHearing = [&] {
        if (!std::exchange(added, true)) {
            meter.subscribe(late);
        }
    };
    meter.read(1.0, 1);
    meter.read(2.0, 2);
    EXPECT_EQ(heard, Strings({"a COM3 1", "a COM3 2", "late COM3 2"}));
}

TEST(MeterListeners, OneMayEndTheMeterWhileItIsToldAndTheOthersStillHearThatReport) {
    auto meter = std::make_unique<ReportingMeter>();
    Strings heard;
    Listener a("a", heard);
    Listener b("b", heard);
    meter->subscribe(a);
    meter->subscribe(b);
    a.onHearing = [&] { meter.reset(); };
    meter->read(1.0, 1);
    EXPECT_EQ(meter, nullptr);
    EXPECT_EQ(heard, Strings({"a COM3 1", "b COM3 1"}));
}

} // namespace
} // namespace meter_listeners_test
