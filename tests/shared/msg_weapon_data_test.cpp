/*
 * Checks the weapon data message: a count byte, then six bytes for each entry, namely weapon,
 * field and a four-byte value with its high byte first. Messages are built with Add, turned into
 * bytes by Payload, and read back or refused.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "BitStream.h"
#include "shared/msg_weapon_data.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Payload(const MsgWeaponData& msg)
{
    RakNet::BitStream bs;
    msg.Write(bs);
    const uint8_t* data = bs.GetData();
    return Bytes(data, data + bs.GetNumberOfBytesUsed());
}

MsgWeaponData One(uint8_t weapon, uint8_t field, uint32_t value)
{
    MsgWeaponData msg;
    msg.Add(weapon, field, value);
    return msg;
}

TEST(MsgWeaponData, GoldenBytesOfTheSingleForms)
{
    // Set field 2 of weapon 1 to 2.5; reset field 2; reset weapon 1; reset all.
    EXPECT_EQ(Payload(One(1, 2, 0x40200000)), (Bytes{1, 0x01, 0x02, 0x40, 0x20, 0x00, 0x00}));
    // The flag is added to the field number: 2 + 0x80 = 0x82.
    EXPECT_EQ(Payload(One(1, 2 + kWeaponDataResetFlag, kWeaponDataResetValue)),
              (Bytes{1, 0x01, 0x82, 0xFF, 0xFF, 0xFF, 0xFF}));
    // Field 0 stands for the whole weapon, so real fields start at 1.
    EXPECT_EQ(Payload(One(1, kWeaponDataEveryField, kWeaponDataResetValue)),
              (Bytes{1, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Payload(One(kWeaponDataEveryWeapon, kWeaponDataEveryField, kWeaponDataResetValue)),
              (Bytes{1, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(MsgWeaponData, HoldsTwentyEntriesAndReadsBack)
{
    MsgWeaponData msg;
    // The factor gives every entry its own value without carries between bytes: 19 times 01 02 03
    // 04 is 13 26 39 4C.
    for (uint32_t i = 0; i < MsgWeaponData::kMaxEntries; ++i)
        ASSERT_TRUE(msg.Add(static_cast<uint8_t>(i), static_cast<uint8_t>(i + 1), 0x01020304u * i));
    EXPECT_FALSE(msg.Add(0, 1, 1));
    Bytes bytes = Payload(msg);
    ASSERT_EQ(bytes.size(), 1u + 6 * 20);
    EXPECT_EQ(bytes[0], 20);
    // The last entry starts at 1 + 6 * 19 = 115.
    EXPECT_EQ(Bytes(bytes.begin() + 115, bytes.end()), (Bytes{19, 20, 0x13, 0x26, 0x39, 0x4C}));

    RakNet::BitStream in(bytes.data(), static_cast<unsigned int>(bytes.size()), false);
    MsgWeaponData read;
    ASSERT_TRUE(read.Read(in));
    EXPECT_EQ(Payload(read), bytes);
}

TEST(MsgWeaponData, ReadRefusesBadCountsAndShortPayloads)
{
    // In turn: no count, a count of zero, a count above 20, and one or two entries whose last byte
    // is missing.
    const Bytes bad[] = {
        {},
        {0},
        {21, 0, 1, 0, 0, 0, 1},
        {1, 0, 1, 0, 0, 0},
        {2, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0},
    };
    for (const Bytes& bytes : bad) {
        RakNet::BitStream in(const_cast<uint8_t*>(bytes.data()),
                             static_cast<unsigned int>(bytes.size()), false);
        // Filled beforehand to show that a refused read changes nothing, even when the first of
        // two entries was complete.
        MsgWeaponData read = One(7, 7, 7);
        EXPECT_FALSE(read.Read(in)) << bytes.size();
        EXPECT_EQ(in.GetReadOffset(), 0u);
        EXPECT_EQ(read.nCount, 1);
        EXPECT_EQ(read.aEntries[0].nWeapon, 7);
    }
}

}  // namespace
