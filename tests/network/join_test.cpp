// The join handshake and the connection lifecycle end to end: test clients
// connect over loopback to a core whose frames run in their waits, send the
// join request and the quit as the game client does, and the probe plugin
// records the events and acts inside them.
#include "network/join_handlers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <MessageIdentifiers.h>
#include <RakPeerInterface.h>

#include "core/globals.h"
#include "core/spawn_class.h"
#include "platform/platform.h"
#include "shared/network_manager.h"
#include "support/joining_world.h"

namespace {

using testclient::CTestClient;
using testing::HasSubstr;
using testing::Not;

std::string Id(uint32_t index) { return std::to_string(index); }

std::vector<int32_t> Ids(const std::vector<Wire>& wires)
{
    std::vector<int32_t> ids;
    for (const Wire& wire : wires)
        ids.push_back(wire.id);
    return ids;
}

class Join : public JoiningWorld {
protected:
    // How long RakNet waits for a silent client, cut for the tests of loss.
    static constexpr RakNet::TimeMS kLossTimeoutMs = 2000;
    static constexpr int kRakNetWaitMs = 15000;

    // Waits, running no frame, until RakNet has let the connection at the
    // index go and given the index to the next client's new connection;
    // the server has taken in neither. False when that does not happen.
    bool TakeOverIndex(uint32_t index, CTestClient& next)
    {
        RakNet::RakPeerInterface* peer = world->Loopback().Net().GetPeer();
        if (!WaitWithoutFrames([&] {
                return peer->GetSystemAddressFromIndex(index) == RakNet::UNASSIGNED_SYSTEM_ADDRESS;
            }) ||
            next.Connect(world->Loopback().Port()) != ID_CONNECTION_REQUEST_ACCEPTED)
            return false;
        RakNet::SystemAddress address("127.0.0.1", next.LocalPort());
        return WaitWithoutFrames([&] { return peer->GetSystemAddressFromIndex(index) == address; });
    }

    // Bob's join request, then frames until the server answers it: the
    // answer's identifier, or 0.
    int32_t JoinAnswer(CTestClient& client)
    {
        Send(client, MSG_JOIN_REQUEST, Request("Bob"));
        client.SetPump([this] { Server().Process(); });
        std::optional<testclient::ReceivedMessage> answer =
            client.WaitForAny({MSG_SERVER_INFO, MSG_JOIN_REFUSED}, kWaitMs);
        return answer ? answer->id : 0;
    }

    static bool WaitWithoutFrames(const std::function<bool()>& done)
    {
        for (int waited = 0; waited < kRakNetWaitMs && !done(); ++waited)
            platform::SleepMs(1);
        return done();
    }

    RakNet::RakPeerInterface* Peer() { return world->Loopback().Net().GetPeer(); }

    // A packet taken out of the server's queue before any frame saw it; it
    // goes back to RakNet's pool unless it is pushed back.
    struct PacketReturn {
        RakNet::RakPeerInterface* peer;
        void operator()(RakNet::Packet* packet) const { peer->DeallocatePacket(packet); }
    };
    using TakenPacket = std::unique_ptr<RakNet::Packet, PacketReturn>;

    // Waits, running no frame, for the first packet that begins with the
    // byte, and takes it out of the queue; those before it are thrown away.
    // Null when none comes.
    TakenPacket Take(uint8_t first)
    {
        TakenPacket taken(nullptr, PacketReturn{Peer()});
        WaitWithoutFrames([&] {
            while (!taken) {
                RakNet::Packet* packet = Peer()->Receive();
                if (!packet)
                    return false;
                if (packet->data[0] == first)
                    taken.reset(packet);
                else
                    Peer()->DeallocatePacket(packet);
            }
            return true;
        });
        return taken;
    }

    // Puts the packet at the end of the server's queue, as RakNet delivered
    // it.
    void PushBack(TakenPacket& packet) { Peer()->PushBackPacket(packet.release(), false); }

    // RakNet's report that the connection the packet came from was lost.
    TakenPacket LossOf(const RakNet::Packet& from)
    {
        TakenPacket loss(Peer()->AllocatePacket(1), PacketReturn{Peer()});
        loss->data[0] = ID_CONNECTION_LOST;
        loss->systemAddress = from.systemAddress;
        loss->guid = from.guid;
        return loss;
    }
};

// Holds the server's RakNet update thread at the top of its cycle, through
// RakNet's own hook there: nothing more reaches the queue, and a close the
// server asks for is not carried out until the hold ends. It ends as the
// object goes, whatever the test's outcome; the hook stays, and lets the
// thread through.
class CUpdateHold {
public:
    explicit CUpdateHold(RakNet::RakPeerInterface* peer)
    {
        s_bHeld = true;
        peer->SetUserUpdateThread(&Hook, nullptr);
    }
    ~CUpdateHold() { s_bHeld = false; }
    CUpdateHold(const CUpdateHold&) = delete;
    CUpdateHold& operator=(const CUpdateHold&) = delete;

