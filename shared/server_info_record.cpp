/*
 * Writes the server information message and parses it back in the same field order. The entries
 * come last because the reader finds their end by the end of the stream, not by the count.
 */
#include "shared/server_info_record.h"

#include <BitStream.h>

#include "shared/wire_text.h"

namespace {
// Store names hold at most 127 characters; the server name too.
constexpr uint32_t kMaxNameLength = 255;
}  // namespace

void ServerInfoRecord::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nPlayerKey);
    for (float bound : m_afWorldBounds)
        bs.Write(bound);
    WriteText(bs, TEXT_LENGTH_8, m_pszServerName);
    WriteText(bs, TEXT_LENGTH_8, m_pszPlayerName);
    // 300 entries are written as 44, so the count cannot drive a loop.
    bs.Write(static_cast<uint8_t>(m_pEntries->size()));
    for (const ServerFileEntry& entry : *m_pEntries) {
        bs.Write(reinterpret_cast<const char*>(entry.pDigest), kSha1Length);
        WriteText(bs, TEXT_LENGTH_8, entry.pszName);
    }
}

bool ServerInfoMessage::Read(RakNet::BitStream& bs)
{
    bool ok = bs.Read(m_nPlayerKey);
    for (float& bound : m_afWorldBounds)
        ok = ok && bs.Read(bound);
    // The chain stops at the first failure, leaving later fields as they were.
    ok = ok && ReadText(bs, TEXT_LENGTH_8, kMaxNameLength, &m_ServerName) &&
         ReadText(bs, TEXT_LENGTH_8, kMaxNameLength, &m_PlayerName) && bs.Read(m_nFileCount);
    m_Entries.clear();
    while (ok && bs.GetNumberOfUnreadBits() > 0) {
        Entry entry;
        ok = bs.Read(reinterpret_cast<char*>(entry.digest.data()), kSha1Length) &&
             ReadText(bs, TEXT_LENGTH_8, kMaxNameLength, &entry.name);
        // An entry that was cut short is appended too, so use the list only when Read returns
        // true.
        m_Entries.push_back(std::move(entry));
    }
    return ok;
}
