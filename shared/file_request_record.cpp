/*
 * Writes and reads a digest list, which a reader borrows from the stream instead of copying.
 */
#include "shared/file_request_record.h"

#include <BitStream.h>

namespace {
constexpr uint32_t kHeaderBytes = 3;
}

void FileRequestRecord::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nCount);
    bs.Write(m_nSetId);
    bs.Write(reinterpret_cast<const char*>(m_pDigests), m_nCount * kSha1Length);
}

bool FileRequestRecord::Read(RakNet::BitStream& bs)
{
    const RakNet::BitSize_t start = bs.GetReadOffset();
    const uint32_t unread = static_cast<uint32_t>(bs.GetNumberOfUnreadBits() / 8);
    if (start % 8 != 0 || unread < kHeaderBytes)
        return false;
    // Peeks at the count without moving the read position, so a refusal has nothing to undo.
    const uint8_t count = bs.GetData()[start / 8];
    if (unread - kHeaderBytes < count * kSha1Length)
        return false;
    bs.Read(m_nCount);
    bs.Read(m_nSetId);
    // Valid only while the stream's buffer lives and stays unchanged.
    m_pDigests = bs.GetData() + bs.GetReadOffset() / 8;
    bs.IgnoreBytes(m_nCount * kSha1Length);
    return true;
}
