// World options, stored-only settings and their defaults.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/server.h"

namespace {

// Ties one mask to its getter and setter as member pointers, so a single loop can run the same
// checks on each pair through (server.*bit.get)().
struct OptionBit {
    uint32_t mask;
    bool (CServer::*get)() const;
    void (CServer::*set)(bool);
};

// The loop below checks only what is listed here, so a new option needs its own row, with the mask
// its two accessors really use.
const OptionBit kOptionBits[] = {
    {0x0001, &CServer::GetWorldOptionBit0, &CServer::SetWorldOptionBit0},
    {0x0002, &CServer::GetWorldOptionBit1, &CServer::SetWorldOptionBit1},
    {0x0004, &CServer::GetWorldOptionBit2, &CServer::SetWorldOptionBit2},
    {0x0008, &CServer::GetWorldOptionBit3, &CServer::SetWorldOptionBit3},
    {0x0010, &CServer::GetWorldOptionBit4, &CServer::SetWorldOptionBit4},
    {0x0020, &CServer::GetWorldOptionBit5, &CServer::SetWorldOptionBit5},
    {0x0040, &CServer::GetWorldOptionBit6, &CServer::SetWorldOptionBit6},
    {0x0080, &CServer::GetWorldOptionBit7, &CServer::SetWorldOptionBit7},
    {0x0100, &CServer::GetWorldOptionBit8, &CServer::SetWorldOptionBit8},
    {0x0200, &CServer::GetWorldOptionBit9, &CServer::SetWorldOptionBit9},
    {0x0400, &CServer::GetWorldOptionBit10, &CServer::SetWorldOptionBit10},
    {0x0800, &CServer::GetWorldOptionBit11, &CServer::SetWorldOptionBit11},
    {0x1000, &CServer::GetWorldOptionBit12, &CServer::SetWorldOptionBit12},
    {0x2000, &CServer::GetWorldOptionBit13, &CServer::SetWorldOptionBit13},
    {0x4000, &CServer::GetWorldOptionBit14, &CServer::SetWorldOptionBit14},
    {0x8000, &CServer::GetWorldOptionBit15, &CServer::SetWorldOptionBit15},
};

// Each pair reads and flips its own bit and no other.
TEST(WorldSettings, EachOptionPairOwnsItsBit)
{
    CServer server(CServer::DefaultsOnly{});
    // A copy, not a reference: it keeps the starting word while the setters change the server's
    // own.
    const uint32_t defaults = server.GetWorldBlock().m_nWorldOptions;
    // 0x2620 has bits 5, 9, 10 and 13 set, so the loop flips some bits from on to off and others
    // from off to on.
    EXPECT_EQ(defaults, 0x2620u);
    for (const OptionBit& bit : kOptionBits) {
        // The rows share the same assertions, so a failure needs the mask to tell which pair
        // broke.
        SCOPED_TRACE(testing::Message() << std::hex << bit.mask);
        const bool was = (defaults & bit.mask) != 0;
        EXPECT_EQ((server.*bit.get)(), was);
        (server.*bit.set)(!was);
        EXPECT_EQ((server.*bit.get)(), !was);
        // Comparing the whole word also catches a setter that touches a neighbour: mask 0x0020
        // must give 0x2600, mask 0x0001 must give 0x2621.
        EXPECT_EQ(server.GetWorldBlock().m_nWorldOptions, defaults ^ bit.mask);
        (server.*bit.set)(!was);  // again: no change
        // A setter that toggled instead of assigning would be back at the defaults here.
        EXPECT_EQ(server.GetWorldBlock().m_nWorldOptions, defaults ^ bit.mask);
        (server.*bit.set)(was);
        // One server serves all rows, so each must put its bit back before the next compares
        // against the defaults.
        EXPECT_EQ(server.GetWorldBlock().m_nWorldOptions, defaults);
    }
}

TEST(WorldSettings, DefaultsAndStoredValues)
{
    CServer server(CServer::DefaultsOnly{});
    // The pointer is fetched once and read again after SetWorldBounds, so it must keep pointing at
    // the live values.
    const float* bounds = server.GetWorldBounds();
    // Order is upper x, lower x, upper y, lower y, and SetWorldBounds takes its arguments in the
    // same order.
    EXPECT_EQ(bounds[0], 1550.0f);
    EXPECT_EQ(bounds[1], -2350.0f);
    EXPECT_EQ(bounds[2], 1950.0f);
    EXPECT_EQ(bounds[3], -1950.0f);
    EXPECT_EQ(server.GetVehicleRespawnHeight(), 200.0f);
    EXPECT_EQ(server.GetDeathMessages(), 1);
    EXPECT_EQ(server.GetJoinMessages(), 1);
    EXPECT_EQ(server.GetNewPlayerOptionBit8(), 0);
    EXPECT_EQ(server.GetUseClasses(), 1);

    server.SetWorldBounds(10.0f, -20.0f, 30.0f, -40.0f);
    EXPECT_EQ(bounds[0], 10.0f);
    EXPECT_EQ(bounds[1], -20.0f);
    EXPECT_EQ(bounds[2], 30.0f);
    EXPECT_EQ(bounds[3], -40.0f);

    // Seven different values, so two swapped fields would show in the comparison.
    ClientSettingsBlock in{1, 2, 3.0f, 4.0f, 5, 6, 7};
    server.SetClientSettingsBlock(&in);
    ClientSettingsBlock out{};
    server.GetClientSettingsBlock(&out);
    EXPECT_EQ(memcmp(&in, &out, sizeof(in)), 0);
    // Null is accepted both ways; the test only needs the calls to return.
    server.SetClientSettingsBlock(nullptr);
    server.GetClientSettingsBlock(nullptr);
}

TEST(WorldSettings, ClampToWorldHoldsEachCoordinate)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A finite value out of range moves to the nearest limit, but NaN and infinity become 0: x of
    // 5000 gives 1550, while infinite x gives 0. The z range is -100 to 20000, and a value exactly
    // on a limit stays.
    struct Row {
        CVector in, out;
    } rows[] = {
        {{5000.0f, -5000.0f, nan}, {1550.0f, -1950.0f, 0.0f}},
        {{-5000.0f, 5000.0f, 30000.0f}, {-2350.0f, 1950.0f, 20000.0f}},
        {{inf, -inf, -500.0f}, {0.0f, 0.0f, -100.0f}},
        {{1550.0f, -1950.0f, -100.0f}, {1550.0f, -1950.0f, -100.0f}},
        {{12.5f, -7.25f, 3.0f}, {12.5f, -7.25f, 3.0f}},
    };
    for (Row& row : rows) {
        // Works in place, which is why the loop takes each row by non-const reference.
        CServer::ClampToWorld(&row.in);
        // Exact comparison is enough, since a result is a limit, zero or the untouched input; a
        // NaN left in place would fail, as it equals nothing.
        EXPECT_EQ(row.in.x, row.out.x);
        EXPECT_EQ(row.in.y, row.out.y);
        EXPECT_EQ(row.in.z, row.out.z);
    }
    CServer::ClampToWorld(nullptr);
    EXPECT_FALSE(IsFiniteFloat(nan));
    EXPECT_FALSE(IsFiniteFloat(-inf));
    EXPECT_TRUE(IsFiniteFloat(-0.0f));
}

