// The records of a player's synchronisation: what a client reports about
// its own player on foot (40 bytes), aiming (24), driving (9) or riding as a
// passenger (5), and the far-player blip (7) the server sends about the
// players a client does not see.
//
// Each travels as one block whose bytes are reversed as a whole: its fields
// stand on the wire last field first, each big-endian, and a vector inside
// it as z, y, x. The in-car, passenger and blip records are packed; copy a
// field out before binding a reference or pointer to it.
#pragma once

#include <cstdint>

#include "entities/vector.h"

namespace RakNet {
class BitStream;
}

// Carrier values of OnFootSyncData::m_nStandingOn.
constexpr uint16_t kFirstCarrierVehicle = 1;
constexpr uint16_t kLastCarrierVehicle = 1000;
constexpr uint16_t kFirstCarrierObject = 1001;  // object id + 1001
constexpr uint16_t kLastCarrierObject = 4000;

struct OnFootSyncData {
    // Absolute, or relative to the carrier m_nStandingOn names.
    CVector m_vecPosition;
    float m_fHeading;
    CVector m_vecSpeed;
    uint16_t m_nKeys;
    uint16_t m_nStandingOn;
    uint16_t m_nAmmo;
    uint8_t m_nHealth;
    uint8_t m_nArmour;
    uint8_t m_nAction;
    uint8_t m_nByte37;  // stored and relayed only
    uint8_t m_nWeapon;
    uint8_t m_nFlags;  // bits 0 and 1 raise plugin events

    void Write(RakNet::BitStream& bs) const;
    // False, with the record and the read position unchanged, when fewer
    // than 40 bytes are left.
    bool Read(RakNet::BitStream& bs);
};
static_assert(sizeof(OnFootSyncData) == 40, "the on-foot record is 40 bytes");

// Stored and relayed without being looked at.
struct AimSyncData {
    CVector m_vecAim1;
    CVector m_vecAim2;

    void Write(RakNet::BitStream& bs) const;
    bool Read(RakNet::BitStream& bs);  // as OnFootSyncData::Read, 24 bytes
};
static_assert(sizeof(AimSyncData) == 24, "the aim record is 24 bytes");

#pragma pack(push, 1)
struct InCarSyncData {
    uint16_t m_nKeys;
    uint16_t m_nVehicleId;
    uint16_t m_nAmmo;
    uint8_t m_nHealth;
    uint8_t m_nArmour;
    uint8_t m_nWeapon;

    void Write(RakNet::BitStream& bs) const;
    bool Read(RakNet::BitStream& bs);  // 9 bytes
};

struct PassengerSyncData {
    uint16_t m_nVehicleId;
    uint8_t m_nHealth;
    uint8_t m_nArmour;
    uint8_t m_nSeat;  // passenger seat index + 1 (1 to 8)

    void Write(RakNet::BitStream& bs) const;
    bool Read(RakNet::BitStream& bs);  // 5 bytes
};

// Coordinates times 10, truncated toward zero; only the low 16 bits travel.
struct FarPlayerBlip {
    uint8_t m_nPlayerId;
    int16_t m_nX;
    int16_t m_nY;
    int16_t m_nZ;

    // The blip of a player at that position.
    static FarPlayerBlip Of(uint8_t playerId, const CVector& position);

    void Write(RakNet::BitStream& bs) const;
    bool Read(RakNet::BitStream& bs);  // 7 bytes
};
#pragma pack(pop)
static_assert(sizeof(InCarSyncData) == 9, "the in-car record is 9 bytes");
static_assert(sizeof(PassengerSyncData) == 5, "the passenger record is 5 bytes");
static_assert(sizeof(FarPlayerBlip) == 7, "the far-player blip is 7 bytes");
