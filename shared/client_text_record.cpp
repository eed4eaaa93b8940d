/*
 * Writes and reads a number followed by a length-prefixed text, changing the record only once both
 * have been read.
 */
#include "shared/client_text_record.h"

#include "BitStream.h"
#include "shared/wire_text.h"

void ClientTextRecord::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nValue);
    WriteText(bs, TEXT_LENGTH_32, m_pText, m_nLength);
}

bool ClientTextRecord::Read(RakNet::BitStream& bs, char* buffer, uint32_t size)
{
    if (!buffer || size == 0 || bs.GetNumberOfUnreadBits() < 32)
        return false;
    const RakNet::BitSize_t start = bs.GetReadOffset();
    uint32_t value = 0, sent = 0;
    bs.Read(value);
    if (!ReadText(bs, TEXT_LENGTH_32, buffer, size, TextOverflow::Cut, &sent)) {
        bs.SetReadOffset(start);
        return false;
    }
    m_nValue = value;
    m_pText = buffer;
    // The length sent may exceed what was kept: 200 sent into a 128-byte buffer gives 127.
    m_nLength = sent < size - 1 ? sent : size - 1;
    return true;
}
