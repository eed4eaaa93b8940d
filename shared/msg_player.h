// The messages that introduce a player to other clients and take him away
// again: 152 (player information), 153 (left), 154 (new name), 156
// (stream-in) and 157 (stream-out). Payloads follow the identifier; every
// number is big-endian, a vector one reversed 12-byte block (z, y, x), and
// names travel as a u8 length and the bytes.
#pragma once

#include <cstdint>

#include "entities/vector.h"

namespace RakNet {
class BitStream;
}

// 152: u32 key, u32 colour, u16 options (all bits), u8 n, n name bytes.
struct MsgPlayerInfo {
    uint32_t m_nKey;
    uint32_t m_nColour;
    uint16_t m_nOptions;
    const char* m_pszName;  // terminated; cut to 255 bytes on the wire

    void Write(RakNet::BitStream& bs) const;
    // Reads the name into buffer (cut to size - 1) and points m_pszName at
    // it. False, with the record unchanged, when the payload is short.
    bool Read(RakNet::BitStream& bs, char* buffer, uint32_t size);
};

// 153: u32 key, u8 DisconnectReason.
struct MsgPlayerLeft {
    uint32_t m_nKey;
    uint8_t m_nReason;

    void Write(RakNet::BitStream& bs) const;
    bool Read(RakNet::BitStream& bs);
};

// 154: u32 key, u8 n, n bytes of the new name.
struct MsgPlayerName {
    uint32_t m_nKey;
    const char* m_pszName;

    void Write(RakNet::BitStream& bs) const;
};

// 156, 28 bytes: u32 key, u8 team, u8 skin, u8 alpha, the position, f32
// heading, u16 vehicle id, u8 seat (passenger seat + 1, 0 for driver or
// none), u16 public option bits.
struct MsgPlayerStreamIn {
    uint32_t m_nKey;
    uint8_t m_nTeam;
    uint8_t m_nSkin;
    uint8_t m_nAlpha;
    CVector m_vecPosition;
    float m_fHeading;
    uint16_t m_nVehicleId;
    uint8_t m_nSeat;
    uint16_t m_nPublicOptions;

    void Write(RakNet::BitStream& bs) const;
    bool Read(RakNet::BitStream& bs);
};

// 157: u32 key.
struct MsgPlayerStreamOut {
    uint32_t m_nKey;

    void Write(RakNet::BitStream& bs) const;
    bool Read(RakNet::BitStream& bs);
};