    // The thread waits in the hook, so the cycle it was in has ended.
    static bool Holding() { return s_bHolding; }

private:
    static void Hook(RakNet::RakPeerInterface*, void*)
    {
        s_bHolding = s_bHeld.load();
        while (s_bHeld)
            platform::SleepMs(1);
        s_bHolding = false;
    }

    static inline std::atomic<bool> s_bHeld{false};
    static inline std::atomic<bool> s_bHolding{false};
};

// The joiner's sequence as far as the tables hold anything: the server
// information, his options and the world blocks, then the players already
// in; they receive him, under his replaced name, and the announcement
// follows for everyone.
TEST_F(Join, JoinerReceivesTheJoinSequenceAndTheOthersHim)
{
    CTestClient aliceClient, bobClient;
    CPlayer* alice = JoinAs(aliceClient, "Alice");
    ASSERT_NE(alice, nullptr);
    const std::vector<int32_t> start = {MSG_SERVER_INFO, MSG_SET_OPTIONS, MSG_WORLD_SETTINGS,
                                        MSG_TIME, MSG_CLIENT_SETTINGS_BLOCK};
    std::vector<int32_t> atAlice = start;
    atAlice.push_back(MSG_CLIENT_MESSAGE);
    EXPECT_EQ(Ids(DrainWires(aliceClient, alice->GetId())), atAlice);

    events.clear();
    CPlayer* bob = JoinAs(bobClient, "Bo b");
    ASSERT_NE(bob, nullptr);
    EXPECT_STREQ(bob->GetName(), "Bo_b");
    EXPECT_STREQ(bob->GetUniqueId1(), "uid-1");
    EXPECT_STREQ(bob->GetUniqueId2(), "uid-2");
    std::vector<int32_t> atBob = start;
    atBob.insert(atBob.end(), {MSG_PLAYER_INFO, MSG_CLIENT_MESSAGE});
    EXPECT_EQ(Ids(DrainWires(bobClient, bob->GetId())), atBob);
    std::vector<Wire> toAlice = DrainWires(aliceClient, alice->GetId());
    ASSERT_EQ(toAlice.size(), 2u);
    const Bytes info = {0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0x63};
    EXPECT_EQ(toAlice[0],
              (Wire{MSG_PLAYER_INFO, Concat({U32(bob->GetKey()), info, {4, 'B', 'o', '_', 'b'}})}));
    EXPECT_EQ(toAlice[1].id, MSG_CLIENT_MESSAGE);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].slot, kIncomingConnectionEvent);
    EXPECT_EQ(events[1].slot, kConnectEvent);
    EXPECT_EQ(events[1].args[0], static_cast<int32_t>(bob->GetId()));
}

// What goes to all reaches the joined players and no connection still in
// its handshake: Carol, connected, gets neither Alice's death nor a model's
// handling rule. Her first message is her server information; her join
// sequence brings the rule, and from there on, her own connect event
// included, what goes to all reaches her too.
TEST_F(Join, WhatGoesToAllReachesTheJoinedPlayersAlone)
{
    CTestClient aliceClient, carolClient;
    CPlayer* alice = JoinAs(aliceClient, "Alice");
    ASSERT_NE(alice, nullptr);
    uint32_t carol = Connect(carolClient);
    ASSERT_NE(carol, kNoPlayerIndex);
    Server().SetRunning(true);
    const SpawnClass spawnClass = {3, 40, 0x11223344, CVector(10, 20, 30), 90.0f, {}, {}};
    ASSERT_EQ(Server().AddSpawnClass(&spawnClass), 0);
    SendSettled(aliceClient, MSG_SPAWN_REQUEST, {});
    SendSettled(aliceClient, MSG_SPAWN, {});
    ASSERT_TRUE(alice->IsSpawned());
    DrainWires(aliceClient, alice->GetId());

    PluginFunctionTable& fn = *Probe().functions;
    SendSettled(aliceClient, MSG_DEATH_REPORT, {22, 255, 3});
    ASSERT_EQ(fn.SetHandlingRule(130, 1, 2.5), 1u);
    std::vector<Wire> atAlice = DrainWires(aliceClient, alice->GetId());
    std::vector<Wire> rule = Only(atAlice, MSG_HANDLING_RULES);
    EXPECT_EQ(Only(atAlice, MSG_PLAYER_DEATH).size(), 1u);
    ASSERT_EQ(rule.size(), 1u);
    EXPECT_EQ(DrainWires(carolClient, carol), std::vector<Wire>{});

    action = [&](ProbeControl& probe) {
        if (probe.last.slot == kConnectEvent)
            fn.SetHandlingRule(131, 2, 1.0);
    };
    SendJoin(carolClient, carol, Request("Carol"));
    ASSERT_EQ(State(carol), CLIENT_STATE_JOINED);
    std::vector<Wire> atCarol = DrainWires(carolClient, carol);
    EXPECT_EQ(Ids(atCarol), (std::vector<int32_t>{MSG_SERVER_INFO, MSG_SET_OPTIONS, MSG_WORLD_SETTINGS,
                                                  MSG_TIME, MSG_CLIENT_SETTINGS_BLOCK, MSG_PLAYER_INFO,
                                                  MSG_HANDLING_RULES, MSG_CLIENT_MESSAGE,
                                                  MSG_HANDLING_RULES}));
    std::vector<Wire> rules = Only(atCarol, MSG_HANDLING_RULES);
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0], rule[0]) << "what she missed comes with her join sequence";
    EXPECT_EQ(Only(DrainWires(aliceClient, alice->GetId()), MSG_HANDLING_RULES),
              std::vector<Wire>{rules[1]});
}

