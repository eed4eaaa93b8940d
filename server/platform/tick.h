// Wrap-safe comparisons of millisecond ticks. Every timer in the server goes
// through these instead of comparing "start + duration" with the tick, which
// breaks when the 32-bit tick wraps after 49.7 days.
#pragma once

#include <cstdint>

// Milliseconds from start to now, modulo 2^32.
inline uint32_t TickElapsed(uint32_t now, uint32_t start) { return now - start; }

// More than duration has passed since start ("start + duration < now").
inline bool TickPassed(uint32_t now, uint32_t start, uint32_t duration)
{
    return TickElapsed(now, start) > duration;
}

// At least duration has passed since start ("start + duration <= now").
inline bool TickReached(uint32_t now, uint32_t start, uint32_t duration)
{
    return TickElapsed(now, start) >= duration;
}

// The tick duration ms after now, for times where 0 stands for "none
// due": the one sum that wraps onto 0 is taken as 1, a millisecond late,
// rather than never.
inline uint32_t TickDueAfter(uint32_t now, uint32_t duration)
{
    uint32_t due = now + duration;
    return due != 0 ? due : 1;
}

// The deadline lies strictly before now ("deadline < now"), for deadlines
// less than 2^31 ms away.
inline bool TickDeadlinePassed(uint32_t now, uint32_t deadline)
{
    return static_cast<int32_t>(now - deadline) > 0;
}

// The deadline lies at or after now and at most window ahead. Deadlines are
// set no more than window ahead, so one that now has passed never reads as
// ahead again until the tick comes round (2^32 ms later).
inline bool TickDeadlineAhead(uint32_t now, uint32_t deadline, uint32_t window)
{
    return TickElapsed(deadline, now) <= window;
}
