// SPDX-License-Identifier: MIT
// The bench's meters and ratio as the page and the scrape show them.
#include "web_bench.h"

#include "json_line.h"
#include "overloaded.h"

#include <algorithm>
#include <variant>

namespace {

// The line of a meter's event on the bench's feed: as the meter's own feed has it, naming the
// meter.
QByteArray namingMeter(const QByteArray& message, const std::string& meter) {
    return JsonLine::reopened(message).text("meter", meter).line().chopped(1);
}

} // namespace

WebBench::WebBench(Log log, const Clock& clock) : m_log(log), m_clock(clock), m_clients(log) {}

WebBench::~WebBench() {
    // Unset when watch() was not called: a bench filled through addMeter() alone has nothing to
    // unsubscribe from.
    if (m_watched) {
        m_watched->unsubscribe(*this);
    }
}

void WebBench::watch(MeterBench& bench) {
    // Set before the loop, since heard() looks the meters up through it. Meters already on the
    // bench go through the same event as later ones, so both are set up alike. The ratio comes
    // last because it names meters by index, and one that names a meter not yet added would count
    // as none.
    m_watched = &bench;
    bench.subscribe(*this);
    for (std::size_t meter = 0; meter < bench.meterCount(); ++meter) {
        heard(MeterAddedEvent{meter});
    }
    setRatio(bench.ratio());
}

// Each meter's reports come from the meter itself, which its feed follows from the moment it is
// on the bench.
void WebBench::heard(const BenchEvent& event) {
    std::visit(Overloaded{
                   [this](const MeterAddedEvent& added) {
                       MeterOnPort& meter = m_watched->meter(added.meter);
                       // The hello is asked of the meter when it is needed, not stored now, so the
                       // feed holds a reference to the meter for as long as it lives.
                       addMeter(
                           meter, [&meter] { return meter.hello(); },
                           cssColour(m_watched->colour(added.meter)));
                   },
                   [this](const MeterRemovedEvent& removed) { removeMeter(removed.meter); },
                   [this](const RatioEvent& ratio) { setRatio(ratio.ratio); },
                   [](const auto& /*a meter's own, or no news for a page*/) {},
               },
               event);
}

// m_meters and m_readings run in parallel: the same index means the same meter in both, so they
// grow and shrink together. The feed's callback holds the meter's address instead of its index,
// which would be wrong once an earlier meter was taken off.
void WebBench::addMeter(Meter& meter, WebMeterFeed::Hello hello, std::string colour) {
    const Meter* added = &meter;
    m_meters.push_back({std::make_unique<WebMeterFeed>(
                            meter, std::move(hello), m_log, m_clock,
                            [this, added](const MeterEvent& event) { relay(*added, event); }),
                        std::move(colour)});
    m_readings.addMeter();
    if (m_clients.empty()) {
        return;
    }
    // The new list of meters goes out first, so that browsers know the meter before messages that
    // name it arrive.
    m_clients.sendToAll(benchMessage());
    for (const QByteArray& message : m_meters.back().feed->joining()) {
        m_clients.sendToAll(namingMeter(message, meter.portName()));
    }
}

void WebBench::removeMeter(std::size_t index) {
    if (index >= m_meters.size()) {
        return;
    }
    // Both lists must have lost the meter before benchMessage() runs, as it uses the ratio's
    // indices from m_readings to look into m_meters. Erasing the entry also destroys the meter's
    // feed.
    m_meters.erase(m_meters.begin() + static_cast<std::ptrdiff_t>(index));
    m_readings.removeMeter(index);
    if (!m_clients.empty()) {
        m_clients.sendToAll(benchMessage());
    }
}

void WebBench::setRatio(std::optional<RatioMeters> ratio) {
    m_readings.setRatio(ratio);
    if (!m_clients.empty()) {
        m_clients.sendToAll(benchMessage());
        // Asked of m_readings and not of the argument, since a ratio that does not fit the bench
        // is dropped there.
        if (m_readings.ratio()) {
            m_clients.sendToAll(ratioMessage());
        }
    }
}

void WebBench::follow(QWebSocket* socket) {
    const ClientFanOut::ClientId browser = m_clients.follow(socket);
    for (const QByteArray& message : joining()) {
        m_clients.sendTo(browser, message);
    }
}

// The order is the one a live browser would have seen: the bench, then its meters' messages in
// bench order, then the ratio's value if one is chosen.
std::vector<QByteArray> WebBench::joining() {
    std::vector<QByteArray> messages{benchMessage()};
    for (const BenchMeter& meter : m_meters) {
        for (const QByteArray& message : meter.feed->joining()) {
            messages.push_back(namingMeter(message, meter.feed->meter().portName()));
        }
    }
    if (m_readings.ratio()) {
        messages.push_back(ratioMessage());
    }
    return messages;
}

