// The vehicle record: the state of a vehicle as its sync source reports it,
// behind the in-car record in a driver's message and behind the vehicle id
// and spawn count in an unoccupied-vehicle message, and as the server
// relays it.
//
// 59 bytes, packed, travelling as one block reversed as a whole: on the wire
// the extra value comes first and the position last, each field big-endian,
// vectors as z, y, x and the rotation as w, z, y, x. Copy the vector and
// rotation fields out before calling their methods or taking their address:
// inside the packed record they need not be aligned.
#pragma once

#include <cstdint>

#include "entities/quaternion.h"
#include "entities/vector.h"

namespace RakNet {
class BitStream;
}

#pragma pack(push, 1)
struct VehicleSyncData {
    CVector m_vecPosition;
    CVector m_vecSpeed;
    CQuaternion m_quatRotation;
    uint32_t m_nDamageData;
    float m_fHealth;
    // Set by the client; the server sends 0.
    uint8_t m_bRespawnFlag;
    // Two 32-bit values, which plugins read as floats.
    float m_afSyncFloats[2];
    uint16_t m_nExtra;  // stored and relayed

    void Write(RakNet::BitStream& bs) const;
    // False, with the record and the read position unchanged, when fewer
    // than 59 bytes are left.
    bool Read(RakNet::BitStream& bs);
};
#pragma pack(pop)
static_assert(sizeof(VehicleSyncData) == 59, "the vehicle record is 59 bytes");
