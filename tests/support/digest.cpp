/*
 * Hashes a string with SHA-1 and writes the digest as two hex digits per byte; the hex form is
 * made from the byte form.
 */
#include "support/digest.h"

#include <cstdio>

#include "shared/sha1.h"

std::string HexDigest(const uint8_t* digest)
{
    std::string s;
    // Room for two digits and the terminator snprintf adds: 0x0A gives "0a".
    char byte[3];
    for (uint32_t i = 0; i < kSha1Length; ++i) {
        snprintf(byte, sizeof(byte), "%02x", digest[i]);
        s += byte;
    }
    return s;
}

std::vector<uint8_t> Sha1Bytes(const std::string& content)
{
    std::vector<uint8_t> digest(kSha1Length);
    ComputeSHA1(digest.data(), reinterpret_cast<const uint8_t*>(content.data()),
                static_cast<uint32_t>(content.size()));
    return digest;
}

std::string Sha1Hex(const std::string& content) { return HexDigest(Sha1Bytes(content).data()); }
