// SPDX-License-Identifier: MIT
#include "power_unit.h"
#include "power_unit_printer.h"

#include <gtest/gtest.h>
#include <string>

namespace power_unit_test {
namespace {

// The thousandth of a watt must read exactly as the milliwatt's own symbol, mW.
TEST(PowerUnit, NamesItselfTheSameWayEverywhere) {
    const struct {
        PowerUnit unit;
        std::string symbol;
        std::string thousandthSymbol;
        std::string name;
    } cases[] = {
        {PowerUnit::Milliwatt, "mW", "µW", "Milliwatt"},
        {PowerUnit::Watt, "W", "mW", "Watt"},
    };
    for (const auto& c : cases) {
        // Names the unit in a failure message, since the three checks alone would not tell which
        // row failed.
        SCOPED_TRACE(testing::PrintToString(c.unit));
        EXPECT_EQ(unitSymbol(c.unit), c.symbol);
        EXPECT_EQ(thousandthUnitSymbol(c.unit), c.thousandthSymbol);
        EXPECT_EQ(unitName(c.unit), c.name);
    }
}

} // namespace
} // namespace power_unit_test
