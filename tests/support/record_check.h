// Checks of wire records: the bytes a record writes, and that it reads
// back what it wrote and refuses a shortened copy without moving.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "BitStream.h"
#include "support/hex.h"

template <typename Record>
std::string Hex(const Record& record)
{
    RakNet::BitStream bs;
    record.Write(bs);
    return HexBytes(bs.GetData(), bs.GetNumberOfBytesUsed());
}

// A record that fills its struct without gaps: written, read back from the
// same bytes and compared as raw memory; then one byte less is refused and
// changes nothing.
template <typename Block>
void ExpectRoundTrip(const Block& block)
{
    RakNet::BitStream bs;
    block.Write(bs);
    Block back;
    memset(static_cast<void*>(&back), 0xAB, sizeof(back));
    ASSERT_TRUE(back.Read(bs));
    EXPECT_EQ(memcmp(static_cast<const void*>(&back), static_cast<const void*>(&block),
                     sizeof(Block)),
              0);
    EXPECT_EQ(bs.GetNumberOfUnreadBits(), 0u);

    RakNet::BitStream shortStream(bs.GetData(), sizeof(Block) - 1, false);
    Block untouched;
    memset(static_cast<void*>(&untouched), 0xCD, sizeof(untouched));
    EXPECT_FALSE(untouched.Read(shortStream));
    EXPECT_EQ(shortStream.GetReadOffset(), 0u);
    for (size_t i = 0; i < sizeof(Block); ++i)
        ASSERT_EQ(reinterpret_cast<const uint8_t*>(&untouched)[i], 0xCD);
}

// A message of fields: its bytes are the golden ones, it reads back to a
// record that writes the same bytes, and a copy one byte short is refused
// without moving the read position.
template <typename Message>
void ExpectWire(const Message& message, const std::string& golden)
{
    EXPECT_EQ(Hex(message), golden);
    RakNet::BitStream bs;
    message.Write(bs);
    Message back{};
    ASSERT_TRUE(back.Read(bs)) << golden;
    EXPECT_EQ(Hex(back), golden);
    RakNet::BitStream shortStream(bs.GetData(), bs.GetNumberOfBytesUsed() - 1, false);
    Message refused{};
    EXPECT_FALSE(refused.Read(shortStream)) << golden;
    EXPECT_EQ(shortStream.GetReadOffset(), 0u) << golden;
}
