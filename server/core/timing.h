#pragma once

#include <cstdint>

// Categories of the timing counters handed to the plugins every 30 s.
enum TimingCategory : int32_t {
    TIMING_STREAMING = 0,
    TIMING_VEHICLE_PROXIMITY = 1,
    TIMING_PLAYERS = 2,
    TIMING_VEHICLES = 3,
    TIMING_PICKUPS = 4,
    TIMING_OBJECTS = 5,
    TIMING_PACKETS = 6,
    TIMING_PLUGIN_FRAME = 7,
};

constexpr int kTimingCounterCount = 10;
// The report names eight categories; the last two counters are never used.
constexpr int kTimingReportCount = 8;
extern const char* const g_aszTimingNames[kTimingCounterCount];

// Seconds since the previous call, from the high-resolution counter; the
// first call returns nearly 0.
double GetFrameDeltaSeconds();
