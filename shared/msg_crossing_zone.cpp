#include "shared/msg_crossing_zone.h"

#include <BitStream.h>

namespace {
constexpr uint32_t kSphereStreamInBits = 21 * 8;
constexpr uint32_t kCheckpointStreamInBits = 22 * 8;
}  // namespace

void MsgZoneStreamIn::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nId);
    m_vecCentre.Write(bs);
    bs.Write(m_Colour.m_nRed);
    bs.Write(m_Colour.m_nGreen);
    bs.Write(m_Colour.m_nBlue);
    if (m_bHasAlpha)
        bs.Write(m_Colour.m_nAlpha);
    bs.Write(m_fRadius);
}

bool MsgZoneStreamIn::Read(RakNet::BitStream& bs)
{
    if (bs.GetNumberOfUnreadBits() < (m_bHasAlpha ? kCheckpointStreamInBits : kSphereStreamInBits))
        return false;
    bs.Read(m_nId);
    m_vecCentre.Read(bs);
    bs.Read(m_Colour.m_nRed);
    bs.Read(m_Colour.m_nGreen);
    bs.Read(m_Colour.m_nBlue);
    m_Colour.m_nAlpha = 0;
    if (m_bHasAlpha)
        bs.Read(m_Colour.m_nAlpha);
    bs.Read(m_fRadius);
    return true;
}
