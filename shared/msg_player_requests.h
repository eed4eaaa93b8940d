// What a client asks for or reports about its own player, in messages of
// fixed fields (payloads after the identifier, numbers big-endian, vectors
// as z, y, x and rotations as w, z, y, x). Each Read is false, with the read
// position unchanged, when the payload ends before the last field.
#pragma once

#include <cstdint>

#include "entities/quaternion.h"
#include "entities/vector.h"
#include "shared/wire_fields.h"

// 155 and 156 (the client flag on and off), 157 (player list request),
// 165 (spawn request), 166 (spawn) and 171 (entry acknowledgement). Bytes
// behind the identifier are ignored.
struct MsgNoPayload {
    void Write(RakNet::BitStream&) const {}
    bool Read(RakNet::BitStream&) { return true; }
};

// 159 (administrator kick) and 160 (administrator ban): u8 target id.
struct MsgAdminTarget {
    uint8_t m_nPlayerId;

    void Write(RakNet::BitStream& bs) const { WriteFields(bs, m_nPlayerId); }
    bool Read(RakNet::BitStream& bs) { return ReadFields(bs, m_nPlayerId); }
};

// 164: u8 direction.
struct MsgClassSelect {
    static constexpr uint8_t kNext = 1;
    static constexpr uint8_t kPrevious = 255;

    uint8_t m_nDirection;

    // +1 for the next class, -1 for the previous one, 0 (the current class
    // again) for any other direction.
    int32_t GetStep() const
    {
        return m_nDirection == kNext ? 1 : m_nDirection == kPrevious ? -1 : 0;
    }
    void Write(RakNet::BitStream& bs) const { WriteFields(bs, m_nDirection); }
    bool Read(RakNet::BitStream& bs) { return ReadFields(bs, m_nDirection); }
};

// 167: u8 reason, u8 killer id, u8 body part.
struct MsgDeathReport {
    uint8_t m_nReason;
    uint8_t m_nKillerId;
    uint8_t m_nBodyPart;

    void Write(RakNet::BitStream& bs) const
    {
        WriteFields(bs, m_nReason, m_nKillerId, m_nBodyPart);
    }
    bool Read(RakNet::BitStream& bs) { return ReadFields(bs, m_nReason, m_nKillerId, m_nBodyPart); }
};

// 168: two bytes, relayed unchanged.
struct MsgClientEvent168 {
    uint8_t m_nFirst;
    uint8_t m_nSecond;

    void Write(RakNet::BitStream& bs) const { WriteFields(bs, m_nFirst, m_nSecond); }
    bool Read(RakNet::BitStream& bs) { return ReadFields(bs, m_nFirst, m_nSecond); }
};

// 169: u32 and two bytes, relayed unchanged.
struct MsgClientEvent169 {
    uint32_t m_nValue;
    uint8_t m_nFirst;
    uint8_t m_nSecond;

    void Write(RakNet::BitStream& bs) const { WriteFields(bs, m_nValue, m_nFirst, m_nSecond); }
    bool Read(RakNet::BitStream& bs) { return ReadFields(bs, m_nValue, m_nFirst, m_nSecond); }
};

// 170: u16 vehicle id, u8 code a, u8 code b, u8 kind.
struct MsgEnterVehicleRequest {
    uint16_t m_nVehicleId;
    uint8_t m_nCodeA;
    uint8_t m_nCodeB;
    uint8_t m_nKind;

    void Write(RakNet::BitStream& bs) const
    {
        WriteFields(bs, m_nVehicleId, m_nCodeA, m_nCodeB, m_nKind);
    }
    bool Read(RakNet::BitStream& bs)
    {
        return ReadFields(bs, m_nVehicleId, m_nCodeA, m_nCodeB, m_nKind);
    }
};

// 172: three bytes, relayed unchanged (as message 164).
struct MsgClientEvent172 {
    uint8_t m_nFirst;
    uint8_t m_nSecond;
    uint8_t m_nThird;

    void Write(RakNet::BitStream& bs) const { WriteFields(bs, m_nFirst, m_nSecond, m_nThird); }
    bool Read(RakNet::BitStream& bs) { return ReadFields(bs, m_nFirst, m_nSecond, m_nThird); }
};

// 173: u8 weapon and two vectors.
struct MsgWeaponShot {
    uint8_t m_nWeapon;
    CVector m_vecFirst;
    CVector m_vecSecond;

    void Write(RakNet::BitStream& bs) const { WriteFields(bs, m_nWeapon, m_vecFirst, m_vecSecond); }
    bool Read(RakNet::BitStream& bs) { return ReadFields(bs, m_nWeapon, m_vecFirst, m_vecSecond); }
};

// 174: u8 weapon, two vectors and a rotation.
struct MsgProjectileLaunch {
    uint8_t m_nWeapon;
    CVector m_vecFirst;
    CVector m_vecSecond;
    CQuaternion m_quatRotation;

    void Write(RakNet::BitStream& bs) const
    {
        WriteFields(bs, m_nWeapon, m_vecFirst, m_vecSecond, m_quatRotation);
    }
    bool Read(RakNet::BitStream& bs)
    {
        return ReadFields(bs, m_nWeapon, m_vecFirst, m_vecSecond, m_quatRotation);
    }
};

// 175: u16 projectile id, the point, u16 vehicle id.
struct MsgProjectileExplode {
    uint16_t m_nProjectileId;
    CVector m_vecPoint;
    uint16_t m_nVehicleId;

    void Write(RakNet::BitStream& bs) const
    {
        WriteFields(bs, m_nProjectileId, m_vecPoint, m_nVehicleId);
    }
    bool Read(RakNet::BitStream& bs)
    {
        return ReadFields(bs, m_nProjectileId, m_vecPoint, m_nVehicleId);
    }
};

// 176: u8 weapon.
struct MsgWeaponRemoved {
    uint8_t m_nWeapon;

    void Write(RakNet::BitStream& bs) const { WriteFields(bs, m_nWeapon); }
    bool Read(RakNet::BitStream& bs) { return ReadFields(bs, m_nWeapon); }
};

// 185: f64, stored as the client sent it.
struct MsgReportedNumber {
    double m_fValue;

    void Write(RakNet::BitStream& bs) const { WriteFields(bs, m_fValue); }
    bool Read(RakNet::BitStream& bs) { return ReadFields(bs, m_fValue); }
};
