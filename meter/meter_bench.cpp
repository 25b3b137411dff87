// SPDX-License-Identifier: MIT
// The bench: its meters' openings, timers and reports, the same-device rule and its bound, and
// the newest readings with the ratio.
#include "meter_bench.h"

#include "meter_log.h"
#include "overloaded.h"
#include "port_listing.h"

#include <QMetaObject>
#include <algorithm>

MeterBench::Seat::Seat(MeterBench& bench, std::unique_ptr<MeterOnPort> meter, MeterColour colour)
    : bench(bench), meter(std::move(meter)), colour(colour) {
    // A coarse timer may tick up to 5 % early, and the meter's pace is its reply time.
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(int(this->meter->tickInterval().count()));
    QObject::connect(&timer, &QTimer::timeout, [this] { this->bench.tickSeat(*this); });
    this->meter->subscribe(*this);
}

MeterBench::Seat::~Seat() {
    meter->unsubscribe(*this);
    meter->close();
}

void MeterBench::Seat::heard(const MeterReport& report) {
    bench.heardFrom(*this, report);
}

MeterBench::MeterBench(Clock& clock, PortMap ports, std::string program, QString systemFolder)
    : m_clock(clock), m_ports(std::move(ports)), m_program(std::move(program)),
      m_requester(requesterNameFor(m_program)), m_systemFolder(std::move(systemFolder)) {}

MeterBench::~MeterBench() = default;

void MeterBench::subscribe(Listener& listener) {
    m_listeners->push_back(&listener);
}

void MeterBench::unsubscribe(Listener& listener) {
    std::erase(*m_listeners, &listener);
}

// As Meter::pass: the walk is on a copy, and a listener that left meanwhile is not told.
void MeterBench::tell(const BenchEvent& event) {
    const std::shared_ptr<const std::vector<Listener*>> listening = m_listeners;
    const std::vector<Listener*> listeners = *listening;
    for (Listener* listener : listeners) {
        if (std::ranges::find(*listening, listener) != listening->end()) {
            listener->heard(event);
        }
    }
}

std::optional<std::string> MeterBench::add(int portNumber) {
    if (std::optional<std::string> why = refusal(portNumber)) {
        return why;
    }
    std::vector<MeterColour> taken = colours();
    for (const std::unique_ptr<Seat>& seat : m_opening) {
        taken.push_back(seat->colour);
    }
    auto meter = meterOnPort(m_clock, m_ports, m_requester, m_systemFolder);
    m_opening.push_back(std::make_unique<Seat>(*this, std::move(meter), freeMeterColour(taken)));
    Seat& seat = *m_opening.back();
    seat.meter->startOpening(portNumber,
                             [this, &seat](const PortOpening& opening) { opened(seat, opening); });
    return std::nullopt;
}

// Opened twice, under its own name or another of its device's, a meter would be joined through
// this program's own server and read as two.
std::optional<std::string> MeterBench::refusal(int portNumber) const {
    if (std::optional<std::string> why = closed(m_seats.size() + m_opening.size())) {
        return why;
    }
    std::vector<int> onBench = portNumbers();
    for (const int opening : portsOpening()) {
        onBench.push_back(opening);
    }
    const QString device = deviceOfPort(m_ports, portNumber);
    for (const int other : onBench) {
        if (other == portNumber) {
            return "COM" + std::to_string(portNumber) + " is on the bench already.";
        }
        if (!device.isEmpty() && deviceOfPort(m_ports, other) == device) {
            return "COM" + std::to_string(portNumber) + " is COM" + std::to_string(other) +
                   "'s device, on the bench already.";
        }
    }
    return std::nullopt;
}

std::optional<std::string> MeterBench::closed(std::size_t meters) const {
    if (m_locked) {
        return "The bench stays as it is while a run records it.";
    }
    if (meters >= kMaxBenchMeters) {
        return "A bench holds " + std::to_string(kMaxBenchMeters) + " meters at the most.";
    }
    return std::nullopt;
}

namespace {

bool gaveMeter(const PortOpening& opening) {
    return opening.device && opening.access.result == PortAccess::Result::Free;
}

} // namespace

// Meters come onto the bench in the order they were added, whichever opening ends first, so that
// a bench asked for as COM1, COM3 is that bench: an opening that gave its meter waits for those
// before it. One that did not takes no place, and is told at once.
void MeterBench::opened(Seat& seat, const PortOpening& opening) {
    seat.opening = opening;
    if (!gaveMeter(opening)) {
        const auto refused = std::ranges::find_if(
            m_opening, [&](const std::unique_ptr<Seat>& each) { return each.get() == &seat; });
        if (refused != m_opening.end()) {
            std::unique_ptr<Seat> settled = std::move(*refused);
            m_opening.erase(refused);
            settle(std::move(settled));
        }
    }
    // A listener told of one may add or remove meters: the list is looked at afresh each time.
    while (!m_opening.empty() && m_opening.front()->opening) {
        std::unique_ptr<Seat> settled = std::move(m_opening.front());
        m_opening.erase(m_opening.begin());
        settle(std::move(settled));
    }
}

void MeterBench::settle(std::unique_ptr<Seat> opened) {
    const PortOpening opening = *opened->opening;
    const int portNumber = opened->meter->portNumber();
    const bool hadMeter = gaveMeter(opening);
    std::optional<std::string> why = hadMeter ? closed(m_seats.size()) : std::nullopt;
    if (!hadMeter || why) {
        letGo(std::move(opened));
        tell(MeterRefusedEvent{portNumber, opening, std::move(why)});
        return;
    }
    m_seats.push_back(std::move(opened));
    m_readings.addMeter();
    if (m_ticking) {
        m_seats.back()->timer.start();
    }
    tell(MeterAddedEvent{m_seats.size() - 1});
}

