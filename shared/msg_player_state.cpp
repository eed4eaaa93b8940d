/*
 * Serialises player messages into a BitStream supplied by the caller, which writes the identifier
 * first. The order of the calls in a Write method is the wire layout, so moving a line changes the
 * format. The methods share no state; two of them leave their texts to WriteText, and the camera
 * leaves its vectors to CVector.
 */
#include "shared/msg_player_state.h"

#include <BitStream.h>

#include "shared/wire_text.h"

void MsgPlayerByte::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nPlayerId);
    bs.Write(m_nValue);
}

void MsgPlayerColour::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nPlayerId);
    bs.Write(m_nColour);
}

void MsgPlayerAlpha::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nPlayerId);
    bs.Write(m_nAlpha);
    bs.Write(m_nFadeTime);
}

void MsgPlayerPublicOptions::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nPlayerId);
    bs.Write(m_nOptions);
}

void MsgPlayerKeyBytes::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nKey);
    // The count is not sent, so the receiver has to know it from the message. A count of 2 gives a
    // payload of 6 bytes with the key; a count of 5 still stops at the 3 bytes the array holds.
    for (uint8_t i = 0; i < m_nCount && i < sizeof(m_anBytes); ++i)
        bs.Write(m_anBytes[i]);
}

void MsgPlayerEvent169::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nKey);
    bs.Write(m_nValue);
    bs.Write(m_nA);
    bs.Write(m_nB);
}

void MsgServerChange::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nSequence);
    bs.Write(m_nValue);
}

void MsgGiveWeapon::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nSequence);
    bs.Write(m_nWeapon);
    bs.Write(m_nAmmo);
    bs.Write(m_nFlag);
}

void MsgSetOptions::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nOptions);
    bs.Write(m_nOptionByte);
}

void MsgSetCamera::Write(RakNet::BitStream& bs) const
{
    m_vecPosition.Write(bs);
    m_vecLookAt.Write(bs);
}

void MsgPlayerList::Write(RakNet::BitStream& bs) const
{
    // This number goes out as given, while the loop below runs on m_nEntries, so the caller has to
    // set both.
    bs.Write(m_nCount);
    bs.Write(m_bAdmin);
    for (uint32_t i = 0; i < m_nEntries && i < kMaxEntries; ++i) {
        const Entry& entry = m_aEntries[i];
        bs.Write(entry.m_nPlayerId);
        bs.Write(entry.m_nScore);
        bs.Write(entry.m_nPing);
        // An entry takes 9 bytes, or 13 with the address.
        if (m_bAdmin)
            bs.Write(entry.m_nAddress);
    }
}

void MsgPointEffect::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nType);
    bs.Write(m_fX);
    bs.Write(m_fY);
    bs.Write(m_fZ);
    bs.Write(m_nSourceKey);
    bs.Write(m_nFlag);
    bs.Write(m_nVehicleId);
}

void MsgPointCue::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nCueId);
    bs.Write(m_fX);
    bs.Write(m_fY);
    bs.Write(m_fZ);
}

void MsgPlayerChat::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nKey);
    // A bool goes as one bit; a uint8_t here would send eight and shift the text.
    bs.Write(m_bOptionBit8);
    WriteText(bs, TEXT_LENGTH_16, m_pszText);
}

void MsgServerAddress::Write(RakNet::BitStream& bs) const
{
    WriteText(bs, TEXT_LENGTH_8, m_pszAddress);
    bs.Write(m_nPort);
    // A null text still sends its length, so the receiver can tell the three apart by position.
    for (const char* text : m_apszTexts)
        WriteText(bs, TEXT_LENGTH_8, text);
}
