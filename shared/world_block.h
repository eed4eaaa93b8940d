// The world block: option bits and values that every client receives in
// MSG_WORLD_SETTINGS. Their meaning lies in the game client; the server
// stores and sends them.
#pragma once

#include <cstdint>

namespace RakNet {
class BitStream;
}

#pragma pack(push, 1)
struct WorldBlock {
    uint32_t m_nWorldOptions;
    float m_fWorldFloatA;
    float m_fWorldFloatB;
    float m_fWorldFloatC;
    float m_fWorldFloatD;
    uint8_t m_nWorldByteE;

    // Wire form: the 21 bytes reversed as a whole, so the byte first, then
    // the four floats from D to A and the option word, each big-endian.
    void Write(RakNet::BitStream& bs) const;
    // False, with the block and the read position unchanged, when fewer than
    // 21 bytes are left.
    bool Read(RakNet::BitStream& bs);
};
#pragma pack(pop)
static_assert(sizeof(WorldBlock) == 21, "the world block is 21 bytes");
