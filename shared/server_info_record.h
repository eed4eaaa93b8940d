// MSG_SERVER_INFO (174, server to client): the first message a joining
// player receives: his key, the world bounds, the server's and his own name
// and the (digest, name) pairs of the content store.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "shared/server_file_list.h"
#include "shared/sha1.h"

namespace RakNet {
class BitStream;
}

// The record as the server writes it, from texts and store entries it holds.
struct ServerInfoRecord {
    uint32_t m_nPlayerKey;
    // Max x, min x, max y, min y.
    float m_afWorldBounds[4];
    const char* m_pszServerName;
    const char* m_pszPlayerName;
    const std::vector<ServerFileEntry>* m_pEntries;

    // Wire form, numbers big-endian, each float by itself: key, the four
    // bounds, each name as an 8-bit length and its bytes, the entry count
    // cut to 8 bits, then every entry (also beyond 255): its digest and its
    // name as an 8-bit length and the bytes.
    void Write(RakNet::BitStream& bs) const;
};

// The record as a client reads it.
struct ServerInfoMessage {
    struct Entry {
        std::array<uint8_t, kSha1Length> digest;
        std::string name;
    };

    uint32_t m_nPlayerKey = 0;
    float m_afWorldBounds[4] = {};
    std::string m_ServerName;
    std::string m_PlayerName;
    // As written: the number of entries modulo 256.
    uint8_t m_nFileCount = 0;
    // Every entry up to the end of the message.
    std::vector<Entry> m_Entries;

    // False when a field or an entry is cut short.
    bool Read(RakNet::BitStream& bs);
};
