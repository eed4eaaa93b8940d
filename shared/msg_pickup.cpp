/*
 * Serializes a pickup's stream-in record; Read fills a local copy first, so a short payload leaves
 * the caller's record as it was.
 */
#include "shared/msg_pickup.h"

#include "shared/wire_fields.h"

void MsgPickupStreamIn::Write(RakNet::BitStream& bs) const
{
    WriteFields(bs, m_nSerial, m_nModel, m_nQuantity, m_vecPosition, m_nAlpha);
}

bool MsgPickupStreamIn::Read(RakNet::BitStream& bs)
{
    MsgPickupStreamIn msg{};
    if (!ReadFields(bs, msg.m_nSerial, msg.m_nModel, msg.m_nQuantity, msg.m_vecPosition,
                    msg.m_nAlpha))
        return false;
    *this = msg;
    return true;
}
