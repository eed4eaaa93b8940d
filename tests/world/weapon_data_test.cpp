/*
 * Pins down how weapon fields read, convert, get overridden and travel. CWeaponData works on one
 * shared map, g_WeaponData, which the tests also read directly: Set stores an encoded value under
 * a weapon and field, Get returns the override if there is one and the default otherwise, and the
 * resets remove entries. Expected defaults are written out by hand, so a changed table entry shows
 * up here. The last two tests check how BuildMapMessages cuts the map into messages.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "shared/msg_weapon_data.h"
#include "world/custom_weapons.h"
#include "world/weapon_data.h"

namespace {

// Every test starts and ends with no override set.
class WeaponDataTest : public testing::Test {
protected:
    // The map is global and outlives a test, so clearing on both sides keeps overrides from
    // leaking in from other suites or out to them.
    void SetUp() override { g_WeaponData.clear(); }
    void TearDown() override { g_WeaponData.clear(); }
};

// Widening a float to double is exact but keeps its rounding: F32(2.4f) is about 2.4000000954,
// which does not equal the double 2.4.
double F32(float f) { return static_cast<double>(f); }

TEST_F(WeaponDataTest, DefaultsOfTheTellingRows)
{
    // Fields are numbered from 1, so field f stands in column f - 1; field 22 of weapon 22 is the
    // 281 in the second row.
    const double rows[3][25] = {
        {0, F32(2.4f), 250, 100, 1000, 8, -1, F32(0.6f), -1, -1, F32(0.1f), F32(0.65f),
         F32(0.3f), 7, 0, 99, 6, 0, 99, 12, 99, -1, -1, 0x102000, 0},
        {1, 30, 119, 500, 50, 20, -1, -1, -1, -1, F32(0.45f), F32(-0.05f), F32(0.11f), 14, 11,
         15, 14, 11, 15, 12, 99, 281, -1, 0x280C0, 5},
        {3, F32(5.1f), 100, 100, 500, 25, F32(0.65f), F32(0.075f), 1000, 3, F32(1.3f), 0,
         F32(0.56f), 23, 12, 13, 12, 6, 7, 7, 25, 288, -1, 0x1E, 7},
    };
    const int32_t weapons[3] = {0, 22, 31};
    for (int r = 0; r < 3; ++r) {
        for (int32_t field = 1; field <= 25; ++field)
            EXPECT_EQ(CWeaponData::Get(weapons[r], field), rows[r][field - 1])
                << "weapon " << weapons[r] << " field " << field;
    }
}

TEST_F(WeaponDataTest, DefaultColumnsRepeatTheSlotAndModelTables)
{
    // Indexed by weapon. The sequence can't be computed: weapons 12 and 13 share 270, and weapons
    // 26 and 27 step back to 280 and 276.
    const int32_t models[34] = {-1,  259, 260, 261, 262, 263, 264, 265, 266, 267, 268, 269,
                                270, 270, 271, 272, 273, 274, 275, 277, 278, 279, 281, 282,
                                283, 284, 280, 276, 285, 286, 287, 288, 289, 290};
    // Left out are 2, 7, 8, 11, 12 and 13, whose defaults may have fractions. A whole default does
    // not imply whole-number encoding: field 21 is listed here yet encodes as a float.
    const int32_t wholeFields[] = {1,  3,  4,  5,  6,  9,  10, 14, 15, 16,
                                   17, 18, 19, 20, 21, 22, 23, 24, 25};
    for (int32_t weapon = 0; weapon < 34; ++weapon) {
        EXPECT_EQ(CWeaponData::GetDefault(weapon, 25), GetSlotForWeapon(weapon)) << weapon;
        EXPECT_EQ(CWeaponData::GetDefault(weapon, 22), models[weapon]) << weapon;
        double second = weapon == 13 ? 291 : weapon == 33 ? 294 : -1;
        EXPECT_EQ(CWeaponData::GetDefault(weapon, 23), second) << weapon;
        for (int32_t field : wholeFields) {
            double v = CWeaponData::GetDefault(weapon, field);
            EXPECT_EQ(v, std::trunc(v)) << weapon << " " << field;
        }
        for (int32_t field = 1; field <= 25; ++field) {
            double v = CWeaponData::GetDefault(weapon, field);
            // A default must survive the trip through float unchanged; one entered as the double
            // 2.4 would fail.
            EXPECT_EQ(v, F32(static_cast<float>(v))) << weapon << " " << field;
        }
    }
}

TEST_F(WeaponDataTest, OutsideTheTableEverythingIsZeroAndRefused)
{
    // A known value first, so that the zeros below come from the bounds and not from an empty
    // table.
    EXPECT_EQ(CWeaponData::Get(22, 22), 281.0);
    // Weapons run from 0 to 33 and fields from 1 to 25; the pairs step just past each end and then
    // far out. Resets still succeed there, as nothing is left to remove.
    const int32_t pairs[][2] = {{34, 1}, {0, 26}, {0, 0}, {-1, 1}, {255, 1}, {INT32_MIN, 25}};
    for (const auto& p : pairs) {
        EXPECT_EQ(CWeaponData::Get(p[0], p[1]), 0.0) << p[0] << " " << p[1];
        EXPECT_FALSE(CWeaponData::Set(p[0], p[1], 5.0)) << p[0] << " " << p[1];
        EXPECT_FALSE(CWeaponData::IsSet(p[0], p[1]));
        EXPECT_TRUE(CWeaponData::ResetField(p[0], p[1]));
        EXPECT_TRUE(CWeaponData::ResetWeapon(p[0]));
    }
    EXPECT_TRUE(g_WeaponData.empty());
}

TEST(WeaponDataEncoding, FollowsTheFieldWhateverTheWeapon)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Whole fields drop the fraction, then keep the low 32 bits: -1.0 becomes 0xFFFFFFFF and
    // decodes unsigned, as 4294967295. Float fields store the bits of the nearest float, and 1e300
    // overflows to infinity.
    struct Case {
        int32_t field;
        double value;
        uint32_t encoded;
        double decoded;
    } cases[] = {
        {3, 99.9, 99, 99.0},
        {3, -0.9, 0, 0.0},
        {1, -1.0, 0xFFFFFFFF, 4294967295.0},
        {24, 4294967301.0, 5, 5.0},  // low 32 bits of a 64-bit whole number
        {25, -4294967297.0, 0xFFFFFFFF, 4294967295.0},
        {14, 1e300, 0, 0.0},  // beyond 64 bits
        {14, -1e300, 0, 0.0},
        {22, nan, 0, 0.0},
        {23, inf, 0, 0.0},
        {2, 2.5, 0x40200000, 2.5},
        {7, -1.0, 0xBF800000, -1.0},
        {21, 99.0, 0x42C60000, 99.0},
        {2, 2.4, 0x4019999A, F32(2.4f)},
        {0, 1.0, 0x3F800000, 1.0},  // numbers outside 1..25 count as float fields
        {26, 1.0, 0x3F800000, 1.0},
        {-5, 1.0, 0x3F800000, 1.0},
        {2, 1e300, 0x7F800000, inf},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CWeaponData::Encode(c.field, c.value), c.encoded) << c.field << " " << c.value;
        // Decoding starts from the expected bits, not from Encode's result, so each direction
        // fails on its own.
        EXPECT_EQ(CWeaponData::Decode(c.field, c.encoded), c.decoded) << c.field << " " << c.value;
    }
}

TEST_F(WeaponDataTest, OverridesStayUntilReset)
{
    EXPECT_TRUE(CWeaponData::Set(0, 3, 99.9));
    EXPECT_TRUE(CWeaponData::Set(1, 2, 2.5));
    EXPECT_TRUE(CWeaponData::Set(1, 5, -1.0));
    EXPECT_TRUE(CWeaponData::Set(33, 25, 3.0));
    EXPECT_TRUE(CWeaponData::Set(33, 25, 4.0));
    EXPECT_EQ(CWeaponData::Get(0, 3), 99.0);
    EXPECT_EQ(CWeaponData::Get(1, 2), 2.5);
    EXPECT_EQ(CWeaponData::Get(1, 5), 4294967295.0);
    EXPECT_EQ(CWeaponData::Get(33, 25), 4.0);
    // Five calls to Set leave four entries, because the second one for weapon 33, field 25
    // replaces the first.
    EXPECT_EQ(g_WeaponData.size(), 4u);
    EXPECT_EQ(g_WeaponData.at({1, 2}), 0x40200000u);

    EXPECT_TRUE(CWeaponData::ResetField(1, 2));
    EXPECT_FALSE(CWeaponData::IsSet(1, 2));
    EXPECT_EQ(CWeaponData::Get(1, 2), CWeaponData::GetDefault(1, 2));
    // Resetting a field that has no override still reports success.
    EXPECT_TRUE(CWeaponData::ResetField(1, 2));
    EXPECT_TRUE(CWeaponData::IsSet(1, 5));

    EXPECT_TRUE(CWeaponData::ResetWeapon(1));
    EXPECT_FALSE(CWeaponData::IsSet(1, 5));
    EXPECT_TRUE(CWeaponData::IsSet(0, 3));
    EXPECT_TRUE(CWeaponData::IsSet(33, 25));

    CWeaponData::ResetAll();
    EXPECT_TRUE(g_WeaponData.empty());
    EXPECT_EQ(CWeaponData::Get(0, 3), 250.0);
}

TEST_F(WeaponDataTest, TheMapGoesOutInOrderedMessagesOfTwenty)
{
    std::vector<MsgWeaponData> messages;
    CWeaponData::BuildMapMessages(g_WeaponData, &messages);
    EXPECT_TRUE(messages.empty());

    // 45 overrides, set in reverse so that only the map's order can sort them.
    for (int32_t weapon = 33; weapon >= 31; --weapon) {
        for (int32_t field = 15; field >= 1; --field)
            ASSERT_TRUE(CWeaponData::Set(weapon, field, field));
    }
    CWeaponData::BuildMapMessages(g_WeaponData, &messages);
    // 45 entries split into 20, 20 and 5.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].nCount, 20);
    EXPECT_EQ(messages[1].nCount, 20);
    EXPECT_EQ(messages[2].nCount, 5);
    int k = 0;
    for (const MsgWeaponData& msg : messages) {
        for (uint32_t i = 0; i < msg.nCount; ++i, ++k) {
            // k counts entries across messages: the second message starts at k = 20, which gives
            // weapon 31 + 1 = 32 and field 1 + 5 = 6.
            int32_t weapon = 31 + k / 15, field = 1 + k % 15;
            EXPECT_EQ(msg.aEntries[i].nWeapon, weapon);
            EXPECT_EQ(msg.aEntries[i].nField, field);
            EXPECT_EQ(msg.aEntries[i].nValue, CWeaponData::Encode(field, field));
        }
    }
}

TEST_F(WeaponDataTest, TwentyOverridesFillOneMessage)
{
    for (int32_t field = 1; field <= 20; ++field)
        ASSERT_TRUE(CWeaponData::Set(5, field, 1.0));
    std::vector<MsgWeaponData> messages;
    CWeaponData::BuildMapMessages(g_WeaponData, &messages);
    // An exact multiple of twenty must not add an empty message at the end.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].nCount, 20);
}

}  // namespace
