// The network manager end to end: real test clients over loopback against a
// started network manager that runs on the test's thread.
#include "shared/network_manager.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include <BitStream.h>
#include <MessageIdentifiers.h>
#include <RakNetSocket2.h>

#include "support/test_server.h"
#include "testclient/test_client.h"

namespace {

using testclient::CTestClient;
using Bytes = std::vector<uint8_t>;

constexpr int kQuietMs = 300;  // how long a client listens for what must not come

struct Event {
    uint32_t player;
    uint32_t rawId;
};
std::vector<Event> g_connected;
std::vector<Event> g_disconnected;

void OnConnected(uint32_t player, uint32_t rawId, const uint8_t*, uint32_t)
{
    g_connected.push_back({player, rawId});
}

void OnDisconnected(uint32_t player, uint32_t rawId, const uint8_t*, uint32_t)
{
    g_disconnected.push_back({player, rawId});
}

class Loopback : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.Started());
        g_connected.clear();
        g_disconnected.clear();
        m_server.Net().RegisterHandler(MSG_NET_CONNECTED, OnConnected);
        m_server.Net().RegisterHandler(MSG_NET_DISCONNECTED, OnDisconnected);
    }

    // Pumps the server until the handler has seen n events.
    bool WaitForEvents(const std::vector<Event>& events, size_t n, int timeoutMs = 3000)
    {
        for (int waited = 0; events.size() < n && waited < timeoutMs; ++waited) {
            m_server.Pump();
            usleep(1000);
        }
        return events.size() >= n;
    }
    bool WaitForDisconnects(size_t n) { return WaitForEvents(g_disconnected, n); }

    CLoopbackServer m_server{4, 4, ""};
};

// Message 268 with a payload: the two-byte identifier and the bytes exactly.
Bytes Message268(RakNet::BitStream& stream, uint8_t tag)
{
    CNetworkManager::WriteMessageId(stream, MSG_SPHERE_COLOUR);
    stream.Write(tag);
    stream.Write(static_cast<uint32_t>(0x01020304));
    return Bytes{0x86, 0x0C, tag, 1, 2, 3, 4};
}

// Clients 0 to 2 joined, client 3 only connected: what goes to all reaches
// the joined ones alone.
TEST_F(Loopback, SendsToOneToAllAndToAllButOne)
{
    constexpr int kClients = 4;
    constexpr uint32_t kUnused = kMaxConnectionSlots - 1;
    CTestClient clients[kClients];
    uint32_t index[kClients];
    for (int i = 0; i < kClients; ++i) {
        index[i] = i < 3 ? m_server.ConnectJoined(clients[i]) : m_server.Connect(clients[i]);
        ASSERT_NE(index[i], kNoPlayerIndex);
    }
    CNetworkManager& net = m_server.Net();

    // Which clients receive a message sent by each operation.
    struct Case {
        const char* what;
        void (*send)(CNetworkManager&, const uint32_t*, RakNet::BitStream&);
        bool reaches[kClients];
    };
    const Case cases[] = {
        {"to one", [](CNetworkManager& n, const uint32_t* ix, RakNet::BitStream& s) { n.Send(ix[1], s); },
         {false, true, false, false}},
        {"to one, explicit rules",
         [](CNetworkManager& n, const uint32_t* ix, RakNet::BitStream& s) {
             n.Send(ix[2], s, HIGH_PRIORITY, RELIABLE_ORDERED, 0);
         },
         {false, false, true, false}},
        {"to one not joined", [](CNetworkManager& n, const uint32_t* ix, RakNet::BitStream& s) { n.Send(ix[3], s); },
         {false, false, false, true}},
        {"to index 0xFFFFFFFF", [](CNetworkManager& n, const uint32_t*, RakNet::BitStream& s) { n.Send(kAllPlayers, s); },
         {true, true, true, false}},
        {"broadcast", [](CNetworkManager& n, const uint32_t*, RakNet::BitStream& s) { n.Broadcast(s); },
         {true, true, true, false}},
        {"broadcast raw",
         [](CNetworkManager& n, const uint32_t*, RakNet::BitStream& s) {
             n.BroadcastRaw(s.GetData(), static_cast<uint32_t>(s.GetNumberOfBytesUsed()));
         },
         {true, true, true, false}},
        {"all but one", [](CNetworkManager& n, const uint32_t* ix, RakNet::BitStream& s) { n.SendToAllExcept(ix[0], s); },
         {false, true, true, false}},
        {"all but the one not joined",
         [](CNetworkManager& n, const uint32_t* ix, RakNet::BitStream& s) { n.SendToAllExcept(ix[3], s); },
         {true, true, true, false}},
        {"all but an index without connection",
         [](CNetworkManager& n, const uint32_t*, RakNet::BitStream& s) { n.SendToAllExcept(kUnused, s); },
         {true, true, true, false}},
        {"to an index without connection",
         [](CNetworkManager& n, const uint32_t*, RakNet::BitStream& s) { n.Send(kUnused, s); },
         {false, false, false, false}},
    };
    uint8_t tag = 0;
    for (const Case& c : cases) {
        RakNet::BitStream stream;
        Bytes expected = Message268(stream, ++tag);
        c.send(net, index, stream);
        for (int i = 0; i < kClients; ++i) {
            if (!c.reaches[i]) {
                EXPECT_FALSE(clients[i].Received(MSG_SPHERE_COLOUR, kQuietMs)) << c.what << " " << i;
                clients[i].Queue().clear();
                continue;
            }
            std::optional<testclient::ReceivedMessage> got = clients[i].WaitFor(MSG_SPHERE_COLOUR);
            ASSERT_TRUE(got) << c.what << " " << i;
            EXPECT_EQ(got->bytes, expected) << c.what << " " << i;
            EXPECT_EQ(got->PayloadBytes(), Bytes(expected.begin() + 2, expected.end()));
        }
    }

    // Joined no more: nothing to all reaches it.
    net.SetJoined(index[2], false);
    RakNet::BitStream stream;
    Message268(stream, ++tag);
    net.Broadcast(stream);
    EXPECT_TRUE(clients[0].WaitFor(MSG_SPHERE_COLOUR));
    EXPECT_FALSE(clients[2].Received(MSG_SPHERE_COLOUR, kQuietMs));
}

