/*
 * Checks tick arithmetic on 32-bit counters that wrap to 0, then swaps the clock behind
 * platform::GetTickMs for a fixed one and back.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/tick.h"

namespace {

struct TickCase {
    uint32_t start, duration, now;
    bool passed, reached;
};

TEST(Tick, ComparesElapsedTimeAcrossTheWrap)
{
    // Reached includes the exact end and passed does not: 3500 - 1000 equals 2500, so only reached
    // holds. In the wrapped rows that end is 2500 - 0x100 = 2244.
    const TickCase cases[] = {
        {1000, 2500, 3499, false, false},
        {1000, 2500, 3500, false, true},
        {1000, 2500, 3501, true, true},
        // start just before 2^32: the sum wraps, the elapsed time does not.
        {0xFFFFFF00u, 2500, 0xFFFFFFFFu, false, false},
        {0xFFFFFF00u, 2500, 2500 - 0x100, false, true},
        {0xFFFFFF00u, 2500, 2501 - 0x100, true, true},
        {0xFFFFFF00u, 2500, 100000, true, true},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << "+" << c.duration << " vs " << c.now);
        EXPECT_EQ(TickPassed(c.now, c.start, c.duration), c.passed);
        EXPECT_EQ(TickReached(c.now, c.start, c.duration), c.reached);
    }
}

TEST(Tick, DeadlinesAreSignedDifferences)
{
    EXPECT_FALSE(TickDeadlinePassed(100, 100));
    EXPECT_TRUE(TickDeadlinePassed(101, 100));
    // Now minus deadline is -21 as a signed value, so the deadline is still ahead; the last case
    // gives 19.
    EXPECT_FALSE(TickDeadlinePassed(0xFFFFFFF0u, 5));  // deadline after the wrap
    EXPECT_TRUE(TickDeadlinePassed(6, 5));
    EXPECT_TRUE(TickDeadlinePassed(3, 0xFFFFFFF0u));
}

uint32_t FixedTick() { return 0xFFFFFFFEu; }

TEST(Tick, SourceCanBeInjected)
{
    platform::SetTickSource(FixedTick);
    EXPECT_EQ(platform::GetTickMs(), 0xFFFFFFFEu);
    // Null brings the running clock back; with the fixed source left in place the elapsed time
    // below would be 0.
    platform::SetTickSource(nullptr);
    uint32_t a = platform::GetTickMs();
    platform::SleepMs(5);
    EXPECT_GE(TickElapsed(platform::GetTickMs(), a), 5u);
}

}  // namespace
