// SPDX-License-Identifier: MIT
#include "port_meter_hello.h"

#include "meter_server.h"
#include "shared_meter.h"

// Answers with the meter server's own hello when there is one, and otherwise fills a new one from
// the meter's present state, with an empty holder when none is joined.
HelloEvent portMeterHello(PortMeter& meter) {
    if (MeterServer* server = meter.server()) {
        return server->hello();
    }
    HelloEvent hello;
    hello.holder = meter.joined() ? meter.joined()->holderName() : std::string();
    hello.port = meter.portName();
    hello.unit = meter.unit();
    hello.link = meter.linkState();
    hello.gain = meter.gainAsRead();
    hello.zeroOffset = meter.zeroOffsetAsRead();
    hello.tickInterval = meter.tickInterval();
    return hello;
}
