/*
 * Writes the two vehicle entry messages, which begin with the same five fields.
 */
#include "shared/msg_vehicle_entry.h"

#include "shared/wire_fields.h"

void MsgPlayerEnterVehicle::Write(RakNet::BitStream& bs) const
{
    WriteFields(bs, m_nKey, m_nVehicleId, m_nCodeA, m_nCodeB, m_nKind);
    // The radio pair adds 9 bits to the 9 bytes above.
    if (m_bWithRadio)
        WriteFields(bs, m_nRadio, m_bRadioLocked);
}

void MsgEnterVehicleRefused::Write(RakNet::BitStream& bs) const
{
    WriteFields(bs, m_nKey, m_nVehicleId, m_nCodeA, m_nCodeB, m_nKind, m_nResult);
}
