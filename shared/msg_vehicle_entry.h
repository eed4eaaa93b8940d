// The messages of a vehicle entry, server to client: 162 (a player enters
// a vehicle) and 163 (his request was refused). Numbers are big-endian.
#pragma once

#include <cstdint>

namespace RakNet {
class BitStream;
}

// 162: u32 player key, u16 vehicle id, u8 code a, u8 code b, u8 kind; to
// the entering player himself also u8 radio station and one bit, 1 when
// the radio is locked.
struct MsgPlayerEnterVehicle {
    uint32_t m_nKey;
    uint16_t m_nVehicleId;
    uint8_t m_nCodeA;
    uint8_t m_nCodeB;
    uint8_t m_nKind;
    bool m_bWithRadio;
    uint8_t m_nRadio;
    bool m_bRadioLocked;

    void Write(RakNet::BitStream& bs) const;
};

// 163: u32 player key, u16 vehicle id, u8 code a, u8 code b, u8 kind, u8
// result code.
struct MsgEnterVehicleRefused {
    uint32_t m_nKey;
    uint16_t m_nVehicleId;
    uint8_t m_nCodeA;
    uint8_t m_nCodeB;
    uint8_t m_nKind;
    uint8_t m_nResult;

    void Write(RakNet::BitStream& bs) const;
};