TEST_F(Join, EveryVersionOfTheSeriesJoins)
{
    for (uint32_t version : {66210u, 66219u}) {
        CTestClient client;
        uint32_t index = Connect(client);
        ASSERT_NE(index, kNoPlayerIndex);
        MsgJoinRequest request = Request("Player");
        request.m_nVersion = version;
        SendJoin(client, index, request);
        EXPECT_EQ(State(index), CLIENT_STATE_JOINED) << version;
        Server().KickPlayer(index, false);
    }
}

struct RefusedJoin {
    const char* what;
    std::function<void(MsgJoinRequest&)> change;
    uint8_t code;
    const char* line;  // after "Kicking connecting player at ID <index>, "
};

// Each refusal with its code in 175, its line and a close with RakNet's
// notice; Alice has joined before.
TEST_F(Join, RefusalsCarryTheirCodeAndLine)
{
    auto version = [](uint32_t v) { return [v](MsgJoinRequest& r) { r.m_nVersion = v; }; };
    auto name = [](std::string n) { return [n](MsgJoinRequest& r) { r.m_Name = n; }; };
    const std::vector<RefusedJoin> cases = {
        {"older version", version(66209), JOIN_REFUSED_OLD_VERSION,
         "version is 66209 (current 66215), using older version."},
        {"newer version", version(66220), JOIN_REFUSED_NEW_VERSION,
         "version is 66220 (current 66215), using newer version."},
        {"version as signed", version(0xFFFFFFFF), JOIN_REFUSED_NEW_VERSION,
         "version is -1 (current 66215), using newer version."},
        {"version before magic",
         [](MsgJoinRequest& r) {
             r.m_nVersion = 1;
             r.m_nMagic = 0;
         },
         JOIN_REFUSED_OLD_VERSION, "version is 1 (current 66215), using older version."},
        {"magic", [](MsgJoinRequest& r) { r.m_nMagic = kJoinRequestMagic + 1; },
         JOIN_REFUSED_MAGIC, "wrong magic code."},
        {"name of 25", name(std::string(25, 'n')), JOIN_REFUSED_NAME, "nickname too long."},
        {"name of 24", name(std::string(24, 'n')), JOIN_REFUSED_NAME, "invalid nickname."},
        {"name of 1", name("n"), JOIN_REFUSED_NAME, "invalid nickname."},
        {"empty name", name(""), JOIN_REFUSED_NAME, "invalid nickname."},
        {"taken name in other case", name("aLICE"), JOIN_REFUSED_NAME_IN_USE,
         "name already in use."},
        {"no unique id 1", [](MsgJoinRequest& r) { r.m_bHasUniqueId1 = false; },
         JOIN_REFUSED_UNIQUE_ID, "no unique id (v1)."},
        {"empty unique id 1", [](MsgJoinRequest& r) { r.m_UniqueId1.clear(); },
         JOIN_REFUSED_UNIQUE_ID, "no unique id (v1)."},
        {"no unique id 2", [](MsgJoinRequest& r) { r.m_bHasUniqueId2 = false; },
         JOIN_REFUSED_UNIQUE_ID, "no unique id (v2)."},
        {"empty unique id 2", [](MsgJoinRequest& r) { r.m_UniqueId2.clear(); },
         JOIN_REFUSED_UNIQUE_ID, "no unique id (v2)."},
        {"plugin veto", [this](MsgJoinRequest&) { Probe().results[kIncomingConnectionEvent] = 0; },
         JOIN_REFUSED_LOGIN, "user 'Bob' login failed."},
    };
    CTestClient aliceClient;
    ASSERT_NE(JoinAs(aliceClient, "Alice"), nullptr);
    for (const RefusedJoin& refused : cases) {
        SCOPED_TRACE(refused.what);
        CTestClient client;
        uint32_t index = Connect(client);
        ASSERT_NE(index, kNoPlayerIndex);
        MsgJoinRequest request = Request("Bob");
        refused.change(request);
        std::string log = Logged([&] { SendJoin(client, index, request); });
        EXPECT_EQ(log, "Kicking connecting player at ID " + Id(index) + ", " + refused.line + "\n");
        std::optional<testclient::ReceivedMessage> code = client.WaitFor(MSG_JOIN_REFUSED);
        ASSERT_TRUE(code);
        EXPECT_EQ(code->PayloadBytes(), Bytes{refused.code});
        EXPECT_TRUE(client.WaitFor(ID_DISCONNECTION_NOTIFICATION));
        EXPECT_EQ(State(index), CLIENT_STATE_NONE);
        EXPECT_EQ(Pool().Get(index), nullptr);
        Probe().results[kIncomingConnectionEvent] = 1;
    }
    EXPECT_TRUE(EventsOf(kConnectEvent).size() == 1) << "Alice's only";
}

