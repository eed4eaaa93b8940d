// The slots of the weapon data, the spawn classes and the spawn screen, as
// the probe plugin calls them; the table slots of key binds, markers,
// screen elements and radio streams are tested with their tables.
#include <gtest/gtest.h>

#include <cmath>

#include "core/globals.h"
#include "core/server.h"
#include "shared/message_ids.h"
#include "support/probe_log.h"
#include "support/world_clients.h"
#include "world/weapon_data.h"

namespace {

// Each test gets a fresh core object and one client. The weapon data is global and would carry
// over from test to test, so it is emptied on both sides of each one.
class WorldTableSlots : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(clients.Ready());
        g_WeaponData.clear();
        g_pServer = &server;
    }
    void TearDown() override
    {
        // TearDown runs before the members are destroyed, so the global pointer never outlives the
        // server it points to.
        g_pServer = nullptr;
        g_WeaponData.clear();
    }

    // Declared first: the core must outlive the clients' network manager.
    CServer server{CServer::DefaultsOnly{}};
    WorldClients clients{1};
    ProbeLog plugin;
    // Bound from plugin, so it has to be declared after it: members are initialised in order of
    // declaration.
    PluginFunctionTable& fn = plugin.Functions();
};

TEST_F(WorldTableSlots, WeaponData)
{
    // The fraction is dropped before sending and storing: 99.9 becomes 99, which is 00000063 on
    // the wire and 99.0 when read back.
    EXPECT_EQ(fn.SetWeaponDataValue(0, 3, 99.9), 1u);
    EXPECT_EQ(clients.Next(0, MSG_WEAPON_DATA), "de" "01" "00" "03" "00000063");
    EXPECT_EQ(fn.GetWeaponDataValue(0, 3), 99.0);
    EXPECT_EQ(fn.IsWeaponDataValueModified(0, 3), 1u);
    EXPECT_EQ(fn.IsWeaponDataValueModified(0, 4), 0u);
    EXPECT_EQ(fn.GetWeaponDataValue(0, 4), 100.0);  // the default

    // In each pair one part is out of range. Set, get and the modified query answer 0, while reset
    // still answers 1; the silence check after the loop proves that none of these calls sent
    // anything.
    for (auto [weapon, field] : {std::pair{34, 1}, {0, 0}, {-1, 1}, {0, 26}}) {
        SCOPED_TRACE(testing::Message() << weapon << " " << field);
        EXPECT_EQ(fn.SetWeaponDataValue(weapon, field, 1.0), 0u);
        EXPECT_EQ(fn.GetWeaponDataValue(weapon, field), 0.0);
        EXPECT_EQ(fn.IsWeaponDataValueModified(weapon, field), 0u);
        EXPECT_EQ(fn.ResetWeaponDataValue(weapon, field), 1u);
    }
    EXPECT_TRUE(clients.Silent(0, MSG_WEAPON_DATA));

    EXPECT_EQ(fn.ResetWeaponDataValue(0, 3), 1u);
    // Field 3 with the reset flag 0x80 gives 83, and the value is all ones.
    EXPECT_EQ(clients.Next(0, MSG_WEAPON_DATA), "de" "01" "00" "83" "ffffffff");
    EXPECT_EQ(fn.SetWeaponDataValue(2, 1, 1.0), 1u);
    // Takes the set message off the queue, so that the next one read is the reset.
    EXPECT_FALSE(clients.Next(0, MSG_WEAPON_DATA).empty());
    EXPECT_EQ(fn.ResetWeaponData(2), 1u);
    EXPECT_EQ(clients.Next(0, MSG_WEAPON_DATA), "de" "01" "02" "00" "ffffffff");
    // Repeating the reset answers 1 but sends nothing, since the next message read is already the
    // one for all weapons. That one goes out although no value is still modified.
    EXPECT_EQ(fn.ResetWeaponData(2), 1u);
    EXPECT_EQ(fn.ResetAllWeaponData(), 1u);
    EXPECT_EQ(clients.Next(0, MSG_WEAPON_DATA), "de" "01" "ff" "00" "ffffffff");
}

TEST_F(WorldTableSlots, SpawnClasses)
{
    EXPECT_EQ(fn.GetUseClasses(), 1u);
    EXPECT_EQ(fn.SetUseClasses(0), 1u);
    EXPECT_EQ(fn.GetUseClasses(), 0u);
    // Any nonzero argument counts as on and reads back as 1.
    EXPECT_EQ(fn.SetUseClasses(-5), 1u);
    EXPECT_EQ(fn.GetUseClasses(), 1u);

    // The answer is the index of the new class. The last six arguments are three pairs of weapon
    // and ammo, so 31 and 500 land in slot 1.
    EXPECT_EQ(fn.AddPlayerClass(3, 0xAABBCCDD, 7, 1, 2, 3, 90, 22, 100, 31, 500, 0, 0), 0);
    const SpawnClass* first = server.GetSpawnClass(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_nTeam, 3);
    EXPECT_EQ(first->m_nColour, 0xAABBCCDDu);
    EXPECT_EQ(first->m_nSkin, 7);
    EXPECT_EQ(first->m_vecPosition.y, 2.0f);
    EXPECT_EQ(first->m_fAngle, 90.0f);
    EXPECT_EQ(first->m_anWeapon[1], 31);
    EXPECT_EQ(first->m_anAmmo[1], 500);
    // Indexes 1 to 49 fill the table of 50; the call after them answers -1.
    for (int32_t index = 1; index < 50; ++index)
        ASSERT_EQ(fn.AddPlayerClass(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), index);
    EXPECT_EQ(fn.AddPlayerClass(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(fn.GetPlayerClass(0), 0);  // no player yet
}

// Held to the fixed world limits, whatever the world bounds.
TEST_F(WorldTableSlots, SpawnScreenPositionsAreClamped)
{
    EXPECT_EQ(fn.SetSpawnPlayerPosition(5000, -5000, 30000), 1u);
    // NAN compares false with both limits, so it needs a case of its own: the coordinate becomes
    // 0.
    EXPECT_EQ(fn.SetSpawnCameraPosition(NAN, 10, -200), 1u);
    EXPECT_EQ(fn.SetSpawnCameraLookAt(1, 2, 3), 1u);
    const CVector& player = server.GetSpawnPlayerPosition();
    EXPECT_EQ(player.x, 1550.0f);
    EXPECT_EQ(player.y, -1950.0f);
    EXPECT_EQ(player.z, 20000.0f);
    const CVector& camera = server.GetSpawnCameraPosition();
    EXPECT_EQ(camera.x, 0.0f);
    EXPECT_EQ(camera.y, 10.0f);
    EXPECT_EQ(camera.z, -100.0f);
    EXPECT_EQ(server.GetSpawnCameraLookAt().z, 3.0f);
}

// Inside an entry point the core object does not exist yet.
TEST(WorldTableSlotsBeforeTheCore, AnswerNothingDone)
{
    TestPluginHost host;
    PluginFunctionTable& fn = host.Functions();
    // Failure is -1 here because 0 is a valid class index; the other slots answer 0.
    EXPECT_EQ(fn.AddPlayerClass(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(fn.SetUseClasses(1), 0u);
    EXPECT_EQ(fn.GetUseClasses(), 0u);
    EXPECT_EQ(fn.SetSpawnPlayerPosition(0, 0, 0), 0u);
    EXPECT_EQ(fn.SetSpawnCameraPosition(0, 0, 0), 0u);
    EXPECT_EQ(fn.SetSpawnCameraLookAt(0, 0, 0), 0u);
}

}  // namespace
