// The key binds as clients receive them and as plugins see them: real
// clients over loopback, the probe plugin calling the table's slots and
// receiving the bind events.
#include <gtest/gtest.h>

#include <string>

#include "core/globals.h"
#include "core/server.h"
#include "shared/message_ids.h"
#include "support/probe_log.h"
#include "support/world_clients.h"
#include "world/key_binds.h"

namespace {

constexpr int32_t kKeyBindDownSlot = 35;
constexpr int32_t kKeyBindUpSlot = 36;

class KeyBinds : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(clients.Ready()); }

    // Every client receives the same message next.
    void ExpectAll(const std::string& hex)
    {
        for (int i = 0; i < clients.Count(); ++i)
            EXPECT_EQ(clients.Next(i, MSG_KEY_BINDS), hex) << "client " << i;
    }

    WorldClients clients{2};
    ProbeLog plugin;
    PluginFunctionTable& fn = plugin.Functions();
};

// Changes wait for the flush, which sends each changed slot once, ascending,
// with its latest contents; key codes travel as their low byte.
TEST_F(KeyBinds, TheFlushSendsEachChangedSlotOnceInOrder)
{
    EXPECT_EQ(fn.RegisterKeyBind(3, 0, 1, 2, 3), 1u);
    EXPECT_EQ(fn.RegisterKeyBind(1, 1, 300, 0, 0), 1u);
    EXPECT_EQ(fn.RegisterKeyBind(3, 7, 0x41, 0x42, 0), 1u);  // release taken as a switch
    EXPECT_TRUE(clients.AllSilent(MSG_KEY_BINDS));

    CKeyBinds::Flush();
    ExpectAll("dd" "02" "01012c0000" "0301414200");
    CKeyBinds::Flush();
    EXPECT_TRUE(clients.AllSilent(MSG_KEY_BINDS));

    // A removal goes as keys 0, 0, 0 and frees the slot; registered and
    // removed within one frame, a slot goes as removed.
    EXPECT_EQ(fn.GetFreeKeyBindSlot(), 0);
    EXPECT_EQ(fn.RegisterKeyBind(0, 1, 9, 9, 9), 1u);
    EXPECT_EQ(fn.RemoveKeyBind(0), 1u);
    EXPECT_EQ(fn.RemoveKeyBind(1), 1u);
    CKeyBinds::Flush();
    ExpectAll("dd" "02" "0000000000" "0100000000");
    EXPECT_EQ(fn.GetFreeKeyBindSlot(), 0);
    EXPECT_EQ(fn.RegisterKeyBind(0, 0, 5, 0, 0), 1u);
    EXPECT_EQ(fn.GetFreeKeyBindSlot(), 1);
}

// The clear-all form goes at once and leaves nothing for the flush.
TEST_F(KeyBinds, RemovingAllClearsEveryClientAtOnce)
{
    EXPECT_EQ(fn.RegisterKeyBind(4, 0, 1, 0, 0), 1u);
    fn.RemoveAllKeyBinds();
    ExpectAll("dd" "ff");
    CKeyBinds::Flush();
    EXPECT_TRUE(clients.AllSilent(MSG_KEY_BINDS));
    EXPECT_EQ(fn.GetFreeKeyBindSlot(), 0);
}

// A joining player gets the registered slots alone, and nothing while none
// is; the pending slots still reach everyone with the flush.
TEST_F(KeyBinds, AJoiningPlayerGetsTheRegisteredSlots)
{
    CKeyBinds::SendAllTo(clients.Id(0));
    EXPECT_TRUE(clients.Silent(0, MSG_KEY_BINDS));

    EXPECT_EQ(fn.RegisterKeyBind(49, 1, 0, 0, 258), 1u);
    EXPECT_EQ(fn.RegisterKeyBind(2, 0, 0, 17, 0), 1u);
    CKeyBinds::SendAllTo(clients.Id(0));
    EXPECT_EQ(clients.Next(0, MSG_KEY_BINDS), "dd" "02" "0200001100" "3101000002");
    EXPECT_TRUE(clients.Silent(1, MSG_KEY_BINDS));
    CKeyBinds::Flush();
    ExpectAll("dd" "02" "0200001100" "3101000002");
}