void MeterBench::letGo(std::unique_ptr<Seat> seat) {
    seat->timer.stop();
    seat->meter->unsubscribe(*seat);
    seat->meter->close();
    m_closing.push_back(std::move(seat));
    QMetaObject::invokeMethod(
        &m_context, [this] { m_closing.clear(); }, Qt::QueuedConnection);
}

std::optional<std::string> MeterBench::remove(std::size_t meter) {
    if (meter >= m_seats.size()) {
        return "The bench has no meter " + std::to_string(meter + 1) + ".";
    }
    if (m_locked) {
        return closed(0);
    }
    const bool hadRatio = m_readings.ratio().has_value();
    const std::string port = m_seats[meter]->meter->portName();
    std::unique_ptr<Seat> leaving = std::move(m_seats[meter]);
    m_seats.erase(m_seats.begin() + static_cast<std::ptrdiff_t>(meter));
    m_readings.removeMeter(meter);
    letGo(std::move(leaving));
    tell(MeterRemovedEvent{meter, port});
    if (hadRatio && !m_readings.ratio()) {
        tell(RatioEvent{std::nullopt});
    }
    return std::nullopt;
}

std::vector<int> MeterBench::portsOpening() const {
    std::vector<int> ports;
    for (const std::unique_ptr<Seat>& seat : m_opening) {
        ports.push_back(seat->meter->portNumber());
    }
    return ports;
}

std::vector<MeterColour> MeterBench::colours() const {
    std::vector<MeterColour> colours;
    for (const std::unique_ptr<Seat>& seat : m_seats) {
        colours.push_back(seat->colour);
    }
    return colours;
}

std::vector<int> MeterBench::portNumbers() const {
    std::vector<int> ports;
    for (const std::unique_ptr<Seat>& seat : m_seats) {
        ports.push_back(seat->meter->portNumber());
    }
    return ports;
}

bool MeterBench::readyToRecord() const {
    return !m_seats.empty() && m_seats.front()->meter->linkState() == MeterLinkState::Answering &&
           std::all_of(m_seats.begin() + 1, m_seats.end(),
                       [](const std::unique_ptr<Seat>& seat) { return seat->unitTold; });
}

std::chrono::milliseconds MeterBench::tickInterval(std::size_t meter) const {
    return std::chrono::milliseconds(m_seats[meter]->timer.interval());
}

bool MeterBench::ticking(std::size_t meter) const {
    return meter < m_seats.size() && m_seats[meter]->timer.isActive();
}

void MeterBench::setTicking(bool ticking) {
    m_ticking = ticking;
    for (const std::unique_ptr<Seat>& seat : m_seats) {
        ticking ? seat->timer.start() : seat->timer.stop();
    }
}

void MeterBench::tick(std::size_t meter) {
    if (meter < m_seats.size()) {
        tickSeat(*m_seats[meter]);
    }
}

void MeterBench::completePendingOpenings() {
    // A meter whose opening ends leaves the list, on the bench or to be let go: a copy is walked.
    std::vector<Seat*> opening;
    for (const std::unique_ptr<Seat>& seat : m_opening) {
        opening.push_back(seat.get());
    }
    for (Seat* seat : opening) {
        seat->meter->completePendingRead();
    }
}

void MeterBench::tickSeat(Seat& seat) {
    m_guard([&] {
        if (!seat.meter->tick()) {
            return;
        }
        // A listener told of the tick may take the meter off the bench.
        if (const std::optional<std::size_t> meter = indexOf(seat)) {
            tell(TickedEvent{*meter});
        }
    });
}

bool MeterBench::setRatio(std::optional<RatioMeters> ratio) {
    if (m_locked) {
        return false;
    }
    const std::optional<RatioMeters> previous = m_readings.ratio();
    m_readings.setRatio(ratio);
    if (ratio && !m_readings.ratio()) {
        m_readings.setRatio(previous);
        return false;
    }
    tell(RatioEvent{m_readings.ratio()});
    return true;
}

std::optional<RatioChoice> MeterBench::ratioChoice() const {
    const std::optional<RatioMeters>& ratio = m_readings.ratio();
    if (!ratio) {
        return std::nullopt;
    }
    return RatioChoice{meter(ratio->numerator).portName(), meter(ratio->denominator).portName()};
}

std::optional<std::size_t> MeterBench::indexOf(const Seat& seat) const {
    const auto found = std::ranges::find_if(
        m_seats, [&](const std::unique_ptr<Seat>& each) { return each.get() == &seat; });
    if (found == m_seats.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - m_seats.begin());
}

void MeterBench::heardFrom(Seat& seat, const MeterReport& report) {
    std::visit(
        Overloaded{
            [&](const UnitEvent& /*unit*/) { seat.unitTold = true; },
            [&](const ReadingEvent& /*reading*/) { seat.unitTold = true; },
            [&](const PaceEvent& pace) { seat.timer.setInterval(int(pace.tickInterval.count())); },
            // Told while it is being opened too: why it is not shared.
            [&](const LogEvent& log) {
                logOnStandardError(m_clock, m_program, report.meter, log.line);
            },
            [](const auto& /*the listeners'*/) {},
        },
        report.event);
    // Still being opened: not on the bench, so no listener's yet.
    const std::optional<std::size_t> meter = indexOf(seat);
    if (!meter) {
        return;
    }
    if (const auto* reading = std::get_if<ReadingEvent>(&report.event)) {
        m_readings.take(*meter, TimedPower{reading->power, seat.meter->unit(), reading->clockMs});
    }
    if (const auto* link = std::get_if<LinkEvent>(&report.event);
        link && link->state != MeterLinkState::Answering) {
        m_readings.forget(*meter);
    }
    tell(BenchReport{*meter, report});
}