std::size_t WebBench::clientCount() const {
    std::size_t count = m_clients.size();
    for (const BenchMeter& meter : m_meters) {
        count += meter.feed->clientCount();
    }
    return count;
}

std::vector<MeterFigures> WebBench::figures() const {
    std::vector<MeterFigures> figures;
    for (const BenchMeter& meter : m_meters) {
        figures.push_back(meter.feed->figures());
    }
    return figures;
}

std::optional<RatioFigures> WebBench::ratioFigures() const {
    const std::optional<std::string> name = ratioName();
    if (!name) {
        return std::nullopt;
    }
    // A chosen ratio is reported by name even while its fraction is missing, for want of readings
    // from its meters.
    return RatioFigures{*name, m_readings.ratioFraction()};
}

void WebBench::relay(const Meter& meter, const MeterEvent& event) {
    // An event from a meter that is not in the list is dropped, because there is no place to put
    // its reading.
    const std::optional<std::size_t> index = indexOf(meter);
    if (!index) {
        return;
    }
    // The readings are updated before the test for browsers, because ratioFigures() draws on them
    // whether or not a page is open. Each power is stored with the unit the meter has at that
    // moment.
    if (const auto* reading = std::get_if<ReadingEvent>(&event)) {
        m_readings.take(*index, TimedPower{reading->power, meter.unit(), reading->clockMs});
    } else if (const auto* link = std::get_if<LinkEvent>(&event);
               link && link->state != MeterLinkState::Answering) {
        // A reading from before a loss is never taken for one from after it.
        m_readings.forget(*index);
    }
    if (m_clients.empty()) {
        return;
    }
    m_clients.sendToAll(namingMeter(feedMessage(event), meter.portName()));
    // The ratio follows the meter's own message, and is sent again after a reading or any change
    // of link, since losing a meter can take the number away. With meters 0 and 1 in the ratio, a
    // reading from meter 2 sends no ratio message.
    const bool ratioMoves =
        std::holds_alternative<ReadingEvent>(event) || std::holds_alternative<LinkEvent>(event);
    if (ratioMoves && m_readings.inRatio(*index)) {
        m_clients.sendToAll(ratioMessage());
    }
}

std::optional<std::size_t> WebBench::indexOf(const Meter& meter) const {
    const auto it = std::find_if(m_meters.begin(), m_meters.end(), [&](const BenchMeter& each) {
        // Compared by address, so two meters are told apart even if their port names were the
        // same.
        return &each.feed->meter() == &meter;
    });
    if (it == m_meters.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(it - m_meters.begin());
}

std::optional<std::string> WebBench::ratioName() const {
    const std::optional<RatioMeters>& ratio = m_readings.ratio();
    if (!ratio) {
        return std::nullopt;
    }
    // The leading :: picks the free function, which this member of the same name would otherwise
    // hide. The indices are used unchecked and rely on m_readings holding just as many meters as
    // m_meters.
    return ::ratioName(RatioChoice{m_meters[ratio->numerator].feed->meter().portName(),
                                   m_meters[ratio->denominator].feed->meter().portName()});
}

// Ports and colours are two lists in the same order: the second colour belongs to the second port.
// The ratio's name is kept in a local because the message builder is handed a view of it.
QByteArray WebBench::benchMessage() const {
    std::vector<std::string> ports;
    std::vector<std::string> colours;
    for (const BenchMeter& meter : m_meters) {
        ports.push_back(meter.feed->meter().portName());
        colours.push_back(meter.colour);
    }
    const std::optional<std::string> ratio = ratioName();
    return JsonLine("event", "bench")
        .texts("meters", ports)
        .texts("colours", colours)
        .textOrNull("ratio", ratio ? std::optional<std::string_view>(*ratio) : std::nullopt)
        .line()
        .chopped(1);
}

// The fraction, percentage and decibels all come from one reading of the fraction, so they agree
// with each other. Without a fraction the three are passed on as missing, and the decibels may be
// missing even with one.
QByteArray WebBench::ratioMessage() const {
    const std::optional<double> fraction = m_readings.ratioFraction();
    const std::optional<double> percent =
        fraction ? std::optional<double>(ratioPercent(*fraction)) : std::nullopt;
    return JsonLine("event", "ratio")
        .text("ratio", ratioName().value_or(std::string()))
        .number("fraction", fraction)
        .number("percent", percent)
        .number("decibels", fraction ? ratioDecibels(*fraction) : std::nullopt)
        .line()
        .chopped(1);
}
