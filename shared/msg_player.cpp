/*
 * Serializes the messages that introduce, update and remove players. Records with few fields or a
 * name are read one field at a time into a local copy that replaces the record only on success.
 * The fixed-size stream-in record instead checks its full length once and then reads straight into
 * its members.
 */
#include "shared/msg_player.h"

#include <BitStream.h>

#include "shared/wire_text.h"

namespace {
// 4 + 1 + 1 + 1 + 12 + 4 + 2 + 1 + 2 bytes; must change together with the fields of
// MsgPlayerStreamIn.
constexpr uint32_t kStreamInBits = 28 * 8;
}

void MsgPlayerInfo::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nKey);
    bs.Write(m_nColour);
    bs.Write(m_nOptions);
    WriteText(bs, TEXT_LENGTH_8, m_pszName);
}

bool MsgPlayerInfo::Read(RakNet::BitStream& bs, char* buffer, uint32_t size)
{
    MsgPlayerInfo msg{};
    if (!bs.Read(msg.m_nKey) || !bs.Read(msg.m_nColour) || !bs.Read(msg.m_nOptions) ||
        !ReadText(bs, TEXT_LENGTH_8, buffer, size, TextOverflow::Cut))
        return false;
    // The record borrows the caller's buffer, which must outlive any use of the name.
    msg.m_pszName = buffer;
    *this = msg;
    return true;
}

void MsgPlayerLeft::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nKey);
    bs.Write(m_nReason);
}

bool MsgPlayerLeft::Read(RakNet::BitStream& bs)
{
    MsgPlayerLeft msg{};
    // On failure the record is kept, but a key that was already read stays consumed.
    if (!bs.Read(msg.m_nKey) || !bs.Read(msg.m_nReason))
        return false;
    *this = msg;
    return true;
}

void MsgPlayerName::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nKey);
    WriteText(bs, TEXT_LENGTH_8, m_pszName);
}

void MsgPlayerStreamIn::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nKey);
    bs.Write(m_nTeam);
    bs.Write(m_nSkin);
    bs.Write(m_nAlpha);
    m_vecPosition.Write(bs);
    bs.Write(m_fHeading);
    bs.Write(m_nVehicleId);
    bs.Write(m_nSeat);
    bs.Write(m_nPublicOptions);
}

bool MsgPlayerStreamIn::Read(RakNet::BitStream& bs)
{
    // Without this check a short payload would leave the record half overwritten.
    if (bs.GetNumberOfUnreadBits() < kStreamInBits)
        return false;
    bs.Read(m_nKey);
    bs.Read(m_nTeam);
    bs.Read(m_nSkin);
    bs.Read(m_nAlpha);
    m_vecPosition.Read(bs);
    bs.Read(m_fHeading);
    bs.Read(m_nVehicleId);
    bs.Read(m_nSeat);
    bs.Read(m_nPublicOptions);
    return true;
}

void MsgPlayerStreamOut::Write(RakNet::BitStream& bs) const { bs.Write(m_nKey); }

bool MsgPlayerStreamOut::Read(RakNet::BitStream& bs) { return bs.Read(m_nKey); }
