// The server query end to end: raw datagrams to a real RakNet socket whose
// datagram hook is the responder, answered from a published snapshot.
#include "core/server_query.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/server.h"
#include "support/player_world.h"
#include "support/test_server.h"
#include "testclient/query_client.h"
#include "testclient/test_client.h"

namespace {

using testclient::CQueryClient;
using testclient::QueryRequest;

constexpr int kQuietMs = 300;

void Append(Bytes& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
}
void AppendLe(Bytes& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Every slot holds a player of the longest name: the longest list reply.
QuerySnapshot LongestNames()
{
    QuerySnapshot snapshot;
    for (uint32_t slot = 0; slot < kMaxConnectionSlots; ++slot)
        snapshot.AddPlayer(slot, std::string(23, static_cast<char>('A' + slot % 26)).c_str());
    return snapshot;
}

// The first 11 bytes of a reply to the request.
Bytes ReplyHeader(const Bytes& request)
{
    Bytes header(request.begin(), request.begin() + kQueryHeaderSize);
    std::copy_n("OL04", 4, header.begin());
    return header;
}

class ServerQuery : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_loopback.Started());
        CNetworkManager::SetDatagramResponder(HandleServerQuery);
        g_ServerQuery.Publish(QuerySnapshot{});
        ASSERT_TRUE(m_query.IsOpen());
    }
    void TearDown() override { CNetworkManager::SetDatagramResponder(nullptr); }

    // The reply to a request, or nothing.
    std::optional<Bytes> Ask(const Bytes& request, int timeoutMs = 2000)
    {
        EXPECT_TRUE(m_query.Send(request));
        return m_query.Receive(timeoutMs);
    }

    CLoopbackServer m_loopback{4, 4, ""};
    CServer m_server{CServer::DefaultsOnly{}};
    CQueryClient m_query{m_loopback.Port()};
};

TEST_F(ServerQuery, InfoReplyShowsTheSettingsLittleEndian)
{
    m_server.SetServerName("Sandy's Place");
    m_server.SetServerPassword("secret");
    m_server.SetGameModeText("");
    m_server.SetMaxPlayers(32);
    QuerySnapshot snapshot;
    snapshot.CopySettings(m_server);
    snapshot.AddPlayer(3, "one");
    snapshot.AddPlayer(60, "two");
    g_ServerQuery.Publish(snapshot);

    // Address and port bytes are echoed whatever they hold.
    const Bytes request = QueryRequest("OSTL", 0xFF0080C0, 0x00FE, 'i');
    std::optional<Bytes> reply = Ask(request);
    ASSERT_TRUE(reply);
    const Bytes expected = {
        'O', 'L', '0', '4', 0xC0, 0x80, 0x00, 0xFF, 0xFE, 0x00, 'i',
        '0', '4', 'r', 'e', 'l', '0', '0', '2', 0, 0, 0, 0,  // version, 12 bytes
        1,                                                    // password
        2, 0,                                                 // players
        32, 0,                                                // max players
        13, 0, 0, 0, 'S', 'a', 'n', 'd', 'y', '\'', 's', ' ', 'P', 'l', 'a', 'c', 'e',
        0, 0, 0, 0,  // empty game mode: the map name follows at once
        8, 0, 0, 0, 'S', 'a', 'n', 'd', 'r', 'e', 't', 'h'};
    EXPECT_EQ(*reply, expected);
}

