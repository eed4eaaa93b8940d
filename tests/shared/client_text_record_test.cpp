/*
 * Checks the wire form of a client text record: a four-byte value, a four-byte length, then the
 * text without its terminator, with both numbers high byte first. Records are written to a stream
 * and compared as bytes, or read back through a buffer the caller supplies.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "BitStream.h"
#include "shared/client_text_record.h"

namespace {

std::string Bytes(const RakNet::BitStream& bs)
{
    return std::string(reinterpret_cast<const char*>(bs.GetData()), bs.GetNumberOfBytesUsed());
}

TEST(ClientTextRecord, WritesValueLengthAndTextWithoutTerminator)
{
    RakNet::BitStream bs;
    ClientTextRecord{0xB0B0B0FF, "*> Hi <*", 8}.Write(bs);
    // The explicit length 16 is needed because the literal holds zero bytes, at which a plain
    // string would end.
    EXPECT_EQ(Bytes(bs), std::string("\xB0\xB0\xB0\xFF\x00\x00\x00\x08*> Hi <*", 16));

    RakNet::BitStream empty;
    ClientTextRecord{3, "", 0}.Write(empty);
    EXPECT_EQ(Bytes(empty), std::string("\x00\x00\x00\x03\x00\x00\x00\x00", 8));
}

// A text longer than the buffer is cut but read whole, so what follows it
// stays in step; a length beyond the stream is refused and reads nothing.
TEST(ClientTextRecord, ReaderCutsLongTextsAndRefusesShortStreams)
{
    RakNet::BitStream bs;
    ClientTextRecord{7, "abcdefgh", 8}.Write(bs);
    bs.Write(uint8_t{0x5A});
    // Room for four characters and the terminator, so "abcdefgh" comes back as "abcd" with length
    // 4.
    char buffer[5];
    ClientTextRecord record{};
    ASSERT_TRUE(record.Read(bs, buffer, sizeof(buffer)));
    EXPECT_EQ(record.m_nValue, 7u);
    EXPECT_EQ(record.m_nLength, 4u);
    EXPECT_STREQ(record.m_pText, "abcd");
    uint8_t after = 0;
    ASSERT_TRUE(bs.Read(after));
    EXPECT_EQ(after, 0x5A);

    // The length claims 9 bytes but only 2 follow.
    const unsigned char truncated[] = {0, 0, 0, 1, 0, 0, 0, 9, 'a', 'b'};
    RakNet::BitStream shortStream(const_cast<unsigned char*>(truncated), sizeof(truncated), false);
    // The 42 shows that a refused read leaves the record's value as it was.
    ClientTextRecord untouched{42, nullptr, 0};
    EXPECT_FALSE(untouched.Read(shortStream, buffer, sizeof(buffer)));
    EXPECT_EQ(untouched.m_nValue, 42u);
    EXPECT_EQ(shortStream.GetReadOffset(), 0u);
    EXPECT_FALSE(untouched.Read(shortStream, buffer, 0));
}

}  // namespace
