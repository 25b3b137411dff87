// SPDX-License-Identifier: MIT
// The run's buffer: points kept in order with their times, nothing past its room, and a buffer
// that memory cannot hold refused whole.
#include "address_space_cap.h"
#include "run_buffer.h"

#include <gtest/gtest.h>

#include <array>

#include <cmath>
#include <optional>
#include <vector>

namespace run_buffer_test {
namespace {

// Exercises a run's buffer through allocate, append and the read views: a point's values, running
// time and clock time go in together and come back in the order added. The buffers are small, so
// the tests can reach the point where append starts to return false, and rows are also given more
// or fewer cells than there are channels. Allocation is tried with impossible sizes and under an
// address space cap, where an empty optional is the expected answer. This helper copies a view
// into a vector, since std::span has no equality operator.
template <class Value> std::vector<Value> asVector(std::span<const Value> values) {
    return {values.begin(), values.end()};
}

TEST(RunBuffer, KeepsEachPointWithItsTimeUntilFull) {
    std::optional<RunBuffer> buffer = RunBuffer::allocate(3);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->capacity(), 3);
    EXPECT_TRUE(buffer->values().empty());

    EXPECT_TRUE(buffer->append(1.5, 0.0, 1'000));
    EXPECT_TRUE(buffer->append(-2.0, 60.0, 61'000));
    EXPECT_FALSE(buffer->full());
    // A pause of 100 s shows in the clock time only.
    EXPECT_TRUE(buffer->append(3.25, 180.0, 281'000));
    EXPECT_TRUE(buffer->full());

    // The refused append must leave all three sequences alone, so the checks below still find
    // three entries in the values, the running times and the clock times.
    EXPECT_FALSE(buffer->append(9.0, 240.0, 341'000)) << "no room past the last point";
    EXPECT_EQ(buffer->count(), 3);
    EXPECT_EQ(asVector(buffer->values()), std::vector<double>({1.5, -2.0, 3.25}));
    EXPECT_EQ(asVector(buffer->timesSec()), std::vector<double>({0.0, 60.0, 180.0}));
    EXPECT_EQ(asVector(buffer->clockTimesMs()),
              std::vector<std::int64_t>({1'000, 61'000, 281'000}));
}

TEST(RunBuffer, KeepsEachChannelsCellsTogetherAndEmptyWhereARowGivesNone) {
    // Room for two rows of three channels. The first row is one cell short and the second one cell
    // too long, yet both are accepted; the third is refused because the two rows are used up, not
    // because of its width.
    std::optional<RunBuffer> buffer = RunBuffer::allocate(2, 3);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->channels(), 3U);
    EXPECT_TRUE(buffer->append(std::vector<double>{1.0, 2.0}, 0.0, 1'000));
    EXPECT_TRUE(buffer->append(std::vector<double>{4.0, 5.0, 6.0, 7.0}, 1.0, 2'000));
    EXPECT_FALSE(buffer->append(std::vector<double>{8.0, 9.0, 10.0}, 2.0, 3'000));
    EXPECT_EQ(asVector(buffer->values(0)), std::vector<double>({1.0, 4.0}));
    EXPECT_EQ(asVector(buffer->values()), std::vector<double>({1.0, 4.0}));
    EXPECT_EQ(asVector(buffer->values(1)), std::vector<double>({2.0, 5.0}));
    ASSERT_EQ(buffer->values(2).size(), 2U);
    // NaN marks the empty cell and compares unequal even to itself, so this channel is checked
    // cell by cell rather than as a vector.
    EXPECT_TRUE(std::isnan(buffer->values(2)[0])) << "a cell the row did not give is empty";
    EXPECT_EQ(buffer->values(2)[1], 6.0) << "a cell past the channels is dropped";
    EXPECT_TRUE(buffer->values(3).empty());
    EXPECT_EQ(asVector(buffer->timesSec()), std::vector<double>({0.0, 1.0}));

    std::array<double, 4> room{};
    EXPECT_EQ(asVector(buffer->rowCells(1, room)), std::vector<double>({4.0, 5.0, 6.0}))
        << "a row across its channels";
    EXPECT_EQ(asVector(buffer->rowCells(0, std::span(room).first(2))),
              std::vector<double>({1.0, 2.0}))
        << "no more than the room holds";
    EXPECT_TRUE(buffer->rowCells(2, room).empty()) << "a row not stored";
    EXPECT_TRUE(buffer->rowCells(-1, room).empty());

    EXPECT_FALSE(RunBuffer::allocate(10, 0)) << "no channel";
    EXPECT_FALSE(RunBuffer::allocate(-1, 1));
    // 2^62 rows of 4 channels make 2^64 cells, which wraps to 0 in a 64-bit size; unchecked, the
    // product would look like a request for nothing.
    EXPECT_FALSE(RunBuffer::allocate(std::int64_t{1} << 62, 4)) << "more cells than a size holds";
}

TEST(RunBuffer, ABufferWithoutRoomTakesNothing) {
    // A default buffer is what closing the window leaves.
    RunBuffer released;
    std::optional<RunBuffer> empty = RunBuffer::allocate(0);
    // Room for zero points is a valid request, unlike a negative one, so an engaged optional comes
    // back.
    ASSERT_TRUE(empty);
    for (RunBuffer* buffer : {&released, &*empty}) {
        EXPECT_TRUE(buffer->full());
        EXPECT_FALSE(buffer->append(1.0, 0.0, 0));
        EXPECT_EQ(buffer->count(), 0);
        EXPECT_TRUE(buffer->values().empty());
        EXPECT_TRUE(buffer->timesSec().empty());
        EXPECT_TRUE(buffer->clockTimesMs().empty());
    }
}

TEST(RunBuffer, IsRefusedWholeWhenMemoryIsShort) {
    // Beyond the cap for its values; and within it for the values but not for their times too.
    for (const std::int64_t capacity : {std::int64_t{1} << 31, std::int64_t{100'000'000}}) {
        SCOPED_TRACE(capacity);
        std::optional<RunBuffer> buffer;
        {
            // The cap lives only in this inner block, so it is lifted before the check reports
            // anything; the result is declared outside to outlive it.
            AddressSpaceCap cap;
            buffer = RunBuffer::allocate(capacity);
        }
        EXPECT_FALSE(buffer);
    }
}

} // namespace
} // namespace run_buffer_test
