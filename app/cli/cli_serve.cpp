// SPDX-License-Identifier: MIT
// serve: holds a bench of meters for the other laserpower programs and says on standard error
// who comes and goes; with --http, shows the bench to browsers and to Prometheus too.
#include "cli_commands.h"
#include "cli_meter.h"
#include "meter_bench.h"
#include "meter_log.h"
#include "overloaded.h"
#include "port_listing.h"
#include "port_names.h"
#include "web_access.h"
#include "web_server.h"

#include <QCoreApplication>
#include <QNetworkInterface>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

const char* const kProgram = "laserpower serve";

std::optional<QByteArray> webToken(const CliOptions& options) {
    if (!options.httpTokenFile) {
        return std::nullopt;
    }
    try {
        return readWebToken(QString::fromStdString(*options.httpTokenFile));
    } catch (const WebTokenError& error) {
        throw CliExit(kExitUsage, error.what());
    }
}

// Device paths given, numbered on one map of those devices alone, each found again under its next
// name as its own map would.
std::vector<PortChoice> onOneMap(std::vector<PortChoice> paths) {
    QList<SerialDevice> devices;
    for (const PortChoice& path : paths) {
        const QString name = QString::fromStdString(path.name);
        devices.push_back({name, isStableDeviceName(name) ? name : QString()});
    }
    const PortMap shared = PortMap::fromDevices([devices] { return devices; });
    for (PortChoice& path : paths) {
        const QString device = path.ports.port(path.number)->devicePath;
        for (int number = 1; number <= devices.size(); ++number) {
            if (shared.port(number) && shared.port(number)->devicePath == device) {
                path.number = number;
            }
        }
        path.ports = shared;
    }
    return paths;
}

// The ports to serve, all on one map: COM<n> on the machine's, device paths on one of their own.
std::vector<PortChoice> servedPorts(const CliOptions& options) {
    std::vector<PortChoice> choices;
    if (options.ports.empty()) {
        choices.push_back(choosePort(std::nullopt));
    }
    for (const std::string& port : options.ports) {
        choices.push_back(choosePort(port));
    }
    const auto byNumber = [](const PortChoice& choice) {
        return portNumberOfDeviceName(QString::fromStdString(choice.name)).has_value();
    };
    if (std::all_of(choices.begin(), choices.end(), byNumber)) {
        return choices;
    }
    if (std::none_of(choices.begin(), choices.end(), byNumber)) {
        return onOneMap(std::move(choices));
    }
    throw CliExit(kExitUsage, "serve names its meters all by their COM numbers or all by their "
                              "device paths, not some each way");
}

// The bench's news on standard error, a line each with the time and the meter's port as it was
// given: who holds each meter, its link lost and found, its holder gone. A meter that cannot be
// had ends serve, saying why and what fixes it.
class ServeLog final : public MeterBench::Listener {
public:
    ServeLog(MeterBench& bench, const Clock& clock, std::vector<PortChoice> choices,
             std::function<void()> allOn)
        : m_bench(bench), m_clock(clock), m_choices(std::move(choices)), m_allOn(std::move(allOn)) {
        m_bench.subscribe(*this);
    }
    ~ServeLog() override { m_bench.unsubscribe(*this); }
    ServeLog(const ServeLog&) = delete;
    ServeLog& operator=(const ServeLog&) = delete;

    // Why serve ends before it was stopped: a meter it could not have.
    const std::optional<CliExit>& refusal() const { return m_refusal; }

    void heard(const BenchEvent& event) override {
        std::visit(Overloaded{
                       [this](const MeterAddedEvent& added) { tellAdded(added.meter); },
                       [this](const MeterRefusedEvent& refused) { tellRefused(refused); },
                       [this](const BenchReport& report) { tellReport(report); },
                       [](const auto& /*nothing to tell*/) {},
                   },
                   event);
    }

private:
    const PortChoice& choiceOf(int portNumber) const {
        return *std::find_if(m_choices.begin(), m_choices.end(),
                             [&](const PortChoice& choice) { return choice.number == portNumber; });
    }
    void log(std::size_t meter, const std::string& line) const {
        logOnStandardError(m_clock, kProgram, choiceOf(m_bench.portNumbers()[meter]).name, line);
    }

