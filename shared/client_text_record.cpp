#include "shared/client_text_record.h"

#include "BitStream.h"

void ClientTextRecord::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nValue);
    bs.Write(m_nLength);
    bs.Write(m_pText, m_nLength);
}

bool ClientTextRecord::Read(RakNet::BitStream& bs, char* buffer, uint32_t size)
{
    if (!buffer || size == 0 || bs.GetNumberOfUnreadBits() < 64)
        return false;
    const RakNet::BitSize_t start = bs.GetReadOffset();
    uint32_t value = 0, length = 0;
    bs.Read(value);
    bs.Read(length);
    if (bs.GetNumberOfUnreadBits() / 8 < length) {
        bs.SetReadOffset(start);
        return false;
    }
    const uint32_t kept = length < size - 1 ? length : size - 1;
    bs.Read(buffer, kept);
    bs.IgnoreBytes(length - kept);
    buffer[kept] = '\0';
    m_nValue = value;
    m_pText = buffer;
    m_nLength = kept;
    return true;
}
