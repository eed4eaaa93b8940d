/*
 * Hashes fixed inputs in one call through Sha1Hex and a million bytes in pieces through
 * CSha1Hasher, with Update repeated and Finish last, and expects both routes to give that input
 * the same hex text. The last test fixes the order in which CompareSHA1Less puts raw digests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "shared/sha1.h"
#include "support/digest.h"

namespace {

TEST(Sha1, MatchesKnownVectors)
{
    struct Case {
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqr"
         "lmnopqrsmnopqrstnopqrstu",
         "a49b2446a02c645bf419f995b67091253a04a259"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sha1Hex(c.input), c.digest) << "input of " << c.input.size() << " bytes";
}

TEST(Sha1, PiecesOfAnySizeGiveTheSameDigest)
{
    std::string million(1000000, 'a');
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(million.data());
    // SHA-1 works on 64-byte blocks, so 63, 64 and 65 end just short of, on and just past a block,
    // and 7 leaves a last piece of 1 byte (142857 * 7 = 999999).
    for (uint32_t piece : {1u, 7u, 63u, 64u, 65u, 65536u}) {
        CSha1Hasher hasher;
        for (uint32_t done = 0; done < million.size(); done += piece)
            hasher.Update(bytes + done, std::min<uint32_t>(piece, million.size() - done));
        uint8_t digest[kSha1Length];
        hasher.Finish(digest);
        EXPECT_EQ(HexDigest(digest), "34aa973cd4c4daa4f61eeb2bdbad27316534016f") << "pieces of " << piece;
    }
}

TEST(Sha1, DigestsCompareAsUnsignedBytesFromTheFirst)
{
    // The second bytes are ordered the other way round, so the first has to decide; read as
    // signed, 0x80 would be -128 and come before 0x7F.
    uint8_t low[kSha1Length] = {0x7F, 0xFF};
    uint8_t high[kSha1Length] = {0x80, 0x00};
    EXPECT_TRUE(CompareSHA1Less(low, high));
    EXPECT_FALSE(CompareSHA1Less(high, low));
    EXPECT_FALSE(CompareSHA1Less(low, low));
}

}  // namespace
