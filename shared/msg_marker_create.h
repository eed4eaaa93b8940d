// Message 223, a map marker for the client's map. Payload after the
// identifier: u8 marker id, the position (12 bytes reversed as one block,
// so z, y, x), u8 value 1, u32 value 2, u8 value 3, numbers big-endian.
// The values are the plugin's; the server does not read them.
#pragma once

#include <cstdint>

#include "entities/vector.h"

namespace RakNet {
class BitStream;
}

struct MsgMarkerCreate {
    uint8_t m_nId;
    CVector m_vecPosition;
    uint8_t m_nValue1;
    uint32_t m_nValue2;
    uint8_t m_nValue3;

    // Writes the payload (the caller has written the identifier).
    void Write(RakNet::BitStream& bs) const;
    // False, with the record and the read position unchanged, when fewer
    // than its 19 bytes are left.
    bool Read(RakNet::BitStream& bs);
};
