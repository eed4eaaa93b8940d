// The world messages as clients receive them: a core object over a real
// network manager on loopback, real RakNet clients checking the bytes.
#include <gtest/gtest.h>

#include <string>

#include <BitStream.h>

#include "core/server.h"
#include "platform/platform.h"
#include "shared/network_manager.h"
#include "support/hex.h"
#include "support/test_server.h"
#include "testclient/test_client.h"

namespace {

using testclient::CTestClient;
using testclient::ReceivedMessage;

// How long a client listens for a message that must not come.
constexpr int kSilenceMs = 300;

uint32_t g_fakeTick = 0;
uint32_t FakeTick() { return g_fakeTick; }

class WorldNetwork : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_loopback.Started());
        g_pNetworkManager = &m_loopback.Net();
        m_first = m_loopback.ConnectJoined(m_client[0]);
        m_second = m_loopback.ConnectJoined(m_client[1]);
        ASSERT_NE(m_first, kNoPlayerIndex);
        ASSERT_NE(m_second, kNoPlayerIndex);
    }
    void TearDown() override
    {
        g_pNetworkManager = nullptr;
        platform::SetTickSource(nullptr);
    }

    // The whole message (identifier included) as hex; empty after a timeout.
    std::string Next(int client, int32_t id)
    {
        std::optional<ReceivedMessage> message = m_client[client].WaitFor(id);
        return message ? HexBytes(message->bytes) : std::string();
    }

    CLoopbackServer m_loopback{4, 4, ""};
    CServer m_server{CServer::DefaultsOnly{}};
    CTestClient m_client[2];
    uint32_t m_first = kNoPlayerIndex;
    uint32_t m_second = kNoPlayerIndex;
};

// The three blocks of a joining player, sent to one player alone, and again
// to all after a change.
TEST_F(WorldNetwork, BlocksGoToOnePlayerOrToAll)
{
    const std::string world = "aa" "00" "461c4000" "40c00000" "3f800000" "3c03126f" "00002620";
    const std::string time = "ab" "0000" "00" "0c" "00";
    const std::string settings =
        "ac" "000007d0" "00000fa0" "00c8c8c8" "40400000" "40000000" "00000800" "00001000";
    m_server.SendWorldSettings(m_first);
    m_server.SendTime(m_first);
    m_server.SendClientSettingsBlock(m_first);
    EXPECT_EQ(Next(0, MSG_WORLD_SETTINGS), world);
    EXPECT_EQ(Next(0, MSG_TIME), time);
    EXPECT_EQ(Next(0, MSG_CLIENT_SETTINGS_BLOCK), settings);
    EXPECT_FALSE(m_client[1].Received(MSG_WORLD_SETTINGS, kSilenceMs));
    EXPECT_TRUE(m_client[1].Queue().empty());
    // A send to one player is no resync of the clock.
    EXPECT_EQ(m_server.GetLastTimeSyncTick(), 0u);

    m_server.SetWorldFloatD(0.5f);
    m_server.SetHour(300 & 0xFF);  // out of range: stored and sent as it is
    ClientSettingsBlock block{1, 2, 3.0f, 4.0f, 0x00FF00FF, 6, 7};
    m_server.SetClientSettingsBlock(&block);
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(Next(c, MSG_WORLD_SETTINGS),
                  "aa" "00" "3f000000" "40c00000" "3f800000" "3c03126f" "00002620");
        EXPECT_EQ(Next(c, MSG_TIME), "ab" "0000" "00" "2c" "00");
        EXPECT_EQ(Next(c, MSG_CLIENT_SETTINGS_BLOCK),
                  "ac" "00000007" "00000006" "00ff00ff" "40800000" "40400000" "00000002"
                  "00000001");
    }
}

// An option bit set to its current state sends nothing; a change sends one
// message; a value setter sends even when the value stays.
TEST_F(WorldNetwork, OptionBitsSendOnlyOnChange)
{
    m_server.SetWorldOptionBit5(true);
    m_server.SetWorldOptionBit0(false);
    EXPECT_FALSE(m_client[0].Received(MSG_WORLD_SETTINGS, kSilenceMs));

    m_server.SetWorldOptionBit5(false);
    EXPECT_EQ(Next(0, MSG_WORLD_SETTINGS),
              "aa" "00" "461c4000" "40c00000" "3f800000" "3c03126f" "00002600");
    EXPECT_FALSE(m_client[0].Received(MSG_WORLD_SETTINGS, kSilenceMs));

    m_server.SetWorldFloatA(m_server.GetWorldFloatA());
    m_server.SetWorldByteE(m_server.GetWorldByteE());
    EXPECT_FALSE(Next(0, MSG_WORLD_SETTINGS).empty());
    EXPECT_FALSE(Next(0, MSG_WORLD_SETTINGS).empty());
}

// The clock run by frames at an injected tick: 23:59 at one minute per
// second passes midnight silently, then resyncs everyone at the first minute
// change more than 10 s after the setters' message.
TEST_F(WorldNetwork, ClockResyncReachesEveryPlayer)
{
    platform::SetTickSource(FakeTick);
    g_fakeTick = 5000;
    m_server.UpdateTick();
    m_server.SetHour(23);
    m_server.SetMinute(59);
    m_server.SetTimeRate(1000);
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(Next(c, MSG_TIME), "ab" "0000" "00" "17" "00");
        EXPECT_EQ(Next(c, MSG_TIME), "ab" "0000" "3b" "17" "00");
        EXPECT_EQ(Next(c, MSG_TIME), "ab" "03e8" "3b" "17" "00");
    }
    for (uint32_t offset : {1000u, 10000u, 10500u}) {
        g_fakeTick = 5000 + offset;
        m_server.UpdateTick();
        m_server.UpdateClock();
    }
    EXPECT_FALSE(m_client[0].Received(MSG_TIME, kSilenceMs));
    g_fakeTick = 5000 + 11000;
    m_server.UpdateTick();
    m_server.UpdateClock();
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(Next(c, MSG_TIME), "ab" "03e8" "0a" "00" "00");
}

// Chat lines and game messages: value, 32-bit length, text without a
// terminator.
TEST_F(WorldNetwork, ChatLinesAndGameMessages)
{
    const std::string text = "*> Failed to log in as an admin. <*";  // 35 characters
    m_server.SendClientMessage(m_second, 0xFFFFFF00, text.c_str());
    EXPECT_EQ(Next(1, MSG_CLIENT_MESSAGE),
              "ca" "ffffff00" "00000023" + HexBytes(text));
    EXPECT_FALSE(m_client[0].Received(MSG_CLIENT_MESSAGE, kSilenceMs));

    m_server.SendGameMessage(kAllPlayers, 5, "go");
    m_server.SendClientMessage(kAllPlayers, 0xB0B0B0FF, nullptr);
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(Next(c, MSG_GAME_MESSAGE), "cb" "00000005" "00000002" "676f");
        EXPECT_EQ(Next(c, MSG_CLIENT_MESSAGE), "ca" "b0b0b0ff" "00000000");
    }
}

}  // namespace
