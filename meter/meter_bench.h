// SPDX-License-Identifier: MIT
// The bench of meters that the window, the command line and the web page all watch: it owns each
// meter (the first too), ticks each at its own pace, keeps the newest readings and the ratio,
// refuses a meter that would be read twice, says when a run may start, and reports what each
// meter and the bench itself did, naming the meter by its place on the bench.
#pragma once

#include "bench_colours.h"
#include "bench_readings.h"
#include "meter_on_port.h"

#include <QObject>
#include <QTimer>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// A report of the bench's meter `meter`, as that meter made it.
struct BenchReport {
    std::size_t meter = 0;
    MeterReport report;
};
// Meter `meter`, opened, came onto the bench at its end; its timer runs from now.
struct MeterAddedEvent {
    std::size_t meter = 0;
};
// Meter `meter` (on `port`, "COM3") left the bench; those after it moved up one place.
struct MeterRemovedEvent {
    std::size_t meter = 0;
    std::string port;
};
// The meter on port `portNumber` did not come onto the bench: its opening did not give it (see
// `opening`), or, when `why` says so, the bench changed while it was being opened.
struct MeterRefusedEvent {
    int portNumber = 0;
    PortOpening opening;
    std::optional<std::string> why;
};
// The ratio chosen, or none: given up, or its meter gone.
struct RatioEvent {
    std::optional<RatioMeters> ratio;
};
// A tick of meter `meter` moved its dialogue on: whatever follows the meters' pace (a run's
// schedule) looks again.
struct TickedEvent {
    std::size_t meter = 0;
};

using BenchEvent = std::variant<BenchReport, MeterAddedEvent, MeterRemovedEvent, MeterRefusedEvent,
                                RatioEvent, TickedEvent>;

class MeterBench {
public:
    // Whoever watches the bench. A listener may leave, or let another leave, while it is told:
    // one that has left hears nothing more. A listener added late hears from then on.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void heard(const BenchEvent& event) = 0;
    };
    // Runs a timer's tick; a view passes its error guard, so that what a listener throws while
    // told is shown rather than lost in the event loop.
    using TickGuard = std::function<void(const std::function<void()>& tick)>;

    // `program` ("laserpower", "laserpower watch") names this program when its meters refuse
    // another's procedure, and in the lines on standard error about the programs that join them.
    MeterBench(Clock& clock, PortMap ports, std::string program,
               QString systemFolder = kSystemMeterSocketFolder);
    ~MeterBench();
    MeterBench(const MeterBench&) = delete;
    MeterBench& operator=(const MeterBench&) = delete;

    void subscribe(Listener& listener);
    void unsubscribe(Listener& listener);
    void guardTicks(TickGuard guard) { m_guard = std::move(guard); }

    // The ports the meters are opened from.
    PortMap& ports() { return m_ports; }
    // Who asks through the bench's meters: "laserpower (process 4242)".
    const std::string& requesterName() const { return m_requester.name; }

    // Starts opening the meter on `portNumber`, held here or joined through its holder, to add it
    // at the bench's end once opened (a MeterAddedEvent), or to report a MeterRefusedEvent. Why
    // not, at once, while locked, with the bench full, or with the port's device on it already.
    std::optional<std::string> add(int portNumber);
    // Takes meter `meter` off the bench and lets it go; why not while locked.
    std::optional<std::string> remove(std::size_t meter);
    // The meters being opened, not yet on the bench, by port number.
    std::vector<int> portsOpening() const;

    std::size_t meterCount() const { return m_seats.size(); }
    MeterOnPort& meter(std::size_t meter) { return *m_seats[meter]->meter; }
    const MeterOnPort& meter(std::size_t meter) const { return *m_seats[meter]->meter; }
    // Its readout's, trace's and card's colour, for as long as it is on the bench.
    const MeterColour& colour(std::size_t meter) const { return m_seats[meter]->colour; }
    // The meters' colours in the bench's order.
    std::vector<MeterColour> colours() const;
    // The meters' port numbers in the bench's order.
    std::vector<int> portNumbers() const;

    // While a run records the bench, its meters and its ratio stay as they are.
    void setLocked(bool locked) { m_locked = locked; }
    bool locked() const { return m_locked; }

    // A run may start recording the bench now: its first meter answers, and each added after it
    // has told its unit since (by its status, its holder's hello or a reading), so that no column
    // is recorded in a unit its meter may not have. The first meter is the one a run is titled
    // by, and may start it as soon as it answers, as a single meter always could; a meter after it
    // that is lost since keeps the unit it told, and a run leaves its cells empty until it
    // answers again. A caller that needs a reading of each too (to start at its first point)
    // waits for those on top of this.
    bool readyToRecord() const;

    // Meter `meter`'s timer: what it ticks at, and whether it runs (never for a meter not on the
    // bench). A caller that drives the
    // cycle by hand stops the timers and calls tick().
    std::chrono::milliseconds tickInterval(std::size_t meter) const;
    bool ticking(std::size_t meter) const;
    void setTicking(bool ticking);
    // Does what meter `meter`'s timer does, under the tick guard.
    void tick(std::size_t meter);
    // The openings under way ended now rather than from the event loop, each meter coming onto
    // the bench or refused as its opening went.
    void completePendingOpenings();

    // Nothing is no ratio. False, nothing changed, while locked or for a ratio not of two
    // different meters of the bench.
    bool setRatio(std::optional<RatioMeters> ratio);
    const std::optional<RatioMeters>& ratio() const { return m_readings.ratio(); }
    // "COM3/COM1"-style names of the ratio's meters, while one is chosen.
    std::optional<RatioChoice> ratioChoice() const;
    // The newest readings, each in its meter's unit, and the ratio from them.
    const BenchReadings& readings() const { return m_readings; }

