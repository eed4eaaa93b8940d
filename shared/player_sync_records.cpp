/*
 * Moves the five player records between memory and a RakNet bit stream. Each Read tests the
 * remaining length once, then takes the fields in exactly the order the matching Write puts them
 * out. Nothing on the wire labels a field, so two swapped fields of equal width would be read
 * without an error; change both lists together. Length is the one thing Read judges: health, seats
 * and ids are stored as they arrive.
 */
#include "shared/player_sync_records.h"

#include <cmath>

#include "shared/wire_value.h"

namespace {

// Taking the wire size from sizeof works because the structs have no padding, which the header's
// static_asserts hold to. Here it is 40 * 8 = 320 bits.
constexpr uint32_t kOnFootBits = sizeof(OnFootSyncData) * 8;
constexpr uint32_t kAimBits = sizeof(AimSyncData) * 8;
constexpr uint32_t kInCarBits = sizeof(InCarSyncData) * 8;
constexpr uint32_t kPassengerBits = sizeof(PassengerSyncData) * 8;
constexpr uint32_t kBlipBits = sizeof(FarPlayerBlip) * 8;
constexpr float kBlipScale = 10.0f;

// A longer stream passes too; what follows the record stays unread for the next one.
bool HasBits(const RakNet::BitStream& bs, uint32_t bits)
{
    return bs.GetNumberOfUnreadBits() >= bits;
}

// Truncated toward zero to 32 bits, of which the low 16 travel. Positions
// are held to the playing area, so the range only guards against the
// undefined conversion of what lies outside it.
int16_t BlipCoordinate(float coordinate)
{
    float scaled = coordinate * kBlipScale;
    // NaN must be caught here, since both range comparisons below are false for it. The
    // multiplication can also overflow to infinity.
    if (!std::isfinite(scaled))
        return 0;
    // 2147483648 is 2^31, which a float holds exactly, while 2147483647 would round up to it.
    // Hence >= at the top and < at the bottom, where -2^31 itself still fits.
    if (scaled >= 2147483648.0f || scaled < -2147483648.0f)
        return 0;
    // Goes through 32 bits because converting an out-of-range float straight to int16_t is
    // undefined. 1234.56 becomes 12345; 4000.0 becomes 40000, whose low 16 bits read as -25536.
    return static_cast<int16_t>(static_cast<int32_t>(scaled));
}

}  // namespace

// Every record: the fields last first, which is the block reversed whole.
void OnFootSyncData::Write(RakNet::BitStream& bs) const
{
    WriteValue(bs, m_nFlags);
    WriteValue(bs, m_nWeapon);
    WriteValue(bs, m_nByte37);
    WriteValue(bs, m_nAction);
    WriteValue(bs, m_nArmour);
    WriteValue(bs, m_nHealth);
    WriteValue(bs, m_nAmmo);
    WriteValue(bs, m_nStandingOn);
    WriteValue(bs, m_nKeys);
    m_vecSpeed.Write(bs);
    WriteValue(bs, m_fHeading);
    m_vecPosition.Write(bs);
}

bool OnFootSyncData::Read(RakNet::BitStream& bs)
{
    // The reads below are not checked one by one, so this test stands for them all and must
    // precede the first assignment.
    if (!HasBits(bs, kOnFootBits))
        return false;
    // The types are spelled out here, so a field that changes type in the header must change here
    // as well.
    m_nFlags = ReadValue<uint8_t>(bs);
    m_nWeapon = ReadValue<uint8_t>(bs);
    m_nByte37 = ReadValue<uint8_t>(bs);
    m_nAction = ReadValue<uint8_t>(bs);
    m_nArmour = ReadValue<uint8_t>(bs);
    m_nHealth = ReadValue<uint8_t>(bs);
    m_nAmmo = ReadValue<uint16_t>(bs);
    m_nStandingOn = ReadValue<uint16_t>(bs);
    m_nKeys = ReadValue<uint16_t>(bs);
    m_vecSpeed.Read(bs);
    m_fHeading = ReadValue<float>(bs);
    m_vecPosition.Read(bs);
    return true;
}

void AimSyncData::Write(RakNet::BitStream& bs) const
{
    m_vecAim2.Write(bs);
    m_vecAim1.Write(bs);
}

bool AimSyncData::Read(RakNet::BitStream& bs)
{
    if (!HasBits(bs, kAimBits))
        return false;
    m_vecAim2.Read(bs);
    m_vecAim1.Read(bs);
    return true;
}

void InCarSyncData::Write(RakNet::BitStream& bs) const
{
    WriteValue(bs, m_nWeapon);
    WriteValue(bs, m_nArmour);
    WriteValue(bs, m_nHealth);
    WriteValue(bs, m_nAmmo);
    WriteValue(bs, m_nVehicleId);
    WriteValue(bs, m_nKeys);
}

bool InCarSyncData::Read(RakNet::BitStream& bs)
{
    if (!HasBits(bs, kInCarBits))
        return false;
    m_nWeapon = ReadValue<uint8_t>(bs);
    m_nArmour = ReadValue<uint8_t>(bs);
    m_nHealth = ReadValue<uint8_t>(bs);
    m_nAmmo = ReadValue<uint16_t>(bs);
    m_nVehicleId = ReadValue<uint16_t>(bs);
    m_nKeys = ReadValue<uint16_t>(bs);
    return true;
}

void PassengerSyncData::Write(RakNet::BitStream& bs) const
{
    WriteValue(bs, m_nSeat);
    WriteValue(bs, m_nArmour);
    WriteValue(bs, m_nHealth);
    WriteValue(bs, m_nVehicleId);
}

bool PassengerSyncData::Read(RakNet::BitStream& bs)
{
    if (!HasBits(bs, kPassengerBits))
        return false;
    m_nSeat = ReadValue<uint8_t>(bs);
    m_nArmour = ReadValue<uint8_t>(bs);
    m_nHealth = ReadValue<uint8_t>(bs);
    m_nVehicleId = ReadValue<uint16_t>(bs);
    return true;
}

FarPlayerBlip FarPlayerBlip::Of(uint8_t playerId, const CVector& position)
{
    // Filled by position, so this order must follow the member declarations, not the wire order.
    return {playerId, BlipCoordinate(position.x), BlipCoordinate(position.y),
            BlipCoordinate(position.z)};
}

void FarPlayerBlip::Write(RakNet::BitStream& bs) const
{
    WriteValue(bs, m_nZ);
    WriteValue(bs, m_nY);
    WriteValue(bs, m_nX);
    WriteValue(bs, m_nPlayerId);
}

bool FarPlayerBlip::Read(RakNet::BitStream& bs)
{
    if (!HasBits(bs, kBlipBits))
        return false;
    m_nZ = ReadValue<int16_t>(bs);
    m_nY = ReadValue<int16_t>(bs);
    m_nX = ReadValue<int16_t>(bs);
    m_nPlayerId = ReadValue<uint8_t>(bs);
    return true;
}