// A joined connection is held by its address, not its index: a new
// connection that RakNet gives the index of a closed joined one gets
// nothing sent to all before the core marks it joined itself.
TEST_F(Loopback, ANewConnectionOnAJoinedIndexGetsNothingSentToAll)
{
    CTestClient stays, leaves, comes;
    ASSERT_NE(m_server.ConnectJoined(stays), kNoPlayerIndex);
    uint32_t left = m_server.ConnectJoined(leaves);
    ASSERT_NE(left, kNoPlayerIndex);
    leaves.Disconnect(true);
    ASSERT_TRUE(WaitForDisconnects(1));
    ASSERT_EQ(m_server.Connect(comes), left) << "RakNet hands out the lowest free index";

    RakNet::BitStream stream;
    Message268(stream, 1);
    m_server.Net().Broadcast(stream);
    EXPECT_TRUE(stays.WaitFor(MSG_SPHERE_COLOUR));
    EXPECT_FALSE(comes.Received(MSG_SPHERE_COLOUR, kQuietMs));
}

TEST_F(Loopback, ReportsConnectionsAndTheirTwoEnds)
{
    CTestClient leaving, dropped;
    uint32_t leavingIndex = m_server.Connect(leaving);
    uint32_t droppedIndex = m_server.Connect(dropped);
    ASSERT_NE(leavingIndex, kNoPlayerIndex);
    ASSERT_NE(droppedIndex, kNoPlayerIndex);
    // RakNet hands out the index before it queues the connection notice.
    ASSERT_TRUE(WaitForEvents(g_connected, 2));
    ASSERT_EQ(g_connected.size(), 2u);
    EXPECT_EQ(g_connected[0].player, leavingIndex);
    EXPECT_EQ(g_connected[0].rawId, static_cast<uint32_t>(ID_NEW_INCOMING_CONNECTION));
    EXPECT_EQ(g_connected[1].player, droppedIndex);

    // The client's own disconnection notice: 145 with raw 21.
    leaving.Disconnect(true);
    ASSERT_TRUE(WaitForDisconnects(1));
    EXPECT_EQ(g_disconnected[0].player, leavingIndex);
    EXPECT_EQ(g_disconnected[0].rawId, static_cast<uint32_t>(ID_DISCONNECTION_NOTIFICATION));

    // A silent close: the client hears nothing, and RakNet reports the
    // connection lost afterwards, when it is already gone.
    m_server.Net().CloseConnection(droppedIndex, true);
    ASSERT_TRUE(WaitForDisconnects(2));
    EXPECT_EQ(g_disconnected[1].player, droppedIndex);
    EXPECT_EQ(g_disconnected[1].rawId, static_cast<uint32_t>(ID_CONNECTION_LOST));
    EXPECT_FALSE(dropped.Received(ID_DISCONNECTION_NOTIFICATION, kQuietMs));
    EXPECT_FALSE(dropped.Received(ID_CONNECTION_LOST, 0));

    // Everything aimed at the gone connection is harmless.
    RakNet::BitStream message;
    Message268(message, 1);
    m_server.Net().Send(droppedIndex, message);
    m_server.Net().CloseConnection(droppedIndex, true);
    m_server.Net().CloseConnection(droppedIndex, false);
    EXPECT_EQ(m_server.Net().GetPlayerPing(droppedIndex), -1);
    m_server.Pump();
    EXPECT_EQ(g_disconnected.size(), 2u);
}