// A player already in the slot (his removal still pending) makes the
// creation fail.
TEST_F(Join, SlotStillInUseIsAServerError)
{
    CTestClient client;
    uint32_t index = Connect(client);
    ASSERT_NE(index, kNoPlayerIndex);
    std::string ghost = "Ghost";
    ASSERT_TRUE(Pool().Create(index, ghost.data(), "g1", "g2"));
    std::string log = Logged([&] { SendJoin(client, index, Request("Bob")); });
    EXPECT_THAT(log,
                HasSubstr("Kicking connecting player at ID " + Id(index) + ", unknown error.\n"));
    std::optional<testclient::ReceivedMessage> code = client.WaitFor(MSG_JOIN_REFUSED);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->PayloadBytes(), Bytes{JOIN_REFUSED_SERVER_ERROR});
    EXPECT_EQ(State(index), CLIENT_STATE_NONE);
    EXPECT_EQ(Pool().Get(index), nullptr) << "the refusal's kick removes what holds the slot";
}

// The plugin gets the name after the name rule, the password as read and
// the dotted address. A password or unique id longer than what is kept is
// read whole, so the fields behind it arrive intact.
TEST_F(Join, LongTextsAreCutAndTheFieldsBehindThemStayInPlace)
{
    CTestClient client;
    uint32_t index = Connect(client);
    ASSERT_NE(index, kNoPlayerIndex);
    MsgJoinRequest request = Request("Al ice");
    request.m_Password = std::string(200, 'p');
    request.m_UniqueId1 = std::string(100, 'a');
    request.m_UniqueId2 = "second";
    SendJoin(client, index, request);
    ASSERT_EQ(State(index), CLIENT_STATE_JOINED);
    CPlayer* player = Pool().Get(index);
    ASSERT_NE(player, nullptr);
    EXPECT_STREQ(player->GetUniqueId1(), std::string(40, 'a').c_str());
    EXPECT_STREQ(player->GetUniqueId2(), "second");
    std::vector<ProbeEvent> incoming = EventsOf(kIncomingConnectionEvent);
    ASSERT_EQ(incoming.size(), 1u);
    EXPECT_STREQ(incoming[0].texts[0], "Al_ice");
    EXPECT_EQ(incoming[0].texts[1], std::string(kJoinMaxPasswordLength, 'p'));
    EXPECT_STREQ(incoming[0].texts[2], "127.0.0.1");
}

// A connection that a plugin closes during the join never becomes a
// player: inside OnIncomingConnection nothing more happens; inside
// OnPlayerConnect the join ends as a server error.
TEST_F(Join, ConnectionClosedByAPluginDuringTheJoin)
{
    CTestClient early;
    uint32_t index = Connect(early);
    ASSERT_NE(index, kNoPlayerIndex);
    action = [index](ProbeControl& probe) {
        if (probe.last.slot == kIncomingConnectionEvent)
            probe.functions->KickPlayer(static_cast<int32_t>(index));
    };
    EXPECT_EQ(Logged([&] { SendJoin(early, index, Request("Early")); }), "");
    EXPECT_TRUE(early.WaitFor(ID_DISCONNECTION_NOTIFICATION));
    EXPECT_FALSE(early.Received(MSG_SERVER_INFO, 0));
    EXPECT_FALSE(early.Received(MSG_JOIN_REFUSED, 0));
    EXPECT_EQ(State(index), CLIENT_STATE_NONE);
    EXPECT_EQ(Pool().Get(index), nullptr);
    EXPECT_TRUE(EventsOf(kConnectEvent).empty());

    CTestClient late;
    index = Connect(late);
    ASSERT_NE(index, kNoPlayerIndex);
    action = [](ProbeControl& probe) {
        if (probe.last.slot == kConnectEvent)
            probe.functions->KickPlayer(probe.last.args[0]);
    };
    EXPECT_THAT(Logged([&] { SendJoin(late, index, Request("Late")); }),
                HasSubstr("Kicking connecting player at ID " + Id(index) + ", unknown error.\n"));
    EXPECT_TRUE(late.WaitFor(MSG_KICK_NOTICE)) << "after his join sequence";
    EXPECT_EQ(State(index), CLIENT_STATE_NONE);
    EXPECT_EQ(Pool().Get(index), nullptr);
}

