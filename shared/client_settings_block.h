// The client-settings block that every client receives in
// MSG_CLIENT_SETTINGS_BLOCK. Plugins read and write it as a whole, so its
// layout is part of the plugin interface too. All fields are 4 bytes, so
// the block is packed without a packing directive.
#pragma once

#include <cstdint>

namespace RakNet {
class BitStream;
}

struct ClientSettingsBlock {
    uint32_t m_nValue1;
    uint32_t m_nValue2;
    float m_fValue3;
    float m_fValue4;
    uint32_t m_nColour;
    uint32_t m_nValue6;
    uint32_t m_nValue7;

    // Wire form: the 28 bytes reversed as a whole, so value 7 first and
    // value 1 last, each big-endian.
    void Write(RakNet::BitStream& bs) const;
    // False, with the block and the read position unchanged, when fewer than
    // 28 bytes are left.
    bool Read(RakNet::BitStream& bs);
};
static_assert(sizeof(ClientSettingsBlock) == 28, "the client-settings block is 28 bytes");
