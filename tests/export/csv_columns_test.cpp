// SPDX-License-Identifier: MIT
// The ratio's column of a run's CSV: named from its meters' ports, and its ports read back from
// the name among the meters the file has.
#include "csv_columns.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace csv_columns_test {
namespace {

using Ports = std::pair<std::string, std::string>;

TEST(RatioColumn, ReadsBackThePortsItWasNamedFromAmongTheRunsMeters) {
    EXPECT_EQ(ratioColumnName("COM3", "COM1"), "ratio_COM3_COM1_pct");
    const std::string byId = "/dev/serial/by-id/usb-FTDI_FT232R_A50285BI";
    const struct {
        const char* what;
        std::vector<std::string> meters;
        std::string column;
        std::optional<Ports> ports;
    } cases[] = {
        {"two meters", {"COM1", "COM3"}, "ratio_COM3_COM1_pct", Ports{"COM3", "COM1"}},
        {"the other way round", {"COM1", "COM3"}, "ratio_COM1_COM3_pct", Ports{"COM1", "COM3"}},
        {"ports whose names hold the separator",
         {byId, "COM1", "COM1_2"},
         "ratio_" + byId + "_COM1_2_pct",
         Ports{byId, "COM1_2"}},
        {"a meter over itself", {"COM1", "COM3"}, "ratio_COM1_COM1_pct", Ports{"COM1", "COM1"}},
        {"a meter the run does not have", {"COM1", "COM3"}, "ratio_COM4_COM1_pct", std::nullopt},
        {"no meters", {}, "ratio_COM3_COM1_pct", std::nullopt},
        {"a meter's column", {"COM1", "COM3"}, "power_COM1_mW", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ratioColumnPorts(c.column, c.meters), c.ports) << c.what;
    }
}

} // namespace
} // namespace csv_columns_test
