// The game clock driven by an injected frame tick.
#include <gtest/gtest.h>

#include <vector>

#include "core/server.h"
#include "platform/platform.h"

namespace {

uint32_t g_fakeTick = 0;
uint32_t FakeTick() { return g_fakeTick; }

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_fakeTick = 0;
        platform::SetTickSource(FakeTick);
    }
    void TearDown() override { platform::SetTickSource(nullptr); }

    // One frame's clock step at the given tick.
    void Frame(CServer& server, uint32_t tick)
    {
        g_fakeTick = tick;
        server.UpdateTick();
        server.UpdateClock();
    }
    void At(CServer& server, uint32_t tick)
    {
        g_fakeTick = tick;
        server.UpdateTick();
    }
};

struct ClockRow {
    uint32_t offset;  // ms after the start
    int hour, minute;
    bool resync;      // the frame sent MSG_TIME to all
};

// Runs the rows as frames after starting the clock at start with the given
// rate and time of day.
void RunTable(uint32_t start, uint32_t rate, uint8_t hour, uint8_t minute,
              const std::vector<ClockRow>& rows)
{
    CServer server(CServer::DefaultsOnly{});
    g_fakeTick = start;
    server.UpdateTick();
    server.SetHour(hour);
    server.SetMinute(minute);
    server.SetTimeRate(rate);
    ASSERT_EQ(server.GetLastTimeSyncTick(), start);
    for (const ClockRow& row : rows) {
        uint32_t before = server.GetLastTimeSyncTick();
        g_fakeTick = start + row.offset;
        server.UpdateTick();
        server.UpdateClock();
        SCOPED_TRACE(testing::Message() << "at +" << row.offset);
        EXPECT_EQ(server.GetHour(), row.hour);
        EXPECT_EQ(server.GetMinute(), row.minute);
        EXPECT_EQ(server.GetLastTimeSyncTick(), row.resync ? start + row.offset : before);
    }
}

// One game minute per second from 23:59, then a late frame, across the
// midnight wrap and the periodic resync.
const std::vector<ClockRow> kMinutePerSecond = {
    {999, 23, 59, false},    // not a whole minute yet
    {1000, 0, 0, false},     // midnight; only 1 s since the setters' message
    {10000, 0, 9, false},    // exactly 10 s: not more than 10 s
    {10500, 0, 9, false},    // more than 10 s, but no minute passed
    {11000, 0, 10, true},    // next minute change resyncs
    {13500, 0, 12, false},   // a late frame: 2.5 intervals give 2 minutes
    {14000, 0, 13, false},   // the half interval carried over
    {22000, 0, 21, true},    // 11 s after the last resync
};

TEST_F(ClockTest, MinutePerSecondFromBeforeMidnight)
{
    RunTable(1000, 1000, 23, 59, kMinutePerSecond);
}

TEST_F(ClockTest, SameTableAcrossTheTickWrap)
{
    RunTable(0xFFFFFFFFu - 5000, 1000, 23, 59, kMinutePerSecond);
}

TEST_F(ClockTest, MinutePerMinuteResyncsOnEveryChange)
{
    RunTable(500, 60000, 12, 0,
             {{59999, 12, 0, false}, {60000, 12, 1, true}, {120000, 12, 2, true}});
}

// A stall of many game minutes: the minute sum must not be cut to 8 bits.
TEST_F(ClockTest, LongStallKeepsEveryMinute)
{
    // 3000 minutes = 50 hours: 12:00 + 50 h = 14:00 two days on; then 10001
    // more minutes (166 h 41 min) give 12:41.
    RunTable(0, 1, 12, 0, {{3000, 14, 0, false}, {13001, 12, 41, true}});
    // An out-of-range minute plus ten: 12:250 is 16:10, 12:260 is 16:20.
    RunTable(0, 100, 12, 250, {{1000, 16, 20, false}});
    // Out-of-range hours fold at the next advance.
    RunTable(0, 100, 30, 59, {{100, 7, 0, false}});
}

TEST_F(ClockTest, RateZeroStopsTheClock)
{
    RunTable(0, 0, 8, 30, {{100000, 8, 30, false}});
}

// Setting the rate restarts the counting at the frame tick, also when the
// rate is unchanged; the low 16 bits go into the time block.
TEST_F(ClockTest, SetTimeRateRestartsCounting)
{
    CServer server(CServer::DefaultsOnly{});
    At(server, 0);
    server.SetTimeRate(1000);
    Frame(server, 900);
    At(server, 950);
    server.SetTimeRate(1000);
    Frame(server, 1900);
    EXPECT_EQ(server.GetMinute(), 0);
    Frame(server, 1950);
    EXPECT_EQ(server.GetMinute(), 1);

    server.SetTimeRate(0x12345);
    EXPECT_EQ(server.GetTimeBlock().m_nTimeRate16, 0x2345);
    EXPECT_EQ(server.GetTimeRate(), 0x12345u);
}

// The frame advances the clock, once the world runs.
TEST_F(ClockTest, FrameRunsTheClockWhileRunning)
{
    CServer server(CServer::DefaultsOnly{});
    At(server, 0);
    server.SetTimeRate(1000);
    g_fakeTick = 3000;
    server.Process();
    EXPECT_EQ(server.GetMinute(), 0);
    server.SetRunning(true);
    server.Process();
    EXPECT_EQ(server.GetMinute(), 3);
}

}  // namespace