// A message in the wrong state: the guard's line and a silent kick; a
// joined player leaves as kicked.
TEST_F(Join, MessagesInTheWrongStateAreKickedSilently)
{
    CTestClient aliceClient, bobClient;
    CPlayer* alice = JoinAs(aliceClient, "Alice");
    ASSERT_NE(alice, nullptr);
    uint32_t a = alice->GetId();
    uint32_t b = Connect(bobClient);
    ASSERT_NE(b, kNoPlayerIndex);
    events.clear();

    std::string log = Logged([&] {
        // Alice is joined, so SendJoin does not wait: the line comes first
        // only once her kick is seen.
        SendJoin(aliceClient, a, Request("Alice"));
        RunUntil([&] { return State(a) == CLIENT_STATE_NONE; });
        bobClient.Send(MSG_QUIT, {DISCONNECT_QUIT});
        RunUntil([&] { return State(b) == CLIENT_STATE_NONE; });
        // Messages still queued from a connection kicked earlier in the
        // frame.
        world->Loopback().Net().RouteMessage(b, MSG_JOIN_REQUEST, nullptr, 0);
        world->Loopback().Net().RouteMessage(b, MSG_QUIT, nullptr, 0);
    });
    EXPECT_EQ(log,
              "Kicking player ID " + Id(a) + ", tried to send join packet when already joined.\n"
              "Player 'Alice' ID " + Id(a) + " disconnected (kicked).\n"
              "Kicking player ID " + Id(b) +
                  ", tried to send a non-join packet when not yet joined.\n"
                  "Kicking player ID " + Id(b) +
                  ", no record of such connection ID exists (when processing join packet).\n"
                  "Kicking player ID " + Id(b) + ", no record of such connection ID exists.\n");
    EXPECT_EQ(Pool().Get(a), nullptr);
    std::vector<ProbeEvent> left = EventsOf(kDisconnectEvent);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].args[1], DISCONNECT_KICKED);
    for (CTestClient* client : {&aliceClient, &bobClient}) {
        EXPECT_FALSE(client->Received(ID_DISCONNECTION_NOTIFICATION, kSilenceMs));
        EXPECT_FALSE(client->Received(MSG_KICK_NOTICE, 0));
    }
}

// The quit removes the player with the client's reason, RakNet's notice
// with DISCONNECT_QUIT, a lost connection with DISCONNECT_TIMEOUT; RakNet's
// later report of the connections the server closed itself changes nothing.
TEST_F(Join, QuitAndConnectionEndsRemoveThePlayerWithTheirReason)
{
    CTestClient aliceClient, bobClient, carolClient;
    CPlayer* alice = JoinAs(aliceClient, "Alice");
    CPlayer* bob = JoinAs(bobClient, "Bob");
    CPlayer* carol = JoinAs(carolClient, "Carol");
    ASSERT_TRUE(alice && bob && carol);
    uint32_t a = alice->GetId(), b = bob->GetId(), c = carol->GetId();
    events.clear();

    std::string log = Logged([&] {
        aliceClient.Send(MSG_QUIT, {DISCONNECT_CRASHED});
        RunUntil([&] { return State(a) == CLIENT_STATE_NONE; });
        bobClient.Disconnect(true);
        RunUntil([&] { return State(b) == CLIENT_STATE_NONE; });
        world->Loopback().Net().RouteMessage(c, ID_CONNECTION_LOST, nullptr, 0);
    });
    EXPECT_THAT(log, HasSubstr("Disconnecting player 'Alice' at ID " + Id(a) +
                               ", sent quit packet with reason 3.\n"));
    EXPECT_TRUE(aliceClient.WaitFor(ID_DISCONNECTION_NOTIFICATION));
    EXPECT_EQ(State(c), CLIENT_STATE_NONE);
    // RakNet's own reports of the closes of Alice's and Carol's connections.
    carolClient.Disconnect(true);
    RunUntilAllClosed();

    std::vector<ProbeEvent> left = EventsOf(kDisconnectEvent);
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left[0].args[0], static_cast<int32_t>(a));
    EXPECT_EQ(left[0].args[1], DISCONNECT_CRASHED);
    EXPECT_EQ(left[1].args[0], static_cast<int32_t>(b));
    EXPECT_EQ(left[1].args[1], DISCONNECT_QUIT);
    EXPECT_EQ(left[2].args[0], static_cast<int32_t>(c));
    EXPECT_EQ(left[2].args[1], DISCONNECT_TIMEOUT);
    EXPECT_EQ(Pool().GetCount(), 0u);
}