TEST_F(Loopback, NormalCloseSendsTheDisconnectionNotice)
{
    CTestClient client;
    uint32_t index = m_server.Connect(client);
    ASSERT_NE(index, kNoPlayerIndex);
    m_server.Net().CloseConnection(index, false);
    EXPECT_TRUE(client.WaitFor(ID_DISCONNECTION_NOTIFICATION, 3000));
}

TEST_F(Loopback, AnswersAddressAndPingOfAConnection)
{
    CTestClient client;
    uint32_t index = m_server.Connect(client);
    ASSERT_NE(index, kNoPlayerIndex);
    uint32_t ip = m_server.Net().GetPlayerIP(index);
    EXPECT_EQ(ip & 0xFF, 127u);  // first octet in the lowest byte
    EXPECT_EQ(ip >> 24, 1u);

    // RakNet's 65535 before the first measurement never shows.
    int32_t ping = m_server.Net().GetPlayerPing(index);
    for (int waited = 0; ping < 0 && waited < 3000; waited += 10) {
        EXPECT_EQ(ping, -1);
        client.Received(0, 10);
        ping = m_server.Net().GetPlayerPing(index);
    }
    EXPECT_GE(ping, 0);
    EXPECT_LT(ping, 1000);
    EXPECT_EQ(m_server.Net().GetPlayerPing(index + 1), -1);
}

TEST(LoopbackPassword, RakNetDemandsThePasswordWithItsTerminatingZero)
{
    // Refused attempts hold a connection slot for a while inside RakNet.
    CLoopbackServer server(8, 8, "secret");
    ASSERT_TRUE(server.Started());
    struct Case {
        const char* what;
        const char* password;
        int length;
        uint8_t result;
    };
    const Case cases[] = {
        {"wrong", "wrong", 6, ID_INVALID_PASSWORD},
        {"without its zero", "secret", 6, ID_INVALID_PASSWORD},
        {"none", nullptr, 0, ID_INVALID_PASSWORD},
        {"right", "secret", 7, ID_CONNECTION_REQUEST_ACCEPTED},
    };
    for (const Case& c : cases) {
        CTestClient client;
        client.SetPump([&] { server.Pump(); });
        EXPECT_EQ(client.ConnectRaw(server.Port(), c.password, c.length, 5000), c.result) << c.what;
    }

    // An empty password is the single byte 0: a client must still send it.
    server.Net().SetPassword("");
    CTestClient none, empty;
    none.SetPump([&] { server.Pump(); });
    EXPECT_EQ(none.Connect(server.Port(), nullptr), ID_INVALID_PASSWORD);
    EXPECT_NE(server.Connect(empty, ""), kNoPlayerIndex);
}

TEST_F(Loopback, RefusesBannedAddresses)
{
    CNetworkManager& net = m_server.Net();
    net.AddToBanList("127.0.0.1");
    EXPECT_TRUE(net.IsBanned("127.0.0.1"));
    EXPECT_FALSE(net.IsBanned("127.0.0.2"));
    {
        CTestClient client;
        client.SetPump([&] { m_server.Pump(); });
        EXPECT_EQ(client.Connect(m_server.Port()), ID_CONNECTION_BANNED);
    }
    net.RemoveFromBanList("127.0.0.1");
    EXPECT_FALSE(net.IsBanned("127.0.0.1"));
    CTestClient client;
    EXPECT_NE(m_server.Connect(client), kNoPlayerIndex);
}

