/*
 * Writes and reads the show messages for screen images and texts. Both Read methods first call
 * ReadHead, which takes the id and the text and checks that the fixed-size fields after them are
 * present; those are then read without further checks.
 */
#include "shared/msg_screen_show.h"

#include "shared/wire_text.h"
#include "shared/wire_value.h"

namespace {

// 14 bytes, or 112 bits. A field added to the message must be counted here too, or ReadHead
// accepts a payload that ends too early.
constexpr uint32_t kImageTailBits = (4 * 2 + 4 + 1 + 1) * 8;
// Three 4-byte numbers and the flag: 13 bytes, or 104 bits.
constexpr uint32_t kTextTailBits = (3 * 4 + 1) * 8;

// The id and the text; false, with the read position back at start, when
// they or the fixed part after them are missing.
bool ReadHead(RakNet::BitStream& bs, uint32_t tailBits, uint8_t* id, std::string* text)
{
    const RakNet::BitSize_t start = bs.GetReadOffset();
    if (bs.GetNumberOfUnreadBits() >= 8) {
        *id = ReadValue<uint8_t>(bs);
        if (ReadTerminatedText(bs, TEXT_LENGTH_8, kMaxScreenShowTextLength, text) &&
            bs.GetNumberOfUnreadBits() >= tailBits)
            return true;
    }
    // This also takes back the id and text when only the tail is short.
    bs.SetReadOffset(start);
    text->clear();
    return false;
}

}  // namespace

void MsgScreenImageShow::Write(RakNet::BitStream& bs) const
{
    WriteValue(bs, m_nId);
    WriteTerminatedText(bs, TEXT_LENGTH_8, m_pszImage);
    WriteValue(bs, m_nX);
    WriteValue(bs, m_nY);
    WriteValue(bs, m_nWidth);
    WriteValue(bs, m_nHeight);
    WriteValue(bs, m_fAngle);
    WriteValue(bs, m_nAlpha);
    WriteValue(bs, m_bFlag);
}

bool MsgScreenImageShow::Read(RakNet::BitStream& bs, std::string* image)
{
    // The id waits in a local so that a failed read leaves the record untouched.
    uint8_t id = 0;
    if (!ReadHead(bs, kImageTailBits, &id, image))
        return false;
    m_nId = id;
    // The pointer is valid only while image lives and is not modified.
    m_pszImage = image->c_str();
    m_nX = ReadValue<uint16_t>(bs);
    m_nY = ReadValue<uint16_t>(bs);
    m_nWidth = ReadValue<uint16_t>(bs);
    m_nHeight = ReadValue<uint16_t>(bs);
    m_fAngle = ReadValue<float>(bs);
    m_nAlpha = ReadValue<uint8_t>(bs);
    m_bFlag = ReadValue<uint8_t>(bs);
    return true;
}

void MsgScreenTextShow::Write(RakNet::BitStream& bs) const
{
    WriteValue(bs, m_nId);
    WriteTerminatedText(bs, TEXT_LENGTH_8, m_pszText);
    WriteValue(bs, m_nX);
    WriteValue(bs, m_nY);
    WriteValue(bs, m_nColour);
    WriteValue(bs, m_bFlag);
}

bool MsgScreenTextShow::Read(RakNet::BitStream& bs, std::string* text)
{
    uint8_t id = 0;
    if (!ReadHead(bs, kTextTailBits, &id, text))
        return false;
    m_nId = id;
    m_pszText = text->c_str();
    // These reads must match Write in order and width, and add up to kTextTailBits.
    m_nX = ReadValue<uint32_t>(bs);
    m_nY = ReadValue<uint32_t>(bs);
    m_nColour = ReadValue<uint32_t>(bs);
    m_bFlag = ReadValue<uint8_t>(bs);
    return true;
}
