// The messages by which a player's state changes reach himself, his
// observers or every connection. Payloads follow the identifier; numbers
// are big-endian, a vector is one reversed 12-byte block (z, y, x), floats
// written singly stand in their own order, texts carry no terminator.
// Messages of one plain value (178 and 188 a u8, 183 an i32, 184 to 186 a
// vector, 187 an f32, 195 empty) need no record of their own.
#pragma once

#include <cstdint>

#include "entities/vector.h"

namespace RakNet {
class BitStream;
}

// 158 skin, 159 team: u8 player id, u8 value.
struct MsgPlayerByte {
    uint8_t m_nPlayerId;
    uint8_t m_nValue;

    void Write(RakNet::BitStream& bs) const;
};

// 160: u8 player id, u32 colour.
struct MsgPlayerColour {
    uint8_t m_nPlayerId;
    uint32_t m_nColour;

    void Write(RakNet::BitStream& bs) const;
};

// 161: u8 player id, u8 alpha, u16 fade time.
struct MsgPlayerAlpha {
    uint8_t m_nPlayerId;
    uint8_t m_nAlpha;
    uint16_t m_nFadeTime;

    void Write(RakNet::BitStream& bs) const;
};

// 166: u8 player id, u16 public option bits.
struct MsgPlayerPublicOptions {
    uint8_t m_nPlayerId;
    uint16_t m_nOptions;

    void Write(RakNet::BitStream& bs) const;
};

// 155 death (reason, killer id, body part) and 164 (three bytes), 167 and
// 168 (two bytes): u32 key, then the bytes in their order.
struct MsgPlayerKeyBytes {
    uint32_t m_nKey;
    uint8_t m_anBytes[3];
    uint8_t m_nCount;

    void Write(RakNet::BitStream& bs) const;
};

// 169: u32 key, u32 value, u8 a, u8 b.
struct MsgPlayerEvent169 {
    uint32_t m_nKey;
    uint32_t m_nValue;
    uint8_t m_nA;
    uint8_t m_nB;

    void Write(RakNet::BitStream& bs) const;
};

// 179 health, 180 armour, 192 weapon removed: u32 server change sequence,
// u8 value.
struct MsgServerChange {
    uint32_t m_nSequence;
    uint8_t m_nValue;

    void Write(RakNet::BitStream& bs) const;
};

// 191: u32 server change sequence, u8 weapon, u16 ammunition, u8 flag.
struct MsgGiveWeapon {
    uint32_t m_nSequence;
    uint8_t m_nWeapon;
    uint16_t m_nAmmo;
    uint8_t m_nFlag;

    void Write(RakNet::BitStream& bs) const;
};

// 193: u16 option bits (all), u8 option byte.
struct MsgSetOptions {
    uint16_t m_nOptions;
    uint8_t m_nOptionByte;

    void Write(RakNet::BitStream& bs) const;
};

// 194: camera position, look-at point.
struct MsgSetCamera {
    CVector m_vecPosition;
    CVector m_vecLookAt;

    void Write(RakNet::BitStream& bs) const;
};

// 196: u8 count, u8 administrator flag, then per player u8 id, u32 score,
// u32 ping and, for an administrator only, u32 address (first octet in the
// lowest byte, so the last octet comes first on the wire).
struct MsgPlayerList {
    struct Entry {
        uint8_t m_nPlayerId;
        int32_t m_nScore;
        int32_t m_nPing;  // -1 when none was measured
        uint32_t m_nAddress;
    };
    static constexpr uint32_t kMaxEntries = 100;

    uint8_t m_nCount;
    uint8_t m_bAdmin;
    uint32_t m_nEntries;
    Entry m_aEntries[kMaxEntries];

    void Write(RakNet::BitStream& bs) const;
};

// 200: u8 type, f32 x, f32 y, f32 z, u32 key of the source player
// (0xFFFFFFFF without one), u8 flag, u16 vehicle id (0: absolute point).
struct MsgPointEffect {
    static constexpr uint32_t kNoSource = 0xFFFFFFFF;

    uint8_t m_nType;
    float m_fX, m_fY, m_fZ;
    uint32_t m_nSourceKey;
    uint8_t m_nFlag;
    uint16_t m_nVehicleId;

    void Write(RakNet::BitStream& bs) const;
};

// 201: u16 cue id, f32 x, f32 y, f32 z.
struct MsgPointCue {
    uint16_t m_nCueId;
    float m_fX, m_fY, m_fZ;

    void Write(RakNet::BitStream& bs) const;
};

// 204 chat, 205 private message: u32 key of the speaker, one bit (his
// option bit 0x0100), u16 n and the n bytes of the text, all following the
// bit without a gap.
struct MsgPlayerChat {
    uint32_t m_nKey;
    bool m_bOptionBit8;
    const char* m_pszText;

    void Write(RakNet::BitStream& bs) const;
};

// 256: u8 length and the address, u16 port, then three texts each as a u8
// length and its bytes (a null text has length 0).
struct MsgServerAddress {
    const char* m_pszAddress;
    uint16_t m_nPort;
    const char* m_apszTexts[3];

    void Write(RakNet::BitStream& bs) const;
};
