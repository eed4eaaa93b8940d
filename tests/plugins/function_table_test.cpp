/*
 * Calls the plugin function table's slots directly, as a plugin would, and checks what they
 * return, what they write through pointers and which messages reach connected clients. The slots
 * depend on global state: ServerSlots points g_pServer at a core object of defaults for each test,
 * while MessageSlots takes its players from ThreePlayers. The last two tests use a bare
 * TestPluginHost, so they need g_pServer to be unset when they start.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/globals.h"
#include "core/server.h"
#include "support/player_world.h"
#include "support/plugin_host.h"

namespace {

// Reads the table as raw memory, so a slot that was never assigned is found without naming it. The
// first slot lies at offset 8 and each takes 8 bytes, so slot 2 is read at offset 24.
TEST(FunctionTable, EverySlotIsSetFromTheStart)
{
    CPluginManager manager;
    const PluginFunctionTable* table = manager.GetFunctionTable();
    EXPECT_EQ(table->m_nStructSize, 3000u);
    for (int slot = 0; slot < SANDRETH_FUNCTION_COUNT; ++slot) {
        void* function = nullptr;
        memcpy(&function, reinterpret_cast<const char*>(table) + 8 + 8 * slot, sizeof(function));
        EXPECT_NE(function, nullptr) << "slot " << slot;
    }
}

// The server slots, with a core object of defaults as g_pServer.
class ServerSlots : public testing::Test {
protected:
    ServerSlots() { g_pServer = &server; }
    ~ServerSlots() override
    {
        // Globals outlive the fixture: a pointer left here would dangle, and the quit flag raised
        // by ClockAndShutdown would still read 1 in a later test.
        g_pServer = nullptr;
        g_bQuit.store(0);
    }
    TestPluginHost host;
    // Must stay below host, because members are initialised in order of declaration and this
    // reference comes from it.
    PluginFunctionTable& fn = host.Functions();
    CServer server{CServer::DefaultsOnly{}};
};

TEST_F(ServerSlots, IdentityAndSettings)
{
    EXPECT_EQ(fn.GetServerVersion(), 66215u);
    ServerSettings settings;
    // The fill makes sure that a field the call leaves unwritten cannot pass, above all m_nFlags,
    // which is expected to be 0.
    memset(&settings, 0x5A, sizeof(settings));
    // The size field belongs to the caller: even an odd value such as 7 is accepted and comes back
    // unchanged.
    settings.m_nStructSize = 7;
    EXPECT_EQ(fn.GetServerSettings(&settings), 1u);
    EXPECT_EQ(settings.m_nStructSize, 7u);
    EXPECT_STREQ(settings.m_szServerName, "Ostrel Server");
    EXPECT_EQ(settings.m_nMaxPlayers, 50u);
    EXPECT_EQ(settings.m_nPort, 8192u);
    EXPECT_EQ(settings.m_nFlags, 0u);
}

TEST_F(ServerSlots, TextsFollowTheTextOutRule)
{
    // The stored name is cut to 127 characters. The 256-byte buffer below is larger than that, so
    // the cut seen there is not caused by the read.
    EXPECT_EQ(fn.SetServerName(std::string(200, 'n').c_str()), 1u);
    char name[256];
    EXPECT_EQ(fn.GetServerName(name, sizeof(name)), 1u);
    EXPECT_EQ(std::string(name), std::string(127, 'n'));
    EXPECT_EQ(fn.GetServerName(name, 1), 1u);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(fn.GetServerName(nullptr, 10), 1u);

    fn.SetServerPassword("secret");
    fn.SetGameModeText("Racing");
    char text[4] = "xyz";
    fn.GetServerPassword(text, sizeof(text));
    EXPECT_STREQ(text, "sec");
    // Size 0 writes nothing, so the buffer still holds the password's "sec".
    fn.GetGameModeText(text, 0);
    EXPECT_STREQ(text, "sec");
    fn.GetGameModeText(text, sizeof(text));
    EXPECT_STREQ(text, "Rac");
}

TEST_F(ServerSlots, MaxPlayersIsHeldToOneAndTheCap)
{
    const struct {
        int32_t value;
        uint32_t stored;
    } cases[] = {{0, 1}, {-5, 1}, {20, 20}, {500, 100}};
    // The setter answers 1 even when it changes the value: -5 is stored as 1 and 500 as 100.
    for (const auto& c : cases) {
        EXPECT_EQ(fn.SetMaxPlayers(c.value), 1u);
        EXPECT_EQ(fn.GetMaxPlayers(), c.stored) << c.value;
    }
}

TEST_F(ServerSlots, ClockAndShutdown)
{
    uint64_t before = 0;
    uint64_t after = 0;
    EXPECT_EQ(fn.GetTime(&before), 1u);
    EXPECT_EQ(fn.GetTime(nullptr), 1u);
    EXPECT_EQ(fn.GetTime(&after), 1u);
    // Two readings may fall on the same clock value, so equality is allowed.
    EXPECT_GE(after, before);

    EXPECT_EQ(g_bQuit.load(), 0);
    EXPECT_EQ(fn.ShutdownServer(), 1u);
    EXPECT_EQ(g_bQuit.load(), 1);
}

// Chat lines and game messages go to one player or, for -1 and 255, to every
// player; an id that names no player sends nothing.
class MessageSlots : public ThreePlayers {
protected:
    TestPluginHost host;
    PluginFunctionTable& fn = host.Functions();
};

TEST_F(MessageSlots, GoToThePlayerNamedOrToEveryone)
{
    EXPECT_EQ(fn.SendClientMessage(b->GetId(), 0xAABBCCDD, "hi %s, %d%%", "Bob", 5), 1u);
    EXPECT_EQ(fn.SendGameMessage(c->GetId(), -2, "%s", "round over"), 1u);
    DrainAll();
    const std::string hi = "hi Bob, 5%";
    // The payload is the colour, the text length and the text without a terminating zero; "hi Bob,
    // 5%" has 10 characters.
    const Wire chat = {MSG_CLIENT_MESSAGE,
                       Concat({U32(0xAABBCCDD), U32(10), Bytes(hi.begin(), hi.end())})};
    EXPECT_EQ(atBob, std::vector<Wire>{chat});
    const std::string over = "round over";
    const Wire game = {MSG_GAME_MESSAGE,
                       Concat({U32(0xFFFFFFFE), U32(10), Bytes(over.begin(), over.end())})};
    EXPECT_EQ(atCarol, std::vector<Wire>{game});
    EXPECT_TRUE(atAlice.empty());

    for (int32_t everyone : {-1, 255}) {
        EXPECT_EQ(fn.SendClientMessage(everyone, 1, "all"), 1u);
        // Each drain must replace what the vectors held, or the pass for 255 would also find the
        // message sent for -1.
        DrainAll();
        for (const std::vector<Wire>* at : {&atAlice, &atBob, &atCarol})
            EXPECT_EQ(*at, (std::vector<Wire>{{MSG_CLIENT_MESSAGE,
                                               Concat({U32(1), U32(3), Bytes{'a', 'l', 'l'}})}}));
    }

    // Relies on Carol, the last to join, having the highest id in use.
    const uint32_t freeSlot = c->GetId() + 1;
    for (int32_t nobody : {static_cast<int32_t>(freeSlot), 99, 100, 254, 256, -2}) {
        EXPECT_EQ(fn.SendClientMessage(nobody, 1, "no"), 0u) << nobody;
        EXPECT_EQ(fn.SendGameMessage(nobody, 1, "no"), 0u) << nobody;
    }
    DrainAll();
    EXPECT_TRUE(atAlice.empty() && atBob.empty() && atCarol.empty());
}

// A player who joins after the switch went off starts with option bit
// 0x0100 set; those there before keep theirs.
TEST_F(MessageSlots, NewPlayerOptionDefaultAppliesToLaterJoins)
{
    // The switch is the inverse of the stored bit: 1 means new players start with 0x0100 clear.
    EXPECT_EQ(fn.GetPlayerOptionBit8Default(), 1u);
    EXPECT_FALSE(a->HasOption(0x0100));
    EXPECT_EQ(fn.SetPlayerOptionBit8Default(0), 1u);
    EXPECT_EQ(fn.GetPlayerOptionBit8Default(), 0u);
    testclient::CTestClient dave;
    CPlayer* d = world.Join(dave, "Dave");
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->HasOption(0x0100));
    EXPECT_FALSE(a->HasOption(0x0100));
}

// Inside an entry point the core object does not exist yet.
TEST(ServerSlotsBeforeTheCore, AnswerNothingDone)
{
    TestPluginHost host;
    PluginFunctionTable& fn = host.Functions();
    ServerSettings settings{};
    // On failure the buffer stays untouched, not even emptied.
    char buffer[8] = "keep";
    EXPECT_EQ(fn.GetServerSettings(&settings), 0u);
    EXPECT_EQ(fn.SetServerName("x"), 0u);
    EXPECT_EQ(fn.GetServerName(buffer, sizeof(buffer)), 0u);
    EXPECT_STREQ(buffer, "keep");
    EXPECT_EQ(fn.GetMaxPlayers(), 0u);
    EXPECT_EQ(fn.SendClientMessage(-1, 0xFFFFFFFF, "%s", "hi"), 0u);
    EXPECT_EQ(fn.SetHour(5), 0u);
    EXPECT_EQ(fn.GetHour(), 0u);
    // The version needs no core, so it is answered even here.
    EXPECT_EQ(fn.GetServerVersion(), 66215u);
}

// Before the core exists, slots of every area answer as for an id that
// names nothing.
TEST(AreaSlotsBeforeTheCore, AnswerTheirFailureValues)
{
    TestPluginHost host;
    PluginFunctionTable& fn = host.Functions();
    EXPECT_EQ(fn.ForcePlayerSpawn(0), 0u);
    EXPECT_EQ(fn.GetPlayerStandingOnVehicle(0), -1);
    // Failure values differ by slot: vehicle creation answers 0, pickup creation -1.
    EXPECT_EQ(fn.CreateVehicle(130, 0, 0, 0, 0, 0, 1, 1), 0);
    EXPECT_EQ(fn.GetVehicleFlagBit2(1), -1);
    EXPECT_EQ(fn.CreatePickup(0, 0, 0, 0, 0, 0, 255, 0), -1);
    EXPECT_EQ(fn.GetSphereRadius(0), 0.0f);
    EXPECT_EQ(fn.GetPlayerClass(0), 0);
    EXPECT_EQ(fn.SendPointEffect(0, 1, 0, 0, 0, -1, 0), 0u);
    EXPECT_EQ(fn.AddWorldModelMask(1, 2, 3, 4), 0u);
    EXPECT_EQ(fn.GetHandlingRule(130, 1), 0.0);
}

}  // namespace
