// A spawn class: what a player is given when he selects it and spawns.
// Plugins add classes; the player reads them on class selection and spawn.
#pragma once

#include <cstdint>

#include "entities/vector.h"

constexpr uint32_t kMaxSpawnClasses = 50;
constexpr uint32_t kSpawnClassWeapons = 3;

// Never on the wire; kept in natural alignment so its vector can be used
// in place.
struct SpawnClass {
    uint8_t m_nTeam;
    uint8_t m_nSkin;
    uint32_t m_nColour;
    CVector m_vecPosition;
    float m_fAngle;
    // Weapon i goes with ammunition i; weapon 0 is none.
    uint8_t m_anWeapon[kSpawnClassWeapons];
    uint16_t m_anAmmo[kSpawnClassWeapons];
};
