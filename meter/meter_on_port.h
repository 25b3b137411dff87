// SPDX-License-Identifier: MIT
// A meter on a serial port as the window and the command line reach it: opened on the port the
// operator chose, held here and served to the other laserpower programs, or joined through the
// laserpower that holds it and taken over when that one ends. Which of those it is stays in
// meter/; what it reads and does is the Meter interface's.
#pragma once

#include "clock.h"
#include "meter.h"
#include "meter_socket_path.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class MeterOnPort : public Meter {
public:
    using Opened = std::function<void(const PortOpening& opening)>;

    // The ports it is opened from, the list read afresh at each opening.
    virtual PortMap& ports() = 0;
    virtual int portNumber() const = 0;
    // Joins the laserpower that serves port `portNumber`'s device, or opens the port and serves
    // it; the access is Free either way. Nothing waits: `opened` is told when it is done, at once
    // when the port has no device, else from the event loop, just after the listeners have heard
    // the same as an OpenedEvent.
    virtual void startOpening(int portNumber, Opened opened) = 0;
    // The same, run to its end in an event loop of its own, for the command line, which has no
    // window to keep answering meanwhile.
    virtual PortOpening open(int portNumber) = 0;

    // Joined through another program rather than held here.
    virtual bool isShared() const = 0;
    // The laserpower it is joined through ("laserpower watch (process 4242)"); empty while held
    // here.
    virtual std::string holderName() const = 0;
    // Where it is served to the other programs, while held here.
    virtual std::optional<QString> servedAt() const = 0;
    // What a browser is told of it first.
    virtual HelloEvent hello() = 0;
    // Held: the reply the serial read waits for taken in now, for a caller that drives the cycle
    // tick by tick rather than by the event loop, as the screenshots do.
    virtual void completePendingRead() = 0;
};

// A meter on a port, not yet opened. The lines about the programs that join and leave while it is
// held here come as LogEvents.
std::unique_ptr<MeterOnPort> meterOnPort(Clock& clock, PortMap ports, Requester requester,
                                         QString systemFolder = kSystemMeterSocketFolder);