    void tellAdded(std::size_t index) {
        MeterOnPort& meter = m_bench.meter(index);
        m_links.insert(m_links.begin() + static_cast<std::ptrdiff_t>(index), meter.linkState());
        if (meter.isShared()) {
            log(index, "held by " + meter.holderName() + "; held here from the moment it ends");
        } else if (const std::optional<QString> servedAt = meter.servedAt()) {
            log(index, "serving on " + servedAt->toStdString());
        }
        if (m_bench.meterCount() == m_choices.size()) {
            m_allOn();
        }
    }
    void tellRefused(const MeterRefusedEvent& refused) {
        const PortChoice& choice = choiceOf(refused.portNumber);
        m_refusal =
            CliExit(kExitPortRefused,
                    refused.why ? "cannot open " + choice.name + ": " + *refused.why
                                : refusalText({PortMap{}, choice.number, choice.name},
                                              refused.opening.device, refused.opening.access));
        QCoreApplication::exit(kExitPortRefused);
    }
    void tellReport(const BenchReport& report) {
        if (const auto* link = std::get_if<LinkEvent>(&report.report.event)) {
            log(report.meter,
                linkChangeText(std::exchange(m_links[report.meter], link->state), link->state));
        } else if (const auto* holder = std::get_if<HolderEvent>(&report.report.event)) {
            log(report.meter, holderChangeText(*holder));
        }
    }

    MeterBench& m_bench;
    const Clock& m_clock;
    std::vector<PortChoice> m_choices;
    std::function<void()> m_allOn;
    // Each meter's link as last told, in bench order.
    std::vector<MeterLinkState> m_links;
    std::optional<CliExit> m_refusal;
};

// The ratio's meters by their places on the bench, which the meters took as they opened.
std::optional<RatioMeters> ratioOnBench(const MeterBench& bench,
                                        const std::vector<PortChoice>& choices,
                                        const std::optional<RatioChoice>& ratio) {
    if (!ratio) {
        return std::nullopt;
    }
    const std::vector<int> numbers = bench.portNumbers();
    const auto place = [&](const std::string& name) {
        const auto choice = std::find_if(choices.begin(), choices.end(),
                                         [&](const PortChoice& each) { return each.name == name; });
        return static_cast<std::size_t>(std::find(numbers.begin(), numbers.end(), choice->number) -
                                        numbers.begin());
    };
    return RatioMeters{place(ratio->numerator), place(ratio->denominator)};
}

} // namespace

int runServe(const CliOptions& options) {
    SteadyClock clock;
    // Read before anything is opened, so that a token refused leaves no meter held in between.
    const std::optional<QByteArray> token = webToken(options);
    const std::vector<PortChoice> choices = servedPorts(options);
    MeterBench bench(clock, choices.front().ports, kProgram);
    const MeterLog webLog = standardErrorLog(clock, kProgram, [] { return std::string("web"); });
    // The browsers are let go before the meters they follow.
    std::unique_ptr<WebServer> web;
    if (options.http) {
        web = std::make_unique<WebServer>(LASERPOWER_VERSION, clock, webLog);
        web->follow(bench);
        web->listen(*options.http, token);
    }
    ServeLog log(bench, clock, choices, [&] {
        bench.setRatio(ratioOnBench(bench, choices, options.ratio));
        if (web) {
            webLog(
                "web page on " +
                webPageWhere(options.http->address, web->port(), QNetworkInterface::allAddresses())
                    .toStdString() +
                (token ? " (asking for the token)" : ""));
        }
    });
    for (const PortChoice& choice : choices) {
        if (const std::optional<std::string> why = bench.add(choice.number)) {
            throw CliExit(kExitUsage, "cannot serve " + choice.name + ": " + *why);
        }
        // A port whose opening needs no holder heard is had, or refused, at once.
        if (log.refusal()) {
            throw *log.refusal();
        }
    }
    QCoreApplication::exec();
    if (log.refusal()) {
        throw *log.refusal();
    }
    return kExitDone;
}