TEST(WorldSettings, ClassSelectionPositionsAreClamped)
{
    CServer server(CServer::DefaultsOnly{});
    EXPECT_EQ(server.GetSpawnPlayerPosition().x, 475.755f);
    EXPECT_EQ(server.GetSpawnCameraPosition().y, -1720.071f);
    EXPECT_EQ(server.GetSpawnCameraLookAt().z, 63.102f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each setter gets its bad coordinate on a different axis, so all three must pass through the
    // clamp for the checks below to hold.
    server.SetSpawnPlayerPosition(9000.0f, 1.0f, nan);
    server.SetSpawnCameraPosition(1.0f, -9000.0f, 2.0f);
    server.SetSpawnCameraLookAt(3.0f, 4.0f, 90000.0f);
    EXPECT_EQ(server.GetSpawnPlayerPosition().x, 1550.0f);
    EXPECT_EQ(server.GetSpawnPlayerPosition().z, 0.0f);
    EXPECT_EQ(server.GetSpawnCameraPosition().y, -1950.0f);
    EXPECT_EQ(server.GetSpawnCameraLookAt().z, 20000.0f);
}

TEST(WorldSettings, SpawnClassesFillUpToFifty)
{
    CServer server(CServer::DefaultsOnly{});
    EXPECT_EQ(server.GetSpawnClassCount(), 0u);
    // An empty table gives null even for index 0.
    EXPECT_EQ(server.GetSpawnClass(0), nullptr);
    for (int32_t i = 0; i < 50; ++i) {
        SpawnClass c{};
        // Team and z carry the index, so the entry read back later proves which slot it came from.
        c.m_nTeam = static_cast<uint8_t>(i);
        c.m_nSkin = 7;
        c.m_nColour = 0xFFAA5500;
        c.m_vecPosition = CVector(1.0f, 2.0f, static_cast<float>(i));
        c.m_anWeapon[2] = 17;
        c.m_anAmmo[2] = 100;
        // The return value is the new entry's index, counted from 0 in order of adding.
        ASSERT_EQ(server.AddSpawnClass(&c), i);
    }
    SpawnClass extra{};
    EXPECT_EQ(server.AddSpawnClass(&extra), -1);
    EXPECT_EQ(server.AddSpawnClass(nullptr), -1);
    // Neither refused call may change the count.
    EXPECT_EQ(server.GetSpawnClassCount(), 50u);

    const SpawnClass* last = server.GetSpawnClass(49);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->m_nTeam, 49);
    EXPECT_EQ(last->m_vecPosition.z, 49.0f);
    EXPECT_EQ(last->m_anWeapon[2], 17);
    EXPECT_EQ(last->m_anAmmo[2], 100);
    EXPECT_EQ(server.GetSpawnClass(50), nullptr);
    // The -1 of a refused AddSpawnClass can be passed straight to the lookup and yields null.
    EXPECT_EQ(server.GetSpawnClass(-1), nullptr);
}

}  // namespace
