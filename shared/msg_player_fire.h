// The shots and projectiles that a player fired, as the server relays them
// to his observers and himself. Numbers are big-endian; vectors and
// rotations travel as reversed blocks (z, y, x and w, z, y, x).
#pragma once

#include <cstdint>

#include "entities/quaternion.h"
#include "entities/vector.h"

namespace RakNet {
class BitStream;
}

// 198: u32 shooter key, u8 weapon, origin, second vector.
struct MsgPlayerWeaponShot {
    uint32_t m_nKey;
    uint8_t m_nWeapon;
    CVector m_vecOrigin;
    CVector m_vecSecond;

    void Write(RakNet::BitStream& bs) const;
};

// 199: u32 shooter key, u8 weapon, u16 projectile id, origin, second
// vector, rotation.
struct MsgPlayerProjectile {
    uint32_t m_nKey;
    uint8_t m_nWeapon;
    uint16_t m_nProjectileId;
    CVector m_vecOrigin;
    CVector m_vecSecond;
    CQuaternion m_quatRotation;

    void Write(RakNet::BitStream& bs) const;
};
