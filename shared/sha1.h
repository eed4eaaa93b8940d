// SHA-1 digests (FIPS 180-1) of content files, computed by RakNet's SHA-1.
#pragma once

#include <cstdint>
#include <memory>

class CSHA1;

constexpr uint32_t kSha1Length = 20;

// Hashes bytes fed in any number of pieces.
class CSha1Hasher {
public:
    CSha1Hasher();
    ~CSha1Hasher();
    CSha1Hasher(const CSha1Hasher&) = delete;
    CSha1Hasher& operator=(const CSha1Hasher&) = delete;

    void Update(const uint8_t* data, uint32_t length);
    // Writes the digest of everything fed so far; the hasher is then spent.
    void Finish(uint8_t digest[kSha1Length]);

private:
    std::unique_ptr<CSHA1> m_pState;
};

void ComputeSHA1(uint8_t digest[kSha1Length], const uint8_t* data, uint32_t length);

// Orders digests by their bytes, compared as unsigned from the first.
bool CompareSHA1Less(const uint8_t* a, const uint8_t* b);