TEST_F(ServerQuery, InfoReplyAtItsLongest)
{
    char line[128];
    snprintf(line, sizeof(line), "mapname %s", std::string(70, 'm').c_str());
    m_server.ParseConfigLine(line);
    snprintf(line, sizeof(line), "version %s", std::string(20, 'v').c_str());
    m_server.ParseConfigLine(line);
    m_server.SetServerName(std::string(200, 'n').c_str());
    m_server.SetGameModeText(std::string(90, 'g').c_str());
    QuerySnapshot snapshot;
    snapshot.CopySettings(m_server);
    g_ServerQuery.Publish(snapshot);

    const Bytes request = QueryRequest("OSTL", 0x0100007F, 0x1234, 'i');
    std::optional<Bytes> reply = Ask(request);
    ASSERT_TRUE(reply);
    Bytes expected = ReplyHeader(request);
    Append(expected, std::string(11, 'v'));
    expected.push_back(0);
    expected.push_back(0);
    AppendLe(expected, 0, 2);
    AppendLe(expected, 50, 2);
    for (auto [length, fill] : {std::pair{127, 'n'}, {63, 'g'}, {63, 'm'}}) {
        AppendLe(expected, static_cast<uint32_t>(length), 4);
        Append(expected, std::string(static_cast<size_t>(length), fill));
    }
    EXPECT_EQ(reply->size(), kMaxInfoReplySize);
    EXPECT_EQ(*reply, expected);
}

TEST_F(ServerQuery, ClientListGivesTheNamesInSlotOrder)
{
    const Bytes request = QueryRequest("OSTL", 0x04030201, 0x0605, 'c');
    std::optional<Bytes> empty = Ask(request);
    ASSERT_TRUE(empty);
    Bytes expected = ReplyHeader(request);
    AppendLe(expected, 0, 2);
    EXPECT_EQ(*empty, expected);
    EXPECT_EQ(empty->size(), 13u);

    QuerySnapshot snapshot;
    const std::string longest(23, 'L');
    EXPECT_TRUE(snapshot.AddPlayer(99, "Last"));
    EXPECT_TRUE(snapshot.AddPlayer(0, (longest + "cut").c_str()));
    EXPECT_TRUE(snapshot.AddPlayer(42, "Mid"));
    EXPECT_FALSE(snapshot.AddPlayer(42, "Again"));
    EXPECT_FALSE(snapshot.AddPlayer(100, "Outside"));
    g_ServerQuery.Publish(snapshot);
    std::optional<Bytes> reply = Ask(request);
    ASSERT_TRUE(reply);
    expected = ReplyHeader(request);
    AppendLe(expected, 3, 2);
    for (const std::string& name : {longest, std::string("Mid"), std::string("Last")}) {
        expected.push_back(static_cast<uint8_t>(name.size()));
        Append(expected, name);
    }
    EXPECT_EQ(*reply, expected);
}

TEST_F(ServerQuery, ClientListAtItsLongest)
{
    g_ServerQuery.Publish(LongestNames());
    std::optional<Bytes> reply = Ask(QueryRequest("OSTL", 0, 0, 'c'));
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->size(), kMaxClientListReplySize);
    EXPECT_EQ((*reply)[11], 100);
    EXPECT_EQ((*reply)[12], 0);
    EXPECT_EQ((*reply)[13 + 24 * 99], 23);
    EXPECT_EQ(reply->back(), 'A' + 99 % 26);
}

TEST_F(ServerQuery, PingEchoesItsFifteenBytes)
{
    const Bytes request = QueryRequest("OSTL", 0xDDCCBBAA, 0xFFEE, 'p', {9, 8, 7, 6});
    std::optional<Bytes> reply = Ask(request);
    ASSERT_TRUE(reply);
    Bytes expected = request;
    std::copy_n("OL04", 4, expected.begin());
    EXPECT_EQ(*reply, expected);
}

