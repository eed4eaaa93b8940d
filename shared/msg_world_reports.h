// What a client reports about the world's entities: pickups it claims,
// vehicles, objects, checkpoints and spheres (payloads after the
// identifier, numbers big-endian). Each Read is false, with the read
// position unchanged, when the payload ends before the last field.
#pragma once

#include <cstdint>

#include "shared/msg_pickup.h"
#include "shared/wire_fields.h"

// 177: u32 serial of the claimed pickup; its low 11 bits are the pickup id.
struct MsgPickupClaim {
    uint32_t m_nSerial;

    uint32_t GetPickupId() const { return m_nSerial & kPickupSerialIdMask; }
    void Write(RakNet::BitStream& bs) const { WriteFields(bs, m_nSerial); }
    bool Read(RakNet::BitStream& bs) { return ReadFields(bs, m_nSerial); }
};

// 178: u16 vehicle id, then a u32 and a u8 that the server does not use.
struct MsgVehicleExplodeReport {
    uint16_t m_nVehicleId;
    uint32_t m_nUnused1;
    uint8_t m_nUnused2;

    void Write(RakNet::BitStream& bs) const
    {
        WriteFields(bs, m_nVehicleId, m_nUnused1, m_nUnused2);
    }
    bool Read(RakNet::BitStream& bs)
    {
        return ReadFields(bs, m_nVehicleId, m_nUnused1, m_nUnused2);
    }
};

// 179 (the vehicle's flag bit 3, on when the byte is not 0) and 180 (its
// radio station): u16 vehicle id, u8 value.
struct MsgVehicleByte {
    uint16_t m_nVehicleId;
    uint8_t m_nValue;

    void Write(RakNet::BitStream& bs) const { WriteFields(bs, m_nVehicleId, m_nValue); }
    bool Read(RakNet::BitStream& bs) { return ReadFields(bs, m_nVehicleId, m_nValue); }
};

// 181: u16 object id, u8 weapon.
struct MsgObjectShot {
    uint16_t m_nObjectId;
    uint8_t m_nWeapon;

    void Write(RakNet::BitStream& bs) const { WriteFields(bs, m_nObjectId, m_nWeapon); }
    bool Read(RakNet::BitStream& bs) { return ReadFields(bs, m_nObjectId, m_nWeapon); }
};

// 182: u16 object id.
struct MsgObjectTouch {
    uint16_t m_nObjectId;

    void Write(RakNet::BitStream& bs) const { WriteFields(bs, m_nObjectId); }
    bool Read(RakNet::BitStream& bs) { return ReadFields(bs, m_nObjectId); }
};

// 186 (checkpoint) and 187 (sphere): u16 id, then one bit, set when the
// player entered and clear when he left.
struct MsgCrossingReport {
    uint16_t m_nId;
    bool m_bEntered;

    void Write(RakNet::BitStream& bs) const { WriteFields(bs, m_nId, m_bEntered); }
    bool Read(RakNet::BitStream& bs) { return ReadFields(bs, m_nId, m_bEntered); }
};
