// MSG_FILE_REQUEST (184, client to server): the content files a joining
// client lacks, by digest.
#pragma once

#include <cstdint>

#include "shared/sha1.h"

namespace RakNet {
class BitStream;
}

struct FileRequestRecord {
    // Number of digests; 0: the client needs nothing.
    uint8_t m_nCount;
    // Chosen by the client to mark the pushed set; handed to RakNet as it is.
    uint16_t m_nSetId;
    // m_nCount digests of kSha1Length bytes, one after another.
    const uint8_t* m_pDigests;

    // Wire form: count (u8), set id (u16, big-endian), the digests.
    void Write(RakNet::BitStream& bs) const;
    // Reads a whole request at a byte boundary of the stream, m_pDigests
    // pointing into the stream's bytes. False, with the record unchanged and
    // nothing read, when the stream holds less than the count announces.
    bool Read(RakNet::BitStream& bs);
    const uint8_t* GetDigest(uint32_t index) const { return m_pDigests + index * kSha1Length; }
};