// What is no query gets no reply: a ping sent right after each is the first
// thing that comes back.
TEST_F(ServerQuery, LeavesWhatIsNoQueryUnanswered)
{
    const struct {
        const char* what;
        Bytes datagram;
    } cases[] = {
        {"10 bytes", Bytes{'O', 'S', 'T', 'L', 1, 2, 3, 4, 5, 6}},
        {"lower-case tag", QueryRequest("ostl", 0, 0, 'i')},
        {"other tag", QueryRequest("OSTX", 0, 0, 'c')},
        {"ping of 14 bytes", QueryRequest("OSTL", 0, 0, 'p', {1, 2, 3})},
        {"ping of 16 bytes", QueryRequest("OSTL", 0, 0, 'p', {1, 2, 3, 4, 5})},
        {"ping of 11 bytes", QueryRequest("OSTL", 0, 0, 'p')},
        {"unknown opcode", QueryRequest("OSTL", 0, 0, 'x')},
        {"upper-case opcode", QueryRequest("OSTL", 0, 0, 'I')},
    };
    const Bytes ping = QueryRequest("OSTL", 0x11111111, 0x2222, 'p', {3, 3, 3, 3});
    for (const auto& c : cases) {
        ASSERT_TRUE(m_query.Send(c.datagram)) << c.what;
        std::optional<Bytes> reply = Ask(ping);
        ASSERT_TRUE(reply) << c.what;
        EXPECT_EQ(reply->size(), kQueryPingSize) << c.what;
        EXPECT_EQ((*reply)[4], 0x11) << c.what;
        EXPECT_FALSE(m_query.Receive(kQuietMs)) << c.what;
    }
    // RakNet still takes connections.
    testclient::CTestClient client;
    EXPECT_NE(m_loopback.Connect(client), kNoPlayerIndex);
}

// The frame publishes the settings the plugins may have changed meanwhile.
TEST_F(ServerQuery, FrameRefreshesTheSnapshot)
{
    m_server.SetGameModeText("Racing");
    m_server.Process();
    std::optional<Bytes> reply = Ask(QueryRequest("OSTL", 0, 0, 'i'));
    ASSERT_TRUE(reply);
    const std::string text(reply->begin(), reply->end());
    EXPECT_NE(text.find(std::string("\x06\0\0\0Racing", 10)), std::string::npos);
    EXPECT_EQ(text.substr(28, 17), std::string("\x0D\0\0\0Ostrel Server", 17));
}

// The players of the pool, joined by real clients, as the frame publishes
// them: names in slot order, and the count in both replies.
TEST(ServerQueryPlayers, ListsThePlayersOfThePool)
{
    CPlayerWorld world;
    ASSERT_TRUE(world.Started());
    CNetworkManager::SetDatagramResponder(HandleServerQuery);
    testclient::CTestClient alice, bob, carol;
    CPlayer* a = world.Join(alice, "Alice");
    CPlayer* b = world.Join(bob, "Bob");
    CPlayer* c = world.Join(carol, "Carol_Carol_Carol_Carol");
    ASSERT_TRUE(a && b && c);
    const uint32_t aliceSlot = a->GetId(), carolSlot = c->GetId();
    EXPECT_TRUE(world.Pool().Delete(b->GetId(), 1));
    world.Server().Process();

    CQueryClient query(world.Loopback().Port());
    const Bytes list = QueryRequest("OSTL", 0, 0, 'c');
    ASSERT_TRUE(query.Send(list));
    std::optional<Bytes> reply = query.Receive();
    ASSERT_TRUE(reply);
    Bytes expected = ReplyHeader(list);
    AppendLe(expected, 2, 2);
    ASSERT_LT(aliceSlot, carolSlot);
    for (const char* name : {"Alice", "Carol_Carol_Carol_Carol"}) {
        expected.push_back(static_cast<uint8_t>(strlen(name)));
        Append(expected, name);
    }
    EXPECT_EQ(*reply, expected);

    ASSERT_TRUE(query.Send(QueryRequest("OSTL", 0, 0, 'i')));
    std::optional<Bytes> info = query.Receive();
    ASSERT_TRUE(info);
    ASSERT_GT(info->size(), 28u);
    EXPECT_EQ((*info)[24], 2);
    EXPECT_EQ((*info)[25], 0);

    // A player who joins shows from the next frame on.
    testclient::CTestClient dave;
    ASSERT_TRUE(world.Join(dave, "Dave"));
    world.Server().Process();
    ASSERT_TRUE(query.Send(list));
    reply = query.Receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)[11], 3);
    EXPECT_NE(std::string(reply->begin(), reply->end()).find("\x04" "Dave"), std::string::npos);
    CNetworkManager::SetDatagramResponder(nullptr);
}

