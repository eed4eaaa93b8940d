#include "send_schedule.h"

#include <algorithm>

CSendSchedule::CSendSchedule(double perSecond) : m_bNever(perSecond <= 0.0)
{
    if (!m_bNever)
        m_Interval = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(1.0 / perSecond));
}

bool CSendSchedule::Due(Clock::time_point now, uint32_t slot, uint32_t slots)
{
    if (m_bNever)
        return false;
    if (m_Next == Clock::time_point{})
        m_Next = now + m_Interval * slot / std::max<uint32_t>(slots, 1);
    if (now < m_Next)
        return false;
    // A bot that fell behind skips what it missed rather than bursting.
    m_Next += m_Interval;
    if (m_Next < now)
        m_Next = now + m_Interval;
    return true;
}
