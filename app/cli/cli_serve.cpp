// SPDX-License-Identifier: MIT
// serve: holds meters for the other laserpower programs and says on standard error who comes and
// goes; with --http, shows them to browsers and to Prometheus too.
#include "cli_commands.h"
#include "cli_meter.h"
#include "web_access.h"
#include "web_server.h"

#include <QCoreApplication>
#include <QNetworkInterface>
#include <memory>
#include <vector>

namespace {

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

} // namespace

int runServe(const CliOptions& options) {
    SteadyClock clock;
    // Read before anything is opened, so that a token refused leaves no meter held in between.
    const std::optional<QByteArray> token = webToken(options);
    std::vector<std::optional<std::string>> named(options.ports.begin(), options.ports.end());
    if (named.empty()) {
        named.emplace_back();
    }
    std::vector<std::unique_ptr<CliMeter>> meters;
    for (const std::optional<std::string>& port : named) {
        meters.push_back(std::make_unique<CliMeter>(clock, choosePort(port), "serve"));
    }
    const MeterLog webLog =
        standardErrorLog(clock, "laserpower serve", [] { return std::string("web"); });
    std::unique_ptr<WebServer> web;
    if (options.http) {
        web = std::make_unique<WebServer>(LASERPOWER_VERSION, clock, webLog);
        for (const std::unique_ptr<CliMeter>& meter : meters) {
            MeterOnPort* served = &meter->meter();
            web->addMeter(*served, [served] { return served->hello(); });
        }
        web->listen(*options.http, token);
    }
    for (const std::unique_ptr<CliMeter>& meter : meters) {
        meter->tellLinkChanges();
        meter->open();
        if (meter->meter().isShared()) {
            meter->log("held by " + meter->meter().holderName() +
                       "; held here from the moment it ends");
        } else if (const std::optional<QString> servedAt = meter->meter().servedAt()) {
            meter->log("serving on " + servedAt->toStdString());
        }
    }
    if (web) {
        webLog("web page on " +
               webPageWhere(options.http->address, web->port(), QNetworkInterface::allAddresses())
                   .toStdString() +
               (token ? " (asking for the token)" : ""));
    }
    QCoreApplication::exec();
    // The browsers are let go before the meters they follow.
    web.reset();
    for (const std::unique_ptr<CliMeter>& meter : meters) {
        meter->close();
    }
    return kExitDone;
}
