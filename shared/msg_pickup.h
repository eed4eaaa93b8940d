// The messages about pickups, server to client. Payloads follow the
// identifier; numbers are big-endian. A pickup is named by its serial,
// (incarnation count << 11) | id, so a client's claim of a pickup that has
// since been refreshed or replaced names nothing.
//   214 stream-in   MsgPickupStreamIn
//   215 stream-out  u32 serial
//   216 alpha       u32 serial, u8 alpha
//   217 position    u32 serial, f32 x, f32 y, f32 z (each alone, in order)
//   218 new serial  u32 serial (the client finds the pickup by its low 11
//                   bits)
#pragma once

#include <cstdint>

#include "entities/vector.h"
#include "shared/msg_element_values.h"

namespace RakNet {
class BitStream;
}

// The pickup id in a serial's low bits.
constexpr uint32_t kPickupSerialIdBits = 11;
constexpr uint32_t kPickupSerialIdMask = (1u << kPickupSerialIdBits) - 1;

// 214, 23 bytes: u32 serial, u16 model, u32 quantity, the position (one
// reversed 12-byte block, so z, y, x), u8 alpha.
struct MsgPickupStreamIn {
    uint32_t m_nSerial;
    uint16_t m_nModel;
    uint32_t m_nQuantity;
    CVector m_vecPosition;
    uint8_t m_nAlpha;

    void Write(RakNet::BitStream& bs) const;
    // False, with the record and the read position unchanged, when fewer
    // than its 23 bytes are left.
    bool Read(RakNet::BitStream& bs);
};

using MsgPickupSerial = MsgIdValues<uint32_t>;
using MsgPickupAlpha = MsgIdValues<uint32_t, uint8_t>;
using MsgPickupPosition = MsgIdValues<uint32_t, float, float, float>;
