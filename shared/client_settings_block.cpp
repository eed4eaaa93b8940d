/*
 * Moves the seven fields to and from the stream in one fixed order; nothing on the wire names a
 * field, so both methods must list them alike.
 */
#include "shared/client_settings_block.h"

#include "shared/wire_value.h"

// Fields last first: the reversed block (see WorldBlock::Write).
void ClientSettingsBlock::Write(RakNet::BitStream& bs) const
{
    WriteValue(bs, m_nValue7);
    WriteValue(bs, m_nValue6);
    WriteValue(bs, m_nColour);
    WriteValue(bs, m_fValue4);
    WriteValue(bs, m_fValue3);
    WriteValue(bs, m_nValue2);
    WriteValue(bs, m_nValue1);
}

bool ClientSettingsBlock::Read(RakNet::BitStream& bs)
{
    // Checking all 224 bits first lets the reads below go unchecked.
    if (bs.GetNumberOfUnreadBits() < sizeof(ClientSettingsBlock) * 8)
        return false;
    m_nValue7 = ReadValue<uint32_t>(bs);
    m_nValue6 = ReadValue<uint32_t>(bs);
    m_nColour = ReadValue<uint32_t>(bs);
    m_fValue4 = ReadValue<float>(bs);
    m_fValue3 = ReadValue<float>(bs);
    m_nValue2 = ReadValue<uint32_t>(bs);
    m_nValue1 = ReadValue<uint32_t>(bs);
    return true;
}
