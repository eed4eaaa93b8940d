#include "shared/msg_pickup.h"

#include <BitStream.h>

namespace {
constexpr uint32_t kStreamInBits = 23 * 8;
}

void MsgPickupStreamIn::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nSerial);
    bs.Write(m_nModel);
    bs.Write(m_nQuantity);
    m_vecPosition.Write(bs);
    bs.Write(m_nAlpha);
}

bool MsgPickupStreamIn::Read(RakNet::BitStream& bs)
{
    if (bs.GetNumberOfUnreadBits() < kStreamInBits)
        return false;
    bs.Read(m_nSerial);
    bs.Read(m_nModel);
    bs.Read(m_nQuantity);
    m_vecPosition.Read(bs);
    bs.Read(m_nAlpha);
    return true;
}
