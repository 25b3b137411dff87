// SPDX-License-Identifier: MIT
// The meters of read and watch, opened together and freed together.
#include "cli_bench.h"

#include "port_listing.h"

#include <algorithm>

// Builds one meter for each port, finds which two of them a ratio needs, and keeps the newest
// readings of all in one store, m_readings. A reading passes from a meter's callback to
// heardReading, which files it under the meter's index and then calls onReading. Nothing is filed
// until open has opened the whole bench. The callbacks hold this object's address and an index, so
// the bench must stay where it was built and m_meters must keep its order.
CliBench::CliBench(Clock& clock, const CliOptions& options, const std::string& subcommand)
    : m_ratio(options.ratio) {
    std::vector<std::optional<std::string>> named(options.ports.begin(), options.ports.end());
    if (named.empty()) {
        named.emplace_back();
    }
    std::vector<std::pair<QString, std::string>> devices;
    for (const std::optional<std::string>& port : named) {
        PortChoice choice = choosePort(port);
        const QString device = deviceOfPort(choice.ports, choice.number);
        for (const auto& [other, otherName] : devices) {
            // An empty device name matches nothing, so ports whose device is not known pass this
            // check.
            if (!device.isEmpty() && device == other) {
                throw CliExit(kExitUsage, subcommand + " takes each port once, but " + otherName +
                                              " and " + choice.name + " are one device, " +
                                              device.toStdString());
            }
        }
        devices.emplace_back(device, choice.name);
        m_meters.push_back(std::make_unique<CliMeter>(clock, std::move(choice), subcommand));
    }
    m_readings = BenchReadings(m_meters.size());
    if (m_ratio) {
        m_readings.setRatio(
            RatioMeters{indexOf(m_ratio->numerator), indexOf(m_ratio->denominator)});
    }
    for (std::size_t index = 0; index < m_meters.size(); ++index) {
        m_meters[index]->onReading = [this, index](double power, std::int64_t clockMs) {
            heardReading(index, power, clockMs);
        };
        // A reading from before a loss is never taken for one from after it.
        m_meters[index]->onLinkState = [this, index](MeterLinkState state) {
            if (state != MeterLinkState::Answering) {
                m_readings.forget(index);
            }
        };
    }
}

void CliBench::open() {
    for (std::size_t opening = 0; opening < m_meters.size(); ++opening) {
        try {
            m_meters[opening]->open();
        } catch (...) {
            // Only the meters before the failing one are closed: if the third fails, opening is 2
            // and meters 0 and 1 are freed.
            for (std::size_t opened = 0; opened < opening; ++opened) {
                m_meters[opened]->close();
            }
            throw;
        }
    }
    m_allOpen = true;
}

void CliBench::close() {
    // Cleared first, so a reading heard while the meters close is dropped.
    m_allOpen = false;
    for (const std::unique_ptr<CliMeter>& meter : m_meters) {
        meter->close();
    }
}

void CliBench::heardReading(std::size_t index, double power, std::int64_t clockMs) {
    if (!m_allOpen) {
        return;
    }
    // Filed before onReading runs, so a ratio asked for in that callback already counts this
    // reading.
    m_readings.take(index, TimedPower{power, m_meters[index]->meter().unit(), clockMs});
    if (onReading) {
        onReading(index, *m_readings.newest(index));
    }
}

// Gives size() when no meter has that name, so a ratio must spell its ports as portName() does.
std::size_t CliBench::indexOf(const std::string& port) const {
    const auto named = std::find_if(m_meters.begin(), m_meters.end(),
                                    [&](const auto& meter) { return meter->portName() == port; });
    return static_cast<std::size_t>(named - m_meters.begin());
}