private:
    // A meter on the bench or being opened, with its timer; heard as the meter it is.
    struct Seat final : Meter::Listener {
        Seat(MeterBench& bench, std::unique_ptr<MeterOnPort> meter, MeterColour colour);
        ~Seat() override;
        Seat(const Seat&) = delete;
        Seat& operator=(const Seat&) = delete;
        void heard(const MeterReport& report) override;

        MeterBench& bench;
        std::unique_ptr<MeterOnPort> meter;
        MeterColour colour;
        QTimer timer;
        bool unitTold = false;
        // How its opening went, once it has ended.
        std::optional<PortOpening> opening;
    };

    std::optional<std::string> refusal(int portNumber) const;
    std::optional<std::string> closed(std::size_t meters) const;
    void opened(Seat& seat, const PortOpening& opening);
    // Puts a meter whose opening has ended on the bench, or lets it go.
    void settle(std::unique_ptr<Seat> opened);
    void heardFrom(Seat& seat, const MeterReport& report);
    std::optional<std::size_t> indexOf(const Seat& seat) const;
    void tell(const BenchEvent& event);
    void letGo(std::unique_ptr<Seat> seat);
    void tickSeat(Seat& seat);

    Clock& m_clock;
    PortMap m_ports;
    std::string m_program;
    Requester m_requester;
    QString m_systemFolder;
    std::vector<std::unique_ptr<Seat>> m_seats;
    std::vector<std::unique_ptr<Seat>> m_opening;
    // Let go from the event loop: a refusal or a removal may come while the meter is still on the
    // stack (its opening's call, its own report).
    std::vector<std::unique_ptr<Seat>> m_closing;
    BenchReadings m_readings{0};
    bool m_locked = false;
    bool m_ticking = true;
    TickGuard m_guard = [](const std::function<void()>& tick) { tick(); };
    QObject m_context;
    std::shared_ptr<std::vector<Listener*>> m_listeners =
        std::make_shared<std::vector<Listener*>>();
};
