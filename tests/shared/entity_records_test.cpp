// The records of pickups, checkpoints and spheres: golden bytes, read back,
// and a shortened copy refused. Their sends are checked end to end in
// tests/entities/.
#include <gtest/gtest.h>

#include "shared/msg_crossing_zone.h"
#include "shared/msg_pickup.h"
#include "support/record_check.h"

namespace {

TEST(EntityRecords, PickupStreamIn)
{
    MsgPickupStreamIn msg{0x00000807, 0x0123, 50, CVector(1.0f, 2.0f, 3.0f), 200};
    ExpectWire(msg, "00000807" "0123" "00000032" "40400000" "40000000" "3f800000" "c8");
}

TEST(EntityRecords, IdValuesOfEveryIdWidth)
{
    ExpectWire(MsgPickupAlpha{0x01020304, {9}}, "01020304" "09");
    ExpectWire(MsgZoneRadius{0x0102, {1.0f}}, "0102" "3f800000");
    ExpectWire(MsgSphereColour{7, {1, 2, 3}}, "0007" "010203");
}

// The checkpoint's record carries the alpha, the sphere's does not; each
// reads the layout of its kind.
TEST(EntityRecords, ZoneStreamInByKind)
{
    const char* centre = "40400000" "40000000" "3f800000";
    struct Case {
        bool hasAlpha;
        std::string golden;
    };
    for (const Case& c : {Case{true, std::string("0005") + centre + "0a0b0c0d" + "40a00000"},
                          Case{false, std::string("0005") + centre + "0a0b0c" + "40a00000"}}) {
        SCOPED_TRACE(c.golden);
        MsgZoneStreamIn msg{c.hasAlpha, 5, CVector(1.0f, 2.0f, 3.0f), {10, 11, 12, 13}, 5.0f};
        EXPECT_EQ(Hex(msg), c.golden);
        RakNet::BitStream bs;
        msg.Write(bs);
        MsgZoneStreamIn back{c.hasAlpha, 0, {}, {}, 0.0f};
        ASSERT_TRUE(back.Read(bs));
        EXPECT_EQ(Hex(back), c.golden);
        EXPECT_EQ(back.m_Colour.m_nAlpha, c.hasAlpha ? 13 : 0);

        RakNet::BitStream shortStream(bs.GetData(), bs.GetNumberOfBytesUsed() - 1, false);
        MsgZoneStreamIn refused{c.hasAlpha, 0, {}, {}, 0.0f};
        EXPECT_FALSE(refused.Read(shortStream));
        EXPECT_EQ(shortStream.GetReadOffset(), 0u);
    }
}

}  // namespace
