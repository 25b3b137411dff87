// SPDX-License-Identifier: MIT
// serve: holds meters for the other laserpower programs and says on standard error who comes and
// goes.
#include "cli_commands.h"
#include "cli_meter.h"
#include "iso_time.h"

#include <QCoreApplication>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// A line on standard error with the time and the port it is about.
MeterServer::Log logFor(const Clock& clock, const std::string& portName) {
    return [&clock, portName](const std::string& line) {
        std::fprintf(stderr, "%s laserpower serve: %s: %s\n",
                     isoTimeWithOffset(clock.wallTime()).c_str(), portName.c_str(), line.c_str());
        std::fflush(stderr);
    };
}

} // namespace

int runServe(const CliOptions& options) {
    SteadyClock clock;
    std::vector<std::optional<std::string>> named(options.ports.begin(), options.ports.end());
    if (named.empty()) {
        named.emplace_back();
    }
    std::vector<std::unique_ptr<CliMeter>> meters;
    for (const std::optional<std::string>& port : named) {
        PortChoice choice = choosePort(port);
        const std::string name = choice.name;
        auto meter =
            std::make_unique<CliMeter>(clock, std::move(choice), "serve", logFor(clock, name));
        meter->tellLinkChanges();
        meter->open();
        const MeterServer::Log log = logFor(clock, name);
        if (SharedMeter* joined = meter->meter().joined()) {
            log("held by " + joined->holderName() + "; held here from the moment it ends");
        } else if (MeterServer* server = meter->meter().server()) {
            log("serving on " + server->socketPath().toStdString());
        }
        meters.push_back(std::move(meter));
    }
    QCoreApplication::exec();
    for (const std::unique_ptr<CliMeter>& meter : meters) {
        meter->close();
    }
    return kExitDone;
}
