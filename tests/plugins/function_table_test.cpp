#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/globals.h"
#include "core/server.h"
#include "support/plugin_host.h"

namespace {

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
        g_pServer = nullptr;
        g_bQuit.store(0);
    }
    TestPluginHost host;
    PluginFunctionTable& fn = host.Functions();
    CServer server{CServer::DefaultsOnly{}};
};

TEST_F(ServerSlots, IdentityAndSettings)
{
    EXPECT_EQ(fn.GetServerVersion(), 66215u);
    ServerSettings settings;
    memset(&settings, 0x5A, sizeof(settings));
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
    EXPECT_GE(after, before);

    EXPECT_EQ(g_bQuit.load(), 0);
    EXPECT_EQ(fn.ShutdownServer(), 1u);
    EXPECT_EQ(g_bQuit.load(), 1);
}

// Inside an entry point the core object does not exist yet.
TEST(ServerSlotsBeforeTheCore, AnswerNothingDone)
{
    TestPluginHost host;
    PluginFunctionTable& fn = host.Functions();
    ServerSettings settings{};
    char buffer[8] = "keep";
    EXPECT_EQ(fn.GetServerSettings(&settings), 0u);
    EXPECT_EQ(fn.SetServerName("x"), 0u);
    EXPECT_EQ(fn.GetServerName(buffer, sizeof(buffer)), 0u);
    EXPECT_STREQ(buffer, "keep");
    EXPECT_EQ(fn.GetMaxPlayers(), 0u);
    EXPECT_EQ(fn.SendClientMessage(-1, 0xFFFFFFFF, "%s", "hi"), 0u);
    EXPECT_EQ(fn.SetHour(5), 0u);
    EXPECT_EQ(fn.GetHour(), 0u);
    EXPECT_EQ(fn.GetServerVersion(), 66215u);
}

// Slots of areas not built yet answer as for an id that names nothing.
TEST(WaitingSlots, AnswerTheirFailureValues)
{
    TestPluginHost host;
    PluginFunctionTable& fn = host.Functions();
    EXPECT_EQ(fn.GetPlayerColour(0), 0xFFFFFFFFu);
    EXPECT_EQ(fn.GetPlayerPing(0), -1);
    EXPECT_EQ(fn.GetPlayerHealth(0), 0.0f);
    EXPECT_EQ(fn.CreateVehicle(130, 0, 0, 0, 0, 0, 1, 1), 0);
    EXPECT_EQ(fn.GetVehicleFlagBit2(1), -1);
    EXPECT_EQ(fn.CreatePickup(0, 0, 0, 0, 0, 0, 255, 0), -1);
    EXPECT_EQ(fn.GetSphereRadius(0), 0.0f);
    EXPECT_EQ(fn.GetPlayerClass(0), 0);
    EXPECT_EQ(fn.SendPointEffect(0, 1, 0, 0, 0, -1, 0), 0u);
    EXPECT_EQ(fn.AddWorldModelMask(1, 2, 3, 4), 0u);
    EXPECT_EQ(fn.GetHandlingRule(130, 1), 0.0);

    char name[8] = "keep";
    EXPECT_EQ(fn.GetPlayerName(0, name, sizeof(name)), 0u);
    EXPECT_STREQ(name, "");
    float x = 1, z = 1;
    EXPECT_EQ(fn.GetPlayerPosition(0, &x, nullptr, &z), 0u);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(z, 0.0f);
}

}  // namespace
