/*
 * Runs frames of a core object with one probe plugin loaded and checks when the performance report
 * and the frame event reach it. The tick comes from g_nTick, so a test moves time by setting it
 * before Process.
 */
#include <gtest/gtest.h>

#include "core/server.h"
#include "platform/platform.h"
#include "support/plugin_host.h"

namespace {

uint32_t g_nTick = 1000;

// Set before the core object takes its first tick.
struct TestTickSource {
    TestTickSource()
    {
        platform::SetTickSource([] { return g_nTick; });
    }
    ~TestTickSource() { platform::SetTickSource(nullptr); }
};

class FrameEvents : public testing::Test {
protected:
    // The body runs once all members exist, so the plugin loads with the core object already
    // there.
    FrameEvents()
    {
        host.Install("probe", {"probe"});
        OutputCapture quiet;
        host.Manager().LoadPluginList("probe");
    }

    TestTickSource tick;
    TestPluginHost host;
    CServer server{CServer::DefaultsOnly{}};
};

TEST_F(FrameEvents, PerformanceReportFollowsThirtySecondsAfterTheLast)
{
    ProbeControl& probe = host.Probe(0);
    server.AddTiming(TIMING_STREAMING, 11);
    server.AddTiming(TIMING_PLUGIN_FRAME, 77);
    server.AddTiming(8, 5);
    // Exactly 30000 ms after the start is still too early; the report needs one more.
    g_nTick = 1000 + 30000;
    server.Process();
    EXPECT_EQ(probe.calls[40], 0u);

    g_nTick = 1000 + 30001;
    server.Process();
    ASSERT_EQ(probe.calls[40], 1u);
    EXPECT_EQ(probe.last.args[0], 8);
    EXPECT_STREQ(probe.last.texts[0], "Streaming");
    EXPECT_STREQ(probe.last.texts[1], "Plugin frame event");
    EXPECT_EQ(probe.last.report[TIMING_STREAMING], 11u);
    EXPECT_EQ(probe.last.report[TIMING_PLUGIN_FRAME], 77u);
    // The counters start again after each report.
    EXPECT_EQ(server.GetTiming(TIMING_STREAMING), 0u);
    EXPECT_EQ(server.GetTiming(8), 0u);
}

TEST_F(FrameEvents, FrameEventEndsEveryRunningFrameAndIsTimed)
{
    ProbeControl& probe = host.Probe(0);
    server.Process();
    EXPECT_EQ(probe.calls[2], 0u) << "no frame event before the world runs";

    server.SetRunning(true);
    probe.onEvent = [](void*, ProbeControl* p) {
        if (p->last.slot == 2)
            platform::SleepMs(2);
    };
    server.Process();
    server.Process();
    EXPECT_EQ(probe.calls[2], 2u);
    // The second event's time covers the first one's 2 ms sleep. g_nTick stands still here, so
    // neither duration can come from it.
    EXPECT_GE(probe.last.seconds, 0.002f);
    // Two sleeps of 2 ms add up to at least 4000 microseconds.
    EXPECT_GE(server.GetTiming(TIMING_PLUGIN_FRAME), 4000u);
}

}  // namespace
