/*
 * Packs and unpacks the stream-in record that checkpoints and spheres share; both directions
 * branch on m_bHasAlpha, so the receiver must set it before calling Read.
 */
#include "shared/msg_crossing_zone.h"

#include "shared/wire_fields.h"

void MsgZoneStreamIn::Write(RakNet::BitStream& bs) const
{
    WriteFields(bs, m_nId, m_vecCentre, m_Colour.m_nRed, m_Colour.m_nGreen, m_Colour.m_nBlue);
    if (m_bHasAlpha)
        WriteField(bs, m_Colour.m_nAlpha);
    WriteField(bs, m_fRadius);
}

bool MsgZoneStreamIn::Read(RakNet::BitStream& bs)
{
    // Carries the kind over, since the final assignment replaces the whole record; a sphere's
    // alpha ends up 0.
    MsgZoneStreamIn msg{m_bHasAlpha, 0, {}, {}, 0.0f};
    ZoneColour& colour = msg.m_Colour;
    if (!ReadOrRewind(bs, [&] {
            return ReadFields(bs, msg.m_nId, msg.m_vecCentre, colour.m_nRed, colour.m_nGreen,
                              colour.m_nBlue) &&
                   (!m_bHasAlpha || ReadField(bs, colour.m_nAlpha)) &&
                   ReadField(bs, msg.m_fRadius);
        }))
        return false;
    *this = msg;
    return true;
}
