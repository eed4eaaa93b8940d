/*
 * Writes the vehicle messages, each through one WriteFields call whose argument order is the wire
 * order. A field's declared type sets its width, so changing a type in the struct changes the
 * payload.
 */
#include "shared/msg_vehicle.h"

#include "shared/wire_fields.h"

void MsgVehicleId::Write(RakNet::BitStream& bs) const { WriteFields(bs, m_nVehicleId); }

void MsgVehicleStreamIn::Write(RakNet::BitStream& bs) const
{
    // The sizes are 2 + 2 + 1 + 12 + 16 + 1 + 1 + 4 + 4 + 1 + 1 = 45 bytes.
    WriteFields(bs, m_nVehicleId, m_nSpawnCount, m_nModel, m_vecPosition, m_quatRotation,
                m_nColour1, m_nColour2, m_fHealth, m_nDamageData, m_nFlags, m_nStatusByte);
}

void MsgVehicleVector::Write(RakNet::BitStream& bs) const
{
    WriteFields(bs, m_nVehicleId, m_vecValue);
}

void MsgVehicleRotation::Write(RakNet::BitStream& bs) const
{
    WriteFields(bs, m_nVehicleId, m_quatRotation);
}

void MsgVehicleColours::Write(RakNet::BitStream& bs) const
{
    WriteFields(bs, m_nVehicleId, m_nColour1, m_nColour2);
}

void MsgVehicleHealth::Write(RakNet::BitStream& bs) const
{
    WriteFields(bs, m_nVehicleId, m_fHealth);
}

void MsgVehicleDamage::Write(RakNet::BitStream& bs) const
{
    WriteFields(bs, m_nVehicleId, m_nDamageData);
}

void MsgVehicleFlags::Write(RakNet::BitStream& bs) const
{
    WriteFields(bs, m_nVehicleId, m_nFlags, m_nStatusByte);
}

void MsgVehicleRadio::Write(RakNet::BitStream& bs) const
{
    WriteFields(bs, m_nVehicleId, m_nStation, m_bLocked);
}

void MsgUnoccupiedRelay::Write(RakNet::BitStream& bs) const
{
    // No spawn count goes here, unlike in MsgUnoccupiedSync, whose Read would expect 63 bytes
    // instead of 61.
    WriteFields(bs, m_nVehicleId, m_Record);
}
