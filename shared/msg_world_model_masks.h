// Message 219: world model masks that every client holds, added or removed
// in batches of up to ten keys.
#pragma once

#include <cstdint>

namespace RakNet {
class BitStream;
}

// Four values that the server stores, orders and sends without giving them
// a meaning. Ordered as the 64-bit number a + b << 16 + c << 32 + d << 48.
struct WorldModelMask {
    uint16_t a, b, c, d;

    uint64_t Key() const
    {
        return static_cast<uint64_t>(a) | static_cast<uint64_t>(b) << 16 |
               static_cast<uint64_t>(c) << 32 | static_cast<uint64_t>(d) << 48;
    }
    bool operator<(const WorldModelMask& other) const { return Key() < other.Key(); }
    bool operator==(const WorldModelMask& other) const { return Key() == other.Key(); }
};

enum WorldModelMaskOperation : uint8_t {
    WORLD_MODEL_MASKS_ADD = 0,
    WORLD_MODEL_MASKS_REMOVE = 1,
};

// 219: u8 operation, u8 count (1 to 10), then each key as its 64-bit number,
// big-endian (d, c, b, a).
struct MsgWorldModelMasks {
    static constexpr uint32_t kMaxKeys = 10;

    uint8_t m_nOperation;
    uint8_t m_nCount;
    const WorldModelMask* m_pKeys;

    void Write(RakNet::BitStream& bs) const;
};