// A silent close reaches RakNet's queue as a lost connection after the
// server has forgotten the connection; the next connection at that index
// keeps its player. What Alice sent before the close and the server takes
// in only now gets the guard's kick, which leaves Bob's connection open,
// and what is still sent to her index does not reach him.
TEST_F(Join, LateReportOfASilentCloseLeavesTheNextConnectionAlone)
{
    CTestClient aliceClient, bobClient;
    CPlayer* alice = JoinAs(aliceClient, "Alice");
    ASSERT_NE(alice, nullptr);
    uint32_t a = alice->GetId();
    Server().KickPlayer(a, true);
    ASSERT_TRUE(TakeOverIndex(a, bobClient)) << "RakNet gives the index again";
    EXPECT_EQ(Logged([&] { world->Loopback().Net().RouteMessage(a, MSG_QUIT, nullptr, 0); }),
              "Kicking player ID " + Id(a) + ", no record of such connection ID exists.\n");
    RakNet::BitStream notice;
    CNetworkManager::WriteMessageId(notice, MSG_KICK_NOTICE);
    notice.Write(static_cast<uint8_t>(0));
    world->Loopback().Net().Send(a, notice);

    EXPECT_EQ(JoinAnswer(bobClient), MSG_SERVER_INFO);
    CPlayer* bob = Pool().Get(a);
    ASSERT_NE(bob, nullptr);
    EXPECT_STREQ(bob->GetName(), "Bob");
    EXPECT_FALSE(bobClient.Received(ID_CONNECTION_LOST, kSilenceMs));
    EXPECT_FALSE(bobClient.Received(MSG_KICK_NOTICE, 0));
    Server().Process();
    EXPECT_EQ(State(a), CLIENT_STATE_JOINED);
    EXPECT_EQ(Pool().Get(a), bob);
    EXPECT_EQ(EventsOf(kDisconnectEvent).size(), 1u) << "Alice's only";
}

// A client vanishes; RakNet notices the silence, reports the loss and gives
// the index to the next client, all before the server's next frame. The
// report removes the player it belongs to, once, and the next client joins
// in his place.
TEST_F(Join, LossTakenInAfterTheNextClientTookTheIndex)
{
    CTestClient aliceClient, bobClient;
    CPlayer* alice = JoinAs(aliceClient, "Alice");
    ASSERT_NE(alice, nullptr);
    uint32_t a = alice->GetId();
    world->Loopback().Net().GetPeer()->SetTimeoutTime(kLossTimeoutMs,
                                                       RakNet::UNASSIGNED_SYSTEM_ADDRESS);
    aliceClient.Disconnect(false);
    ASSERT_TRUE(TakeOverIndex(a, bobClient)) << "RakNet gives the index again";
    events.clear();

    int32_t answer = 0;
    std::string log = Logged([&] { answer = JoinAnswer(bobClient); });
    EXPECT_EQ(answer, MSG_SERVER_INFO);
    EXPECT_THAT(log, HasSubstr("Player 'Alice' ID " + Id(a) + " disconnected (timeout).\n"));
    EXPECT_THAT(log, Not(HasSubstr("Kicking")));
    ASSERT_EQ(State(a), CLIENT_STATE_JOINED);
    CPlayer* bob = Pool().Get(a);
    ASSERT_NE(bob, nullptr);
    EXPECT_STREQ(bob->GetName(), "Bob");
    EXPECT_EQ(Pool().GetCount(), 1u);
    std::vector<ProbeEvent> left = EventsOf(kDisconnectEvent);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].args[0], static_cast<int32_t>(a));
    EXPECT_EQ(left[0].args[1], DISCONNECT_TIMEOUT);
    EXPECT_FALSE(bobClient.Received(MSG_JOIN_REFUSED, 0));
}

// RakNet lets in without an announcement a client whose handshake ends out
// of order (a forged acceptance that overtakes its own notice). The server
// takes such a connection in at its first message as if RakNet had
// announced it there: its join is answered. The notice that turns up late
// changes nothing, the player stays and no join deadline runs for him.
TEST_F(Join, AConnectionRakNetLetInUnannouncedIsTakenInAtItsFirstMessage)
{
    CTestClient client;
    ASSERT_EQ(client.Connect(world->Loopback().Port()), ID_CONNECTION_REQUEST_ACCEPTED);
    TakenPacket notice = Take(ID_NEW_INCOMING_CONNECTION);
    ASSERT_TRUE(notice);

    std::string log = Logged([&] { EXPECT_EQ(JoinAnswer(client), MSG_SERVER_INFO); });
    EXPECT_EQ(log, "Player 'Bob' ID 0 connected.\n");
    ASSERT_NE(Pool().Get(0), nullptr);
    EXPECT_EQ(State(0), CLIENT_STATE_JOINED);

    PushBack(notice);
    const uint32_t end = Server().GetTick() + kJoinDeadlineMs + 200;
    log = Logged([&] {
        RunUntil([&] { return static_cast<int32_t>(Server().GetTick() - end) > 0; });
    });
    EXPECT_EQ(log, "");
    EXPECT_EQ(State(0), CLIENT_STATE_JOINED);
    EXPECT_NE(Pool().Get(0), nullptr);
    EXPECT_FALSE(client.Received(MSG_JOIN_REFUSED, 0));
}

