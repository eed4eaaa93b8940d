#include "shared/msg_vehicle.h"

#include <BitStream.h>

void MsgVehicleId::Write(RakNet::BitStream& bs) const { bs.Write(m_nVehicleId); }

void MsgVehicleStreamIn::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nVehicleId);
    bs.Write(m_nSpawnCount);
    bs.Write(m_nModel);
    m_vecPosition.Write(bs);
    m_quatRotation.Write(bs);
    bs.Write(m_nColour1);
    bs.Write(m_nColour2);
    bs.Write(m_fHealth);
    bs.Write(m_nDamageData);
    bs.Write(m_nFlags);
    bs.Write(m_nStatusByte);
}

void MsgVehicleVector::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nVehicleId);
    m_vecValue.Write(bs);
}

void MsgVehicleRotation::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nVehicleId);
    m_quatRotation.Write(bs);
}

void MsgVehicleColours::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nVehicleId);
    bs.Write(m_nColour1);
    bs.Write(m_nColour2);
}

void MsgVehicleHealth::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nVehicleId);
    bs.Write(m_fHealth);
}

void MsgVehicleDamage::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nVehicleId);
    bs.Write(m_nDamageData);
}

void MsgVehicleFlags::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nVehicleId);
    bs.Write(m_nFlags);
    bs.Write(m_nStatusByte);
}

void MsgVehicleRadio::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nVehicleId);
    bs.Write(m_nStation);
    bs.Write(m_bLocked);
}

void MsgUnoccupiedRelay::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nVehicleId);
    m_Record.Write(bs);
}
