// The server, plugin, message and world-settings functions as a plugin sees
// them: the server_functions plugin calls each in the running server and
// checks its result and effect, and the test client receives what they
// send.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <BitStream.h>
#include <MessageIdentifiers.h>

#include "shared/client_settings_block.h"
#include "shared/client_text_record.h"
#include "shared/time_block.h"
#include "shared/wire_text.h"
#include "shared/world_block.h"
#include "support/join_request.h"
#include "support/test_plugins.h"
#include "support/test_server.h"
#include "testclient/test_client.h"

namespace {

using testclient::CTestClient;
using testclient::ReceivedMessage;

// The messages the functions send, in the order they come.
const std::initializer_list<int32_t> kSentByFunctions = {
    MSG_WORLD_SETTINGS, MSG_TIME,           MSG_CLIENT_SETTINGS_BLOCK, MSG_SERVER_NAME,
    MSG_CLIENT_MESSAGE, MSG_GAME_MESSAGE,   ID_DISCONNECTION_NOTIFICATION};

class ServerFunctions : public ::testing::Test {
protected:
    // Starts the server with the plugin, connects the client, lets the
    // plugin run and collects what reaches the client until the server
    // has shut down.
    void Run()
    {
        InstallTestPlugin(m_server.Dir(), "server_functions");
        ASSERT_TRUE(m_server.Start({"-appendname", " [T]", "-maxplayers", "40"},
                                   "servername Functions\nmaxplayers 20\n"
                                   "plugins server_functions\n"))
            << m_server.Process().Output();
        ASSERT_EQ(m_client.Connect(m_server.Port()), ID_CONNECTION_REQUEST_ACCEPTED);
        // Sends to all reach joined players alone. The player list answers
        // after the whole join sequence, which is left out.
        m_client.SendRecord(MSG_JOIN_REQUEST, JoinRequest("Tester"));
        m_client.Send(MSG_PLAYER_LIST_REQUEST, std::vector<uint8_t>{});
        ASSERT_TRUE(m_client.WaitFor(MSG_PLAYER_LIST));
        m_client.Queue().clear();
        m_server.Dir().Write("go", "");
        while (std::optional<ReceivedMessage> message = m_client.WaitForAny(kSentByFunctions)) {
            if (message->id == ID_DISCONNECTION_NOTIFICATION)
                break;
            m_received.push_back(*message);
        }
        m_exitCode = m_server.Process().WaitForExit(10000);
        m_log = m_server.Dir().Read("server_log.txt");
    }

    std::vector<int32_t> ReceivedIds() const
    {
        std::vector<int32_t> ids;
        for (const ReceivedMessage& message : m_received)
            ids.push_back(message.id);
        return ids;
    }