// A connection the server has ended is not taken in again by what RakNet
// still delivers from it. The client asks for the player list before it
// joins and is kicked for it; the end of its connection is taken in at
// once, while RakNet, its update thread held, still holds the connection
// when the client's join request comes, and then a late report of its
// loss: neither makes a connection or a player. Also when the connection
// came in without RakNet's notice and the notice turns up after the kick.
TEST_F(Join, NothingAnEndedConnectionSendsTakesItInAgain)
{
    for (bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "announced" : "let in without its notice");
        CTestClient client;
        TakenPacket notice(nullptr, PacketReturn{Peer()});
        if (announced) {
            ASSERT_EQ(Connect(client), 0u);
        } else {
            ASSERT_EQ(client.Connect(world->Loopback().Port()), ID_CONNECTION_REQUEST_ACCEPTED);
            notice = Take(ID_NEW_INCOMING_CONNECTION);
            ASSERT_TRUE(notice);
        }
        client.Send(MSG_PLAYER_LIST_REQUEST, Bytes{});
        Send(client, MSG_JOIN_REQUEST, Request("Bob"));
        TakenPacket list = Take(MSG_PLAYER_LIST_REQUEST);
        TakenPacket join = Take(MSG_JOIN_REQUEST);
        ASSERT_TRUE(list && join);
        const RakNet::SystemAddress address = join->systemAddress;
        TakenPacket loss = LossOf(*join);
        {
            CUpdateHold hold(Peer());
            ASSERT_TRUE(WaitWithoutFrames(CUpdateHold::Holding));
            PushBack(list);
            EXPECT_EQ(Logged([&] { Server().Process(); }),
                      "Kicking player ID 0, tried to send a non-join packet when not yet joined.\n");
            ASSERT_EQ(State(0), CLIENT_STATE_NONE);
            events.clear();

            if (notice)
                PushBack(notice);
            PushBack(join);
            EXPECT_EQ(Logged([&] { Server().Process(); }), "");
            EXPECT_EQ(State(0), CLIENT_STATE_NONE);
            EXPECT_EQ(Server().GetJoinDeadline(0), 0u);
            EXPECT_EQ(Pool().Get(0), nullptr);
            PushBack(loss);
            EXPECT_EQ(Logged([&] { Server().Process(); }), "");
            EXPECT_TRUE(events.empty());
            EXPECT_EQ(Peer()->GetSystemAddressFromIndex(0), address) << "RakNet held it throughout";
        }
        EXPECT_TRUE(WaitWithoutFrames(
            [&] { return Peer()->GetSystemAddressFromIndex(0) == RakNet::UNASSIGNED_SYSTEM_ADDRESS; }));
        EXPECT_EQ(Logged([&] { Server().Process(); }), "");
        EXPECT_EQ(State(0), CLIENT_STATE_NONE);
    }
}

