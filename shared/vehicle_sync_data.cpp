/*
 * Carries the vehicle record over a bit stream one field at a time, with Read as the mirror image
 * of Write. A field added, moved or resized in one must change in the other too, since nothing on
 * the wire marks where a field begins.
 */
#include "shared/vehicle_sync_data.h"

#include "shared/wire_value.h"

// The fields last first: the block reversed whole. The vector and rotation
// fields go through aligned copies.
void VehicleSyncData::Write(RakNet::BitStream& bs) const
{
    WriteValue(bs, m_nExtra);
    WriteValue(bs, m_afSyncFloats[1]);
    WriteValue(bs, m_afSyncFloats[0]);
    WriteValue(bs, m_bRespawnFlag);
    WriteValue(bs, m_fHealth);
    WriteValue(bs, m_nDamageData);
    CQuaternion rotation = m_quatRotation;
    rotation.Write(bs);
    CVector speed = m_vecSpeed;
    speed.Write(bs);
    CVector position = m_vecPosition;
    position.Write(bs);
}

bool VehicleSyncData::Read(RakNet::BitStream& bs)
{
    // One check for all 59 bytes (472 bits) comes before the first assignment, so a short message
    // cannot leave a half-filled record, and the results of the reads below need no look.
    if (bs.GetNumberOfUnreadBits() < sizeof(VehicleSyncData) * 8)
        return false;
    m_nExtra = ReadValue<uint16_t>(bs);
    m_afSyncFloats[1] = ReadValue<float>(bs);
    m_afSyncFloats[0] = ReadValue<float>(bs);
    m_bRespawnFlag = ReadValue<uint8_t>(bs);
    m_fHealth = ReadValue<float>(bs);
    m_nDamageData = ReadValue<uint32_t>(bs);
    CQuaternion rotation;
    rotation.Read(bs);
    m_quatRotation = rotation;
    CVector speed;
    speed.Read(bs);
    m_vecSpeed = speed;
    CVector position;
    position.Read(bs);
    m_vecPosition = position;
    return true;
}
