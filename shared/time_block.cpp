/*
 * Moves the clock block between its packed fields and a bit stream; Read must take the fields in
 * the order Write puts them, or the one-byte values silently trade places.
 */
#include "shared/time_block.h"

#include "shared/wire_value.h"

// Fields last first: the reversed block (see WorldBlock::Write).
void TimeBlock::Write(RakNet::BitStream& bs) const
{
    WriteValue(bs, m_nTimeRate16);
    WriteValue(bs, m_nMinute);
    WriteValue(bs, m_nHour);
    WriteValue(bs, m_nClockByteA);
}

bool TimeBlock::Read(RakNet::BitStream& bs)
{
    if (bs.GetNumberOfUnreadBits() < sizeof(TimeBlock) * 8)
        return false;
    m_nTimeRate16 = ReadValue<uint16_t>(bs);
    m_nMinute = ReadValue<uint8_t>(bs);
    m_nHour = ReadValue<uint8_t>(bs);
    m_nClockByteA = ReadValue<uint8_t>(bs);
    return true;
}
