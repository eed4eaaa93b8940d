// World options, stored-only settings and their defaults.
#include <gtest/gtest.h>

#include "core/server.h"

namespace {

struct OptionBit {
    uint32_t mask;
    bool (CServer::*get)() const;
    void (CServer::*set)(bool);
};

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
    const uint32_t defaults = server.GetWorldBlock().m_nWorldOptions;
    EXPECT_EQ(defaults, 0x2620u);
    for (const OptionBit& bit : kOptionBits) {
        SCOPED_TRACE(testing::Message() << std::hex << bit.mask);
        const bool was = (defaults & bit.mask) != 0;
        EXPECT_EQ((server.*bit.get)(), was);
        (server.*bit.set)(!was);
        EXPECT_EQ((server.*bit.get)(), !was);
        EXPECT_EQ(server.GetWorldBlock().m_nWorldOptions, defaults ^ bit.mask);
        (server.*bit.set)(!was);  // again: no change
        EXPECT_EQ(server.GetWorldBlock().m_nWorldOptions, defaults ^ bit.mask);
        (server.*bit.set)(was);
        EXPECT_EQ(server.GetWorldBlock().m_nWorldOptions, defaults);
    }
}

TEST(WorldSettings, DefaultsAndStoredValues)
{
    CServer server(CServer::DefaultsOnly{});
    const float* bounds = server.GetWorldBounds();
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

    ClientSettingsBlock in{1, 2, 3.0f, 4.0f, 5, 6, 7};
    server.SetClientSettingsBlock(&in);
    ClientSettingsBlock out{};
    server.GetClientSettingsBlock(&out);
    EXPECT_EQ(memcmp(&in, &out, sizeof(in)), 0);
    server.SetClientSettingsBlock(nullptr);
    server.GetClientSettingsBlock(nullptr);
}

}  // namespace