// The same peer (one RakNet instance on one port: the same address and
// GUID) on a new connection at the same index is another connection, also
// when RakNet lets it in without its notice: it is taken in and joins. Once
// after the server kicked the first connection; once when the peer left
// with RakNet's notice and came back before the server took in its first
// connection, so that the server reads the second one's start for the
// first's.
TEST_F(Join, TheSamePeerOnANewConnectionIsTakenInAgain)
{
    const RakNet::SystemAddress server("127.0.0.1", world->Loopback().Port());
    auto gone = [&](CTestClient& client) {
        RakNet::ConnectionState state = client.Peer()->GetConnectionState(server);
        return Peer()->GetSystemAddressFromIndex(0) == RakNet::UNASSIGNED_SYSTEM_ADDRESS &&
               (state == RakNet::IS_NOT_CONNECTED || state == RakNet::IS_DISCONNECTED);
    };
    // The server kicks the client and takes in the end; the client lets its
    // side go without a word.
    auto kick = [&](CTestClient& client) {
        Server().KickPlayer(0, true);
        Server().Process();
        client.Disconnect(false);
        return WaitWithoutFrames([&] { return gone(client); });
    };
    for (bool kicked : {true, false}) {
        SCOPED_TRACE(kicked ? "after its kick" : "back before its end was taken in");
        CTestClient client;
        TakenPacket second(nullptr, PacketReturn{Peer()});
        if (kicked) {
            ASSERT_EQ(Connect(client), 0u);
            ASSERT_TRUE(kick(client));
            client.SetPump(nullptr);
            ASSERT_EQ(client.Connect(server.GetPort()), ID_CONNECTION_REQUEST_ACCEPTED);
            second = Take(ID_NEW_INCOMING_CONNECTION);
        } else {
            ASSERT_EQ(client.Connect(server.GetPort()), ID_CONNECTION_REQUEST_ACCEPTED);
            client.Disconnect(true);
            ASSERT_TRUE(WaitWithoutFrames([&] { return gone(client); }));
            ASSERT_EQ(client.Connect(server.GetPort()), ID_CONNECTION_REQUEST_ACCEPTED);
            TakenPacket first = Take(ID_NEW_INCOMING_CONNECTION);
            TakenPacket end = Take(ID_DISCONNECTION_NOTIFICATION);
            second = Take(ID_NEW_INCOMING_CONNECTION);
            ASSERT_TRUE(first && end && second);
            EXPECT_EQ(first->systemAddress, second->systemAddress);
            EXPECT_EQ(first->guid, second->guid);
            EXPECT_EQ(first->systemAddress.systemIndex, 0u);
            PushBack(first);
            PushBack(end);
            Server().Process();
        }
        ASSERT_TRUE(second);
        ASSERT_EQ(second->systemAddress.systemIndex, 0u);
        ASSERT_EQ(State(0), CLIENT_STATE_NONE);
        std::string log = Logged([&] { EXPECT_EQ(JoinAnswer(client), MSG_SERVER_INFO); });
        EXPECT_EQ(log, "Player 'Bob' ID 0 connected.\n");
        EXPECT_EQ(State(0), CLIENT_STATE_JOINED);
        ASSERT_TRUE(kick(client));
    }
}

// The state covers every connection slot: players already in stay when a
// plugin lowers the limit.
TEST_F(Join, LoweredLimitKeepsTheConnectionsIn)
{
    CTestClient aliceClient, bobClient;
    CPlayer* alice = JoinAs(aliceClient, "Alice");
    CPlayer* bob = JoinAs(bobClient, "Bob");
    ASSERT_TRUE(alice && bob);
    uint32_t b = bob->GetId();
    ASSERT_EQ(b, 1u);
    Server().SetMaxPlayers(1);
    EXPECT_EQ(State(b), CLIENT_STATE_JOINED);
    std::string log = Logged([&] {
        bobClient.Send(MSG_QUIT, {DISCONNECT_QUIT});
        RunUntil([&] { return State(b) == CLIENT_STATE_NONE; });
    });
    EXPECT_THAT(log, HasSubstr("Disconnecting player 'Bob' at ID 1, sent quit packet"));
    EXPECT_THAT(log, Not(HasSubstr("Kicking player ID")));
    EXPECT_TRUE(bobClient.WaitFor(ID_DISCONNECTION_NOTIFICATION));
    EXPECT_EQ(State(kMaxConnectionSlots), CLIENT_STATE_NONE);
}

uint32_t g_nTick = 0;
uint32_t FakeTick() { return g_nTick; }

// A connection that never joins is dropped without any notice at the first
// deadline pass after 2500 ms, passes running every 100 ms; also when the
// tick wraps on the way.
class JoinDeadline : public Join, public testing::WithParamInterface<uint32_t> {
protected:
    void SetUp() override
    {
        Join::SetUp();
        g_nTick = GetParam();
        platform::SetTickSource(FakeTick);
    }
    void TearDown() override
    {
        platform::SetTickSource(nullptr);
        Join::TearDown();
    }
};

TEST_P(JoinDeadline, SilentConnectionIsDropped)
{
    CTestClient client;
    uint32_t index = Connect(client);
    ASSERT_NE(index, kNoPlayerIndex);
    EXPECT_EQ(Server().GetJoinDeadline(index), GetParam() + kJoinDeadlineMs);
    for (uint32_t elapsed : {kJoinDeadlineMs, kJoinDeadlineMs + 100}) {
        g_nTick = GetParam() + elapsed;
        EXPECT_EQ(Logged([&] { Server().Process(); }), "");
        EXPECT_EQ(State(index), CLIENT_STATE_CONNECTED) << elapsed;
    }
    g_nTick = GetParam() + kJoinDeadlineMs + 101;
    std::string log = Logged([&] { Server().Process(); });
    EXPECT_EQ(State(index), CLIENT_STATE_NONE);
    EXPECT_EQ(log,
              "Disconnecting client at ID " + Id(index) + " - hasn't told us who he is.\n");
    EXPECT_TRUE(RunUntil([&] { return world->Loopback().IndexOf(client) == kNoPlayerIndex; }));
    EXPECT_FALSE(client.Received(ID_DISCONNECTION_NOTIFICATION, kSilenceMs));
}

INSTANTIATE_TEST_SUITE_P(Ticks, JoinDeadline, testing::Values(5000u, 0xFFFFFFFFu - 1000u));

}  // namespace