// The peer has the player cap's slots, so the limit can rise up to the cap
// after the start, and no further.
TEST(LoopbackLimit, MovesTheConnectionLimitWithinTheCap)
{
    CLoopbackServer server(3, 1, "");
    ASSERT_TRUE(server.Started());
    CNetworkManager& net = server.Net();
    EXPECT_EQ(net.GetMaxConnections(), 1u);
    CTestClient first, second, third, fourth;
    ASSERT_NE(server.Connect(first), kNoPlayerIndex);
    second.SetPump([&] { server.Pump(); });
    EXPECT_EQ(second.Connect(server.Port()), ID_NO_FREE_INCOMING_CONNECTIONS);

    net.SetMaxConnections(2);
    EXPECT_EQ(net.GetMaxConnections(), 2u);
    EXPECT_NE(server.Connect(third), kNoPlayerIndex);

    net.SetMaxConnections(50);
    EXPECT_EQ(net.GetMaxConnections(), 3u);
    EXPECT_NE(server.Connect(fourth), kNoPlayerIndex);

    // Lowering keeps the connections there are.
    net.SetMaxConnections(1);
    EXPECT_TRUE(first.IsConnected());
    EXPECT_FALSE(first.Received(ID_DISCONNECTION_NOTIFICATION, kQuietMs));
}

// The datagram hook: a responder sees every datagram first, with its sender,
// and what it answers RakNet never processes.
struct Seen {
    std::atomic<int> answered{0};
    std::atomic<uint32_t> address{0};
    std::atomic<uint16_t> port{0};
};
Seen g_seen;

int32_t AnswerTagged(RakNet::RakNetSocket2* socket, uint32_t address, uint16_t port, uint8_t* data,
                     int32_t length)
{
    if (length < 4 || memcmp(data, "TEST", 4) != 0)
        return 0;
    g_seen.address = address;
    g_seen.port = port;
    ++g_seen.answered;
    memcpy(data, "ECHO", 4);
    RakNet::RNS2_SendParameters reply;
    reply.data = reinterpret_cast<char*>(data);
    reply.length = length;
    reply.systemAddress.address.addr4.sin_family = AF_INET;
    reply.systemAddress.address.addr4.sin_addr.s_addr = address;
    reply.systemAddress.SetPortHostOrder(port);
    socket->Send(&reply, __FILE__, __LINE__);
    return 1;
}

class DatagramHook : public Loopback {
protected:
    void SetUp() override
    {
        Loopback::SetUp();
        CNetworkManager::SetDatagramResponder(AnswerTagged);
        g_seen.answered = 0;
    }
    void TearDown() override { CNetworkManager::SetDatagramResponder(nullptr); }
};

TEST_F(DatagramHook, OffersEveryDatagramToTheResponderFirst)
{
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(local);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)), 0);
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len), 0);
    timeval timeout{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    server.sin_port = htons(m_server.Port());

    // Many answered datagrams: each receive buffer goes back to RakNet's
    // pool (a leak would show under the leak checker).
    constexpr int kQueries = 200;
    const char query[] = "TEST-query";
    for (int i = 0; i < kQueries; ++i) {
        ASSERT_EQ(sendto(fd, query, sizeof(query), 0, reinterpret_cast<sockaddr*>(&server),
                         sizeof(server)),
                  static_cast<ssize_t>(sizeof(query)));
        char reply[64] = {};
        ASSERT_EQ(recv(fd, reply, sizeof(reply), 0), static_cast<ssize_t>(sizeof(query))) << i;
        EXPECT_STREQ(reply, "ECHO-query");
    }
    close(fd);
    EXPECT_EQ(g_seen.answered.load(), kQueries);
    EXPECT_EQ(g_seen.address.load(), htonl(INADDR_LOOPBACK));
    EXPECT_EQ(g_seen.port.load(), ntohs(local.sin_port));

    // What the responder leaves alone RakNet processes as ever.
    CTestClient client;
    EXPECT_NE(m_server.Connect(client), kNoPlayerIndex);
}

}  // namespace
