/*
 * Names the timing counters and measures the time between successive calls, keeping its state in
 * function statics, so two callers would shorten each other's intervals.
 */
#include "core/timing.h"

#include "platform/platform.h"

const char* const g_aszTimingNames[kTimingCounterCount] = {
    "Streaming",          "Vehicle proximity checks", "Processing players",
    "Processing vehicles", "Processing pickups",      "Processing objects",
    "Packet processing",  "Plugin frame event",       "unused",
    "unused",
};

double GetFrameDeltaSeconds()
{
    static uint64_t s_frequency = 0;
    static uint64_t s_previous = 0;
    // Zero marks the first call, which takes its own starting count; without it the division would
    // be by zero.
    if (s_frequency == 0) {
        s_frequency = platform::GetHighResFrequency();
        s_previous = platform::GetHighResCounter();
    }
    uint64_t now = platform::GetHighResCounter();
    double seconds = static_cast<double>(now - s_previous) / static_cast<double>(s_frequency);
    s_previous = now;
    return seconds;
}
