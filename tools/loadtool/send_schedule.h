// When a bot's next message of one kind is due. Each bot's first one is put
// off by its share of an interval, so that a hundred bots joined at once do
// not all send in the same turn.
#pragma once

#include <chrono>
#include <cstdint>

class CSendSchedule {
public:
    using Clock = std::chrono::steady_clock;

    // perSecond 0: never due.
    explicit CSendSchedule(double perSecond);

    // A new connection starts its own schedule at the next Due.
    void Restart() { m_Next = Clock::time_point{}; }
    // True when a message is due at now, and counts it sent. The first one
    // after a restart waits slot / slots of an interval.
    bool Due(Clock::time_point now, uint32_t slot, uint32_t slots);

private:
    Clock::duration m_Interval{};
    Clock::time_point m_Next{};
    bool m_bNever = false;
};
