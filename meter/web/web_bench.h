// SPDX-License-Identifier: MIT
// The bench as the web server shows it: its meters in bench order, each with its own feed and
// colour, the ratio of two of them when one is chosen, and the feed of the whole bench that the
// page follows, each message naming its meter.
#pragma once

#include "bench_readings.h"
#include "meter_bench.h"
#include "metrics_text.h"
#include "web_feed_clients.h"
#include "web_meter_feed.h"

#include <QByteArray>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class WebBench final : private MeterBench::Listener {
public:
    using Log = WebFeedClients::Log;

    WebBench(Log log, const Clock& clock);
    ~WebBench() override;
    WebBench(const WebBench&) = delete;
    WebBench& operator=(const WebBench&) = delete;

    // Shows `bench` from now on, as it is and as it changes: its meters in its colours and its
    // ratio. It must outlive this.
    void watch(MeterBench& bench);

    // A meter at the end of the bench, its card in `colour` (as CSS writes it: "#ff0000").
    void addMeter(Meter& meter, WebMeterFeed::Hello hello, std::string colour);
    // The meter at `index` taken off: those after it move up one place, and a ratio that named it
    // is given up.
    void removeMeter(std::size_t index);
    // Nothing is no ratio; one that names a meter the bench does not have, or one meter twice, is
    // none either.
    void setRatio(std::optional<RatioMeters> ratio);

    std::size_t meterCount() const { return m_meters.size(); }
    WebMeterFeed& meterFeed(std::size_t index) { return *m_meters[index].feed; }
    // Takes the browser on from here: the bench, each meter's hello and history, the ratio, then
    // every event.
    void follow(QWebSocket* socket);
    // The browsers of the bench's feed and of every meter's.
    std::size_t clientCount() const;

    std::vector<MeterFigures> figures() const;
    std::optional<RatioFigures> ratioFigures() const;

private:
    void heard(const BenchEvent& event) override;

    struct BenchMeter {
        std::unique_ptr<WebMeterFeed> feed;
        std::string colour;
    };

    void relay(const Meter& meter, const MeterEvent& event);
    std::optional<std::size_t> indexOf(const Meter& meter) const;
    std::optional<std::string> ratioName() const;
    // The bench's message: its meters, their colours and the ratio.
    QByteArray benchMessage() const;
    // The ratio's number as it stands, while one is chosen.
    QByteArray ratioMessage() const;
    std::vector<QByteArray> joining();

    Log m_log;
    const Clock& m_clock;
    std::vector<BenchMeter> m_meters;
    BenchReadings m_readings{0};
    WebFeedClients m_clients;
    MeterBench* m_watched = nullptr;
};
