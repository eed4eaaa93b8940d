/*
 * Wraps RakNet's CSHA1 for hashing in pieces: construct, Update as often as needed, then Finish
 * once. ComputeSHA1 runs that sequence for a single block.
 */
#include "shared/sha1.h"

#include <cstring>

#include "DR_SHA1.h"

CSha1Hasher::CSha1Hasher() : m_pState(std::make_unique<CSHA1>()) {}

// Defined here because unique_ptr needs the complete CSHA1 to delete it.
CSha1Hasher::~CSha1Hasher() = default;

void CSha1Hasher::Update(const uint8_t* data, uint32_t length)
{
    if (length > 0)
        m_pState->Update(data, length);
}

void CSha1Hasher::Finish(uint8_t digest[kSha1Length])
{
    m_pState->Final();
    m_pState->GetHash(digest);
}

void ComputeSHA1(uint8_t digest[kSha1Length], const uint8_t* data, uint32_t length)
{
    CSha1Hasher hasher;
    hasher.Update(data, length);
    hasher.Finish(digest);
}

bool CompareSHA1Less(const uint8_t* a, const uint8_t* b)
{
    return memcmp(a, b, kSha1Length) < 0;
}
