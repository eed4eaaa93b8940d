// The settings that reach the network, against a core object and a real
// network manager on loopback.
#include "core/server.h"

#include <gtest/gtest.h>

#include <string>

#include <BitStream.h>
#include <MessageIdentifiers.h>

#include "shared/network_manager.h"
#include "shared/wire_text.h"
#include "support/test_server.h"
#include "testclient/test_client.h"

namespace {

using testclient::CTestClient;

// A core object whose network manager is the loopback server's, for the
// duration of the test; the core's destructor must not delete it.
class ServerNetwork : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The loopback must be up before its manager is published through the global, which is how
        // the core object reaches the network.
        ASSERT_TRUE(m_loopback.Started());
        g_pNetworkManager = &m_loopback.Net();
    }
    // Runs before the fixture's members are destroyed, so the core's destructor already finds a
    // null global.
    void TearDown() override { g_pNetworkManager = nullptr; }

    CLoopbackServer m_loopback{4, 4, ""};
    CServer m_server{CServer::DefaultsOnly{}};
};

TEST_F(ServerNetwork, NewServerNameGoesToEveryPlayerWithItsSuffix)
{
    // The suffix carries its own leading space: "Renamed" and " [EU]" are joined as they stand
    // into "Renamed [EU]".
    char arg0[] = "server", arg1[] = "-appendname", arg2[] = " [EU]";
    char* argv[] = {arg0, arg1, arg2};
    m_server.ParseCommandLine(3, argv);
    CTestClient first, second;
    // Both players must be in before the rename, since the test waits for the message that the
    // rename itself sends.
    ASSERT_NE(m_loopback.ConnectJoined(first), kNoPlayerIndex);
    ASSERT_NE(m_loopback.ConnectJoined(second), kNoPlayerIndex);

    m_server.SetServerName("Renamed");
    const std::string expected = "Renamed [EU]";
    for (CTestClient* client : {&first, &second}) {
        std::optional<testclient::ReceivedMessage> message = client->WaitFor(MSG_SERVER_NAME);
        ASSERT_TRUE(message);
        RakNet::BitStream in(message->Payload(), message->PayloadSize(), false);
        std::string name;
        ASSERT_TRUE(ReadText(in, TEXT_LENGTH_8, 127, &name));
        EXPECT_EQ(name, expected);
        // No bits left over means the name is the whole payload, with nothing after the text.
        EXPECT_EQ(in.GetNumberOfUnreadBits(), 0u);
    }
}

TEST_F(ServerNetwork, NewPasswordAppliesToLaterConnections)
{
    CTestClient before;
    ASSERT_NE(m_loopback.Connect(before), kNoPlayerIndex);
    m_server.SetServerPassword("letmein");

    CTestClient wrong, right;
    // This client connects directly because the test needs the refusal code, not a player index;
    // the pump lets the server in this same thread answer meanwhile.
    wrong.SetPump([this] { m_loopback.Pump(); });
    EXPECT_EQ(wrong.Connect(m_loopback.Port(), ""), ID_INVALID_PASSWORD);
    EXPECT_NE(m_loopback.Connect(right, "letmein"), kNoPlayerIndex);
    EXPECT_TRUE(before.IsConnected());

    m_server.SetServerPassword("");
    CTestClient open;
    EXPECT_NE(m_loopback.Connect(open, ""), kNoPlayerIndex);
}

TEST_F(ServerNetwork, NewPlayerLimitMovesTheConnectionLimit)
{
    m_server.SetMaxPlayers(1);
    EXPECT_EQ(m_loopback.Net().GetMaxConnections(), 1u);
    CTestClient first, second;
    ASSERT_NE(m_loopback.Connect(first), kNoPlayerIndex);
    second.SetPump([this] { m_loopback.Pump(); });
    EXPECT_EQ(second.Connect(m_loopback.Port()), ID_NO_FREE_INCOMING_CONNECTIONS);

    // Held to the cap of 100 by the core, then to the peer's 4 slots.
    m_server.SetMaxPlayers(500);
    EXPECT_EQ(m_server.GetMaxPlayers(), 100u);
    EXPECT_EQ(m_loopback.Net().GetMaxConnections(), 4u);
}

// The handler is a plain function and cannot capture test state, so it counts in a global that the
// test resets first.
int g_connects = 0;
void CountConnect(uint32_t, uint32_t, const uint8_t*, uint32_t) { ++g_connects; }

TEST_F(ServerNetwork, FrameDrainsTheNetwork)
{
    g_connects = 0;
    m_loopback.Net().RegisterHandler(MSG_NET_CONNECTED, CountConnect);
    CTestClient client;
    // Pumping through the core's frame instead of the loopback ties delivery of the connect event
    // to Process().
    client.SetPump([this] { m_server.Process(); });
    ASSERT_EQ(client.Connect(m_loopback.Port()), ID_CONNECTION_REQUEST_ACCEPTED);
    // The client can hear of the accept before the server has dispatched its own event, so frames
    // go on for up to 2000 short waits until the handler has run.
    for (int i = 0; i < 2000 && g_connects == 0; ++i)
        client.Received(0, 1);
    EXPECT_EQ(g_connects, 1);
}

}  // namespace
