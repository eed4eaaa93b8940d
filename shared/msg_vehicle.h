// The messages about one vehicle, server to client (238 to 255, and the
// relay 151). Every payload starts with the u16 vehicle id; numbers are
// big-endian, a vector one reversed 12-byte block (z, y, x), a rotation one
// reversed 16-byte block (w, z, y, x), and the vehicle record one reversed
// 59-byte block.
#pragma once

#include <cstdint>

#include "entities/quaternion.h"
#include "entities/vector.h"
#include "shared/vehicle_sync_data.h"

namespace RakNet {
class BitStream;
}

// 239 stream-out, 252 sync stop, 254 explode: the id alone.
struct MsgVehicleId {
    uint16_t m_nVehicleId;

    void Write(RakNet::BitStream& bs) const;
};

// 238, 45 bytes: id, u16 spawn count, u8 model, position, rotation, u8
// colour 1, u8 colour 2, f32 health, u32 damage, u8 flags (0x80 added while
// wrecked), u8 status byte.
struct MsgVehicleStreamIn {
    uint16_t m_nVehicleId;
    uint16_t m_nSpawnCount;
    uint8_t m_nModel;
    CVector m_vecPosition;
    CQuaternion m_quatRotation;
    uint8_t m_nColour1;
    uint8_t m_nColour2;
    float m_fHealth;
    uint32_t m_nDamageData;
    uint8_t m_nFlags;
    uint8_t m_nStatusByte;

    void Write(RakNet::BitStream& bs) const;
};

// 240 position, 243 to 248 speeds and turn speeds: id, vector.
struct MsgVehicleVector {
    uint16_t m_nVehicleId;
    CVector m_vecValue;

    void Write(RakNet::BitStream& bs) const;
};

// 241: id, rotation.
struct MsgVehicleRotation {
    uint16_t m_nVehicleId;
    CQuaternion m_quatRotation;

    void Write(RakNet::BitStream& bs) const;
};

// 242: id, u8 colour 1, u8 colour 2.
struct MsgVehicleColours {
    uint16_t m_nVehicleId;
    uint8_t m_nColour1;
    uint8_t m_nColour2;

    void Write(RakNet::BitStream& bs) const;
};

// 249: id, f32 health.
struct MsgVehicleHealth {
    uint16_t m_nVehicleId;
    float m_fHealth;

    void Write(RakNet::BitStream& bs) const;
};

// 250 damage, 253 sync start: id, u32 damage word.
struct MsgVehicleDamage {
    uint16_t m_nVehicleId;
    uint32_t m_nDamageData;

    void Write(RakNet::BitStream& bs) const;
};

// 251: id, u8 flags (without the wreck bit), u8 status byte.
struct MsgVehicleFlags {
    uint16_t m_nVehicleId;
    uint8_t m_nFlags;
    uint8_t m_nStatusByte;

    void Write(RakNet::BitStream& bs) const;
};

// 255: id, u8 station, then one bit, 1 when the radio is locked.
struct MsgVehicleRadio {
    uint16_t m_nVehicleId;
    uint8_t m_nStation;
    bool m_bLocked;

    void Write(RakNet::BitStream& bs) const;
};

// 151 as the server relays it, 61 bytes: id, vehicle record.
struct MsgUnoccupiedRelay {
    uint16_t m_nVehicleId;
    VehicleSyncData m_Record;

    void Write(RakNet::BitStream& bs) const;
};
