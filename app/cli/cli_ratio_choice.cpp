// SPDX-License-Identifier: MIT
// Reading --ratio against the ports given.
#include "cli_ratio_choice.h"

#include "cli_options.h"
#include "cli_port.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace {

// Zero and places beyond the last port are still returned, so that portOfSide() and sideRefusal()
// treat them as places. A negative number is taken for a name instead.
std::optional<std::size_t> placeNamed(std::string_view side) {
    const std::optional<std::int64_t> place = wholeNumber(side);
    if (!place || *place < 0) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(*place);
}

// The port one side of the ratio names, as it was given with --port.
std::optional<std::string> portOfSide(std::string_view side,
                                      const std::vector<std::string>& ports) {
    // A side that reads as a number is never tried as a name. Places count from 1: with COM3 and
    // COM1 given, "2" is ports[1], COM1. Testing for at least 1 first keeps "0" from wrapping in
    // the subtraction.
    if (const std::optional<std::size_t> place = placeNamed(side)) {
        if (*place >= 1 && *place <= ports.size()) {
            return ports[*place - 1];
        }
        return std::nullopt;
    }
    // The search is an exact match, so it relies on the ports having been stored in the spelling
    // portNameAsGiven() yields.
    const std::string name = portNameAsGiven(std::string(side));
    if (std::find(ports.begin(), ports.end(), name) == ports.end()) {
        return std::nullopt;
    }
    return name;
}

// Why a side names no port given, for a ratio with one slash only.
std::string sideRefusal(std::string_view side, const std::vector<std::string>& ports) {
    if (placeNamed(side)) {
        return "--ratio names the port in place " + std::string(side) + ", but " +
               std::to_string(ports.size()) + " are given with --port";
    }
    return "--ratio names " + portNameAsGiven(std::string(side)) +
           ", which is not given with --port";
}

} // namespace

RatioChoice ratioOfGivenPorts(const std::string& text, const std::vector<std::string>& ports) {
    if (ports.size() < 2) {
        usageError("--ratio needs two ports or more, each given with a --port of its own");
    }
    std::vector<RatioChoice> readings;
    std::vector<std::size_t> slashes;
    // Every slash is tried as the divider. In "/dev/pts/0//dev/pts/2" there are seven, and with
    // both paths given only the one at index 10 leaves a given port on each side.
    for (std::size_t slash = text.find('/'); slash != std::string::npos;
         slash = text.find('/', slash + 1)) {
        slashes.push_back(slash);
        const std::string_view numerator = std::string_view(text).substr(0, slash);
        const std::string_view denominator = std::string_view(text).substr(slash + 1);
        const std::optional<std::string> over = portOfSide(numerator, ports);
        const std::optional<std::string> under = portOfSide(denominator, ports);
        // A pair reached through two different slashes is kept once, so only readings that really
        // differ count as ambiguous.
        if (over && under &&
            std::find(readings.begin(), readings.end(), RatioChoice{*over, *under}) ==
                readings.end()) {
            readings.push_back({*over, *under});
        }
    }
    if (readings.size() > 1) {
        usageError("--ratio \"" + text +
                   "\" can be read more than one way; name the ports by their places among the "
                   "--port options, such as 2/1");
    }
    if (readings.empty()) {
        // With several slashes, or nothing on one side, it is unclear which part was meant as a
        // port, so the general message is used. "COM3/" has its slash at 4 and size 5, so 4 + 1 <
        // 5 fails.
        const bool oneSlashBetweenNames =
            slashes.size() == 1 && slashes.front() > 0 && slashes.front() + 1 < text.size();
        if (!oneSlashBetweenNames) {
            usageError("--ratio takes NUMERATOR/DENOMINATOR, two of the ports given, by name "
                       "(COM3/COM1) or by place among the --port options (2/1), not \"" +
                       text + "\"");
        }
        const std::string_view numerator = std::string_view(text).substr(0, slashes.front());
        const std::string_view denominator = std::string_view(text).substr(slashes.front() + 1);
        // If both sides are wrong, the numerator is the one reported. usageError() does not
        // return, so exactly one reading is left below.
        usageError(sideRefusal(portOfSide(numerator, ports) ? denominator : numerator, ports));
    }
    // Resolved names are compared, so "COM3/com3" is refused, and so is "1/COM3" when COM3 was
    // given first.
    if (readings.front().numerator == readings.front().denominator) {
        usageError("--ratio takes two different ports, not \"" + text + "\"");
    }
    return readings.front();
}