TEST_F(KeyBinds, SlotsOutsideTheTableAreRefused)
{
    for (int32_t bad : {50, -1, 1000}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(fn.RegisterKeyBind(bad, 1, 1, 1, 1), 0u);
        EXPECT_EQ(fn.RemoveKeyBind(bad), 0u);
        int32_t release = 7, k1 = 7, k2 = 7, k3 = 7;
        EXPECT_EQ(fn.GetKeyBindData(bad, &release, &k1, &k2, &k3), 0u);
        EXPECT_EQ(release | k1 | k2 | k3, 0);
    }
    EXPECT_EQ(g_bKeyBindsDirty, 0);

    // In the table a free slot answers 1 with zeros; null pointers are
    // skipped.
    int32_t release = 7, k1 = 7, k2 = 7, k3 = 7;
    EXPECT_EQ(fn.GetKeyBindData(0, &release, &k1, &k2, &k3), 1u);
    EXPECT_EQ(release | k1 | k2 | k3, 0);
    EXPECT_EQ(fn.RegisterKeyBind(0, 1, 10, 20, 30), 1u);
    EXPECT_EQ(fn.GetKeyBindData(0, &release, &k1, nullptr, &k3), 1u);
    EXPECT_EQ(release, 1);
    EXPECT_EQ(k1, 10);
    EXPECT_EQ(k3, 30);

    for (int32_t slot = 1; slot < 50; ++slot)
        ASSERT_EQ(fn.RegisterKeyBind(slot, 0, 1, 0, 0), 1u);
    EXPECT_EQ(fn.GetFreeKeyBindSlot(), -1);
}

// A client's report raises OnKeyBindDown for down 1; any other value is a
// release, raised as OnKeyBindUp only for a bind that reports it.
TEST_F(KeyBinds, ClientReportsRaiseTheBindEvents)
{
    EXPECT_EQ(fn.RegisterKeyBind(5, 1, 65, 0, 0), 1u);
    EXPECT_EQ(fn.RegisterKeyBind(6, 0, 66, 0, 0), 1u);
    const uint32_t player = clients.Id(1);
    struct Case {
        uint32_t player;
        uint32_t slot;
        int32_t down;
        int32_t eventSlot;  // 0: none
    } cases[] = {
        {player, 5, 1, kKeyBindDownSlot}, {player, 5, 0, kKeyBindUpSlot},
        {player, 5, 2, kKeyBindUpSlot},   {player, 6, 1, kKeyBindDownSlot},
        {player, 6, 0, 0},                {player, 7, 1, 0},
        {player, 50, 1, 0},               {99, 5, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.player << " " << c.slot << " " << c.down);
        plugin.Clear();
        EXPECT_EQ(CKeyBinds::HandleClientEvent(c.player, c.slot, c.down), c.eventSlot != 0);
        if (c.eventSlot == 0) {
            EXPECT_TRUE(plugin.Events().empty());
            continue;
        }
        ASSERT_EQ(plugin.Events().size(), 1u);
        EXPECT_EQ(plugin.Events()[0].slot, c.eventSlot);
        EXPECT_EQ(plugin.Events()[0].args[0], static_cast<int32_t>(c.player));
        EXPECT_EQ(plugin.Events()[0].args[1], static_cast<int32_t>(c.slot));
    }
    // A connection that is not (or no longer) a player raises nothing.
    clients.SetLive(1, false);
    plugin.Clear();
    EXPECT_FALSE(CKeyBinds::HandleClientEvent(player, 5, 1));
    EXPECT_TRUE(plugin.Events().empty());
}

// The frame flushes after the clock, before the plugins' frame event. The
// core comes first, so that it is gone only after the clients have taken
// their network manager back from it.
class KeyBindsInTheFrame : public testing::Test {
protected:
    CServer server{CServer::DefaultsOnly{}};
    WorldClients clients{1};
    ProbeLog plugin;
};

TEST_F(KeyBindsInTheFrame, TheFrameFlushesTheChanges)
{
    ASSERT_TRUE(clients.Ready());
    server.SetRunning(true);
    EXPECT_EQ(plugin.Functions().RegisterKeyBind(8, 0, 1, 2, 3), 1u);
    plugin.Clear();
    server.Process();
    EXPECT_EQ(clients.Next(0, MSG_KEY_BINDS), "dd" "01" "0800010203");
    ASSERT_FALSE(plugin.Events().empty());
    EXPECT_EQ(plugin.Events().back().slot, 2);  // OnServerFrame
}

}  // namespace
