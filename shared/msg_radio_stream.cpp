/*
 * Writes one radio station record and reads it back; Read fills the record only after every field
 * has arrived.
 */
#include "shared/msg_radio_stream.h"

#include "shared/wire_text.h"
#include "shared/wire_value.h"

void MsgRadioStream::Write(RakNet::BitStream& bs) const
{
    WriteValue(bs, m_nId);
    WriteText(bs, TEXT_LENGTH_8, m_pszText);
    WriteText(bs, TEXT_LENGTH_8, m_pszName);
    // The comparison yields a bool, which goes as one bit rather than a byte.
    bs.Write(m_bFlag != 0);
}

bool MsgRadioStream::Read(RakNet::BitStream& bs, std::string* text, std::string* name)
{
    const RakNet::BitSize_t start = bs.GetReadOffset();
    bool flag = false;
    if (bs.GetNumberOfUnreadBits() >= 8) {
        uint8_t id = ReadValue<uint8_t>(bs);
        if (ReadText(bs, TEXT_LENGTH_8, 0xFF, text) && ReadText(bs, TEXT_LENGTH_8, 0xFF, name) &&
            bs.Read(flag)) {
            m_nId = id;
            // The record borrows both strings' buffers, so they must outlive it unmodified.
            m_pszText = text->c_str();
            m_pszName = name->c_str();
            m_bFlag = flag ? 1 : 0;
            return true;
        }
    }
    bs.SetReadOffset(start);
    text->clear();
    name->clear();
    return false;
}
