#include "shared/msg_vehicle_entry.h"

#include <BitStream.h>

void MsgPlayerEnterVehicle::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nKey);
    bs.Write(m_nVehicleId);
    bs.Write(m_nCodeA);
    bs.Write(m_nCodeB);
    bs.Write(m_nKind);
    if (!m_bWithRadio)
        return;
    bs.Write(m_nRadio);
    bs.Write(m_bRadioLocked);
}

void MsgEnterVehicleRefused::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nKey);
    bs.Write(m_nVehicleId);
    bs.Write(m_nCodeA);
    bs.Write(m_nCodeB);
    bs.Write(m_nKind);
    bs.Write(m_nResult);
}
