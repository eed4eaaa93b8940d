// The messages about checkpoints and spheres, server to client. The two
// kinds share every layout except that a sphere's colour has no alpha.
// Payloads follow the identifier (all above 255, so two bytes); numbers are
// big-endian.
//                 checkpoint  sphere
//   stream-in     260         265     MsgZoneStreamIn
//   stream-out    261         266     u16 id
//   update        262         267     u16 id, f32 x, f32 y, f32 z (each
//                                     alone, in order), or u16 id, f32
//                                     radius: the length tells them apart
//   colour        263         268     u16 id, u8 red, green, blue, and u8
//                                     alpha for checkpoints
#pragma once

#include <cstdint>

#include "entities/vector.h"
#include "shared/msg_element_values.h"

namespace RakNet {
class BitStream;
}

struct ZoneColour {
    uint8_t m_nRed;
    uint8_t m_nGreen;
    uint8_t m_nBlue;
    uint8_t m_nAlpha;  // checkpoints only
};

// 260 and 265: u16 id, the centre (one reversed 12-byte block, so z, y,
// x), u8 red, green, blue, u8 alpha (checkpoints only), f32 radius: 22
// bytes for a checkpoint, 21 for a sphere.
struct MsgZoneStreamIn {
    bool m_bHasAlpha;  // not on the wire: the kind
    uint16_t m_nId;
    CVector m_vecCentre;
    ZoneColour m_Colour;
    float m_fRadius;

    void Write(RakNet::BitStream& bs) const;
    // Reads the layout that m_bHasAlpha names. False, with the record and
    // the read position unchanged, when the record's bytes are not left.
    bool Read(RakNet::BitStream& bs);
};

using MsgZoneId = MsgIdValues<uint16_t>;
using MsgZonePosition = MsgIdValues<uint16_t, float, float, float>;
using MsgZoneRadius = MsgIdValues<uint16_t, float>;
using MsgCheckpointColour = MsgIdValues<uint16_t, uint8_t, uint8_t, uint8_t, uint8_t>;
using MsgSphereColour = MsgIdValues<uint16_t, uint8_t, uint8_t, uint8_t>;