// A responder of the test's own: its budgets start full whatever other
// tests asked before.
CServerQuery* g_pResponder = nullptr;
int32_t AnswerWithTestResponder(RakNet::RakNetSocket2* socket, uint32_t address, uint16_t port,
                                uint8_t* data, int32_t length)
{
    return g_pResponder->Answer(socket, address, port, data, length);
}

// One address floods all three queries, as fast as a loopback socket takes
// them, and draws its burst and then the refill rate in reply bytes, while
// another address asking at a browser's pace has every query answered.
// Every source's budget is its IPv4 address (127.0.0.2 and .3 both route
// over loopback).
TEST(ServerQueryBudget, FloodIsHeldWhileABrowserIsAnswered)
{
    using Clock = std::chrono::steady_clock;
    CLoopbackServer loopback{4, 4, ""};
    ASSERT_TRUE(loopback.Started());
    auto responder = std::make_unique<CServerQuery>();
    responder->Publish(LongestNames());
    g_pResponder = responder.get();
    CNetworkManager::SetDatagramResponder(AnswerWithTestResponder);
    CQueryClient flooder(loopback.Port(), "127.0.0.2");
    CQueryClient browser(loopback.Port(), "127.0.0.3");
    ASSERT_TRUE(flooder.IsOpen() && browser.IsOpen());

    const Bytes flood[] = {QueryRequest("OSTL", 0, 0, 'c'), QueryRequest("OSTL", 0, 0, 'i'),
                           QueryRequest("OSTL", 0, 0, 'p', {0, 0, 0, 0})};
    uint64_t floodBytes = 0;
    uint32_t floodReplies = 0, floodSent = 0;
    auto takeFloodReplies = [&](int waitMs) {
        while (std::optional<Bytes> reply = flooder.Receive(waitMs)) {
            floodBytes += reply->size() + CQueryBudget::kDatagramOverhead;
            ++floodReplies;
        }
    };
    uint32_t browserAsked = 0, browserAnswered = 0;
    auto browse = [&] {
        // Each query is told by the address bytes its reply echoes.
        for (char opcode : {'i', 'c', 'p'}) {
            ++browserAsked;
            Bytes request = QueryRequest("OSTL", browserAsked, 0, opcode,
                                         opcode == 'p' ? Bytes(4, 0) : Bytes{});
            ASSERT_TRUE(browser.Send(request));
            std::optional<Bytes> reply = browser.Receive(2000);
            if (reply && reply->size() > kQueryHeaderSize && (*reply)[4] == browserAsked % 256 &&
                (*reply)[10] == opcode)
                ++browserAnswered;
        }
    };

    const Clock::time_point start = Clock::now();
    Clock::time_point nextBrowse = start;
    while (Clock::now() - start < std::chrono::seconds(1)) {
        for (int i = 0; i < 5; ++i)
            flooder.Send(flood[floodSent++ % 3]);
        takeFloodReplies(0);
        if (Clock::now() >= nextBrowse) {
            // Room in the server's socket buffer, which the flood may
            // have filled: a datagram the kernel drops is no refusal.
            takeFloodReplies(5);
            browse();
            nextBrowse += std::chrono::milliseconds(250);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    takeFloodReplies(300);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    CNetworkManager::SetDatagramResponder(nullptr);

    EXPECT_GE(floodReplies, 30u) << "the burst";
    const double allowed = CQueryBudget::kCapacity + CQueryBudget::kBytesPerSecond * seconds +
                           kMaxClientListReplySize + CQueryBudget::kDatagramOverhead;
    EXPECT_LE(static_cast<double>(floodBytes), allowed)
        << floodReplies << " replies of " << floodSent << " in " << seconds << " s";
    EXPECT_GE(browserAsked, 9u);
    EXPECT_EQ(browserAnswered, browserAsked);
    // RakNet, to which the flood never went, still takes connections.
    testclient::CTestClient client;
    EXPECT_NE(loopback.Connect(client), kNoPlayerIndex);
}

}  // namespace
