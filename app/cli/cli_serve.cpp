// SPDX-License-Identifier: MIT
// serve: holds meters for the other laserpower programs and says on standard error who comes and
// goes.
#include "cli_commands.h"
#include "cli_meter.h"

#include <QCoreApplication>
#include <memory>
#include <vector>

int runServe(const CliOptions& options) {
    SteadyClock clock;
    std::vector<std::optional<std::string>> named(options.ports.begin(), options.ports.end());
    if (named.empty()) {
        named.emplace_back();
    }
    std::vector<std::unique_ptr<CliMeter>> meters;
    for (const std::optional<std::string>& port : named) {
        auto meter = std::make_unique<CliMeter>(clock, choosePort(port), "serve");
        meter->tellLinkChanges();
        meter->open();
        if (SharedMeter* joined = meter->meter().joined()) {
            meter->log("held by " + joined->holderName() + "; held here from the moment it ends");
        } else if (MeterServer* server = meter->meter().server()) {
            meter->log("serving on " + server->socketPath().toStdString());
        }
        meters.push_back(std::move(meter));
    }
    QCoreApplication::exec();
    for (const std::unique_ptr<CliMeter>& meter : meters) {
        meter->close();
    }
    return kExitDone;
}