    CServerProcess m_server;
    CTestClient m_client;
    std::vector<ReceivedMessage> m_received;
    int m_exitCode = -1;
    std::string m_log;
};

// Reads a whole record of the message's payload.
template <typename Record>
Record ReadRecord(ReceivedMessage& message)
{
    RakNet::BitStream in(message.Payload(), message.PayloadSize(), false);
    Record record{};
    EXPECT_TRUE(record.Read(in));
    EXPECT_EQ(in.GetNumberOfUnreadBits(), 0u);
    return record;
}

std::pair<uint32_t, std::string> ReadClientText(ReceivedMessage& message)
{
    RakNet::BitStream in(message.Payload(), message.PayloadSize(), false);
    ClientTextRecord record{};
    char text[128];
    EXPECT_TRUE(record.Read(in, text, sizeof(text)));
    EXPECT_EQ(in.GetNumberOfUnreadBits(), 0u);
    return {record.m_nValue, std::string(record.m_pText, record.m_nLength)};
}

std::string ServerName(ReceivedMessage& message)
{
    RakNet::BitStream in(message.Payload(), message.PayloadSize(), false);
    std::string name;
    EXPECT_TRUE(ReadText(in, TEXT_LENGTH_8, 127, &name));
    EXPECT_EQ(in.GetNumberOfUnreadBits(), 0u);
    return name;
}

TEST_F(ServerFunctions, EveryFunctionDoesItsWork)
{
    ASSERT_NO_FATAL_FAILURE(Run());
    EXPECT_EQ(m_exitCode, 0) << m_server.Process().Output();
    EXPECT_EQ(m_log.find("FAIL"), std::string::npos) << m_log;
    const std::string port = std::to_string(m_server.Port());
    EXPECT_NE(m_log.find("server_functions: port " + port + "\n"), std::string::npos) << m_log;
    // A percent sign in the formatted text stays as it is.
    EXPECT_NE(m_log.find("server_functions: logged 100%d sure\n"), std::string::npos);
    // The shutdown event follows the frame that called ShutdownServer; the
    // player leaves as the server shuts down.
    const std::string end = " checks, 0 failed\nserver_functions: shutdown event\n"
                            "Player 'Tester' ID 0 disconnected (timeout).\n";
    ASSERT_GE(m_log.size(), end.size());
    EXPECT_EQ(m_log.substr(m_log.size() - end.size()), end) << m_log;

    // In the order the plugin calls the functions: two names, the client
    // settings, five clock changes, six world values and two changes of
    // each of the 16 option bits, a chat line and a game message; then the
    // announcement of the player's leave at the shutdown.
    std::vector<int32_t> ids = {MSG_SERVER_NAME, MSG_SERVER_NAME, MSG_CLIENT_SETTINGS_BLOCK};
    ids.insert(ids.end(), 5, MSG_TIME);
    ids.insert(ids.end(), 6 + 32, MSG_WORLD_SETTINGS);
    ids.push_back(MSG_CLIENT_MESSAGE);
    ids.push_back(MSG_GAME_MESSAGE);
    ids.push_back(MSG_CLIENT_MESSAGE);
    ASSERT_EQ(ReceivedIds(), ids);
    ReceivedMessage* next = m_received.data();

    EXPECT_EQ(ServerName(*next++), std::string(123, 'n') + " [T]");
    EXPECT_EQ(ServerName(*next++), "Renamed [T]");

    ClientSettingsBlock settings = ReadRecord<ClientSettingsBlock>(*next++);
    EXPECT_EQ(settings.m_nValue1, 11u);
    EXPECT_EQ(settings.m_nValue2, 22u);
    EXPECT_EQ(settings.m_fValue3, 3.5f);
    EXPECT_EQ(settings.m_fValue4, -4.5f);
    EXPECT_EQ(settings.m_nColour, 0xAABBCCDDu);
    EXPECT_EQ(settings.m_nValue6, 66u);
    EXPECT_EQ(settings.m_nValue7, 77u);

    const struct {
        uint16_t rate;
        uint8_t hour, minute, byteA;
    } clocks[] = {{0x2345, 12, 0, 0}, {0x2345, 44, 0, 0}, {0x2345, 44, 59, 0},
                  {0x2345, 44, 59, 0xFF}, {0, 44, 59, 0xFF}};
    for (const auto& expected : clocks) {
        TimeBlock time = ReadRecord<TimeBlock>(*next++);
        // The block is packed: its fields are compared as copies.
        EXPECT_EQ(uint16_t{time.m_nTimeRate16}, expected.rate);
        EXPECT_EQ(time.m_nHour, expected.hour);
        EXPECT_EQ(time.m_nMinute, expected.minute);
        EXPECT_EQ(time.m_nClockByteA, expected.byteA);
    }

    const struct {
        float a, b, c, d;
        uint8_t e;
    } values[] = {{0.5f, 1.0f, 6.0f, 10000.0f, 0},   {0.5f, -1.5f, 6.0f, 10000.0f, 0},
                  {0.5f, -1.5f, 2.25f, 10000.0f, 0}, {0.5f, -1.5f, 2.25f, -3.0f, 0},
                  {0.5f, -1.5f, 2.25f, -3.0f, 0},    {0.5f, -1.5f, 2.25f, -3.0f, 0xAB}};
    for (const auto& expected : values) {
        WorldBlock world = ReadRecord<WorldBlock>(*next++);
        EXPECT_EQ(uint32_t{world.m_nWorldOptions}, 0x2620u);
        EXPECT_EQ(float{world.m_fWorldFloatA}, expected.a);
        EXPECT_EQ(float{world.m_fWorldFloatB}, expected.b);
        EXPECT_EQ(float{world.m_fWorldFloatC}, expected.c);
        EXPECT_EQ(float{world.m_fWorldFloatD}, expected.d);
        EXPECT_EQ(world.m_nWorldByteE, expected.e);
    }
    // The option pairs stand in the table in this order of their bits.
    for (uint32_t bit : {0x0001u, 0x0002u, 0x0004u, 0x0008u, 0x0010u, 0x0020u, 0x0040u, 0x0080u,
                         0x0100u, 0x0200u, 0x0400u, 0x4000u, 0x0800u, 0x1000u, 0x2000u,
                         0x8000u}) {
        EXPECT_EQ(uint32_t{ReadRecord<WorldBlock>(*next++).m_nWorldOptions}, 0x2620u ^ bit)
            << bit;
        EXPECT_EQ(uint32_t{ReadRecord<WorldBlock>(*next++).m_nWorldOptions}, 0x2620u) << bit;
    }

    EXPECT_EQ(ReadClientText(*next++), std::make_pair(0x11223344u, std::string("chat line 7%")));
    EXPECT_EQ(ReadClientText(*next++), std::make_pair(3u, std::string("game message")));
    EXPECT_EQ(ReadClientText(*next++).second, "*> Tester disconnected (timeout). <*");
}

}  // namespace
