// The time block: the game clock as every client receives it in MSG_TIME.
// Between two of these messages the clients run the clock themselves from
// the rate.
#pragma once

#include <cstdint>

namespace RakNet {
class BitStream;
}

#pragma pack(push, 1)
struct TimeBlock {
    uint8_t m_nClockByteA;
    uint8_t m_nHour;
    uint8_t m_nMinute;
    // Low 16 bits of the milliseconds of real time per game minute.
    uint16_t m_nTimeRate16;

    // Wire form: the 5 bytes reversed as a whole, so the rate (big-endian),
    // the minute, the hour and the first byte.
    void Write(RakNet::BitStream& bs) const;
    // False, with the block and the read position unchanged, when fewer than
    // 5 bytes are left.
    bool Read(RakNet::BitStream& bs);
};
#pragma pack(pop)
static_assert(sizeof(TimeBlock) == 5, "the time block is 5 bytes");
