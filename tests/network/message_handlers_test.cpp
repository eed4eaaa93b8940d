// The client-message handlers end to end: test clients join through the
// handshake and send the messages as the game client does; the probe plugin
// records the events and acts inside them, and the tests read what the
// clients receive and what the server logs.
#include "network/message_handlers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <BitStream.h>
#include <MessageIdentifiers.h>

#include "core/disconnect_reason.h"
#include "entities/object_pool.h"
#include "network/admin_login_limit.h"
#include "platform/platform.h"
#include "shared/client_text_record.h"
#include "support/joining_world.h"
#include "world/key_binds.h"

namespace {

using testclient::CTestClient;
using testing::HasSubstr;

constexpr int32_t kClientFlagSetEvent = 5;
constexpr int32_t kClientFlagClearedEvent = 6;
constexpr int32_t kMessageEvent = 29;
constexpr int32_t kCommandEvent = 30;
constexpr int32_t kPrivateMessageEvent = 31;
constexpr int32_t kObjectShotEvent = 27;
constexpr int32_t kObjectTouchedEvent = 28;
constexpr int32_t kKeyBindDownEvent = 35;
constexpr int32_t kClientReportEvent = 39;

std::string Id(uint32_t index) { return std::to_string(index); }

// A text behind its u16 or u32 length.
Bytes Text16(const std::string& text)
{
    Bytes bytes(2 + text.size());
    bytes[0] = static_cast<uint8_t>(text.size() >> 8);
    bytes[1] = static_cast<uint8_t>(text.size());
    memcpy(bytes.data() + 2, text.data(), text.size());
    return bytes;
}

Bytes Text32(const std::string& text)
{
    Bytes bytes = U32(static_cast<uint32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

// Alice and Bob have joined through the handshake; nothing is queued at
// their clients and no event is recorded.
class Handlers : public AliceAndBob {
protected:
    void SetUp() override
    {
        JoiningWorld::SetUp();
        ASSERT_TRUE(JoinAliceAndBob());
        a = alice->GetId();
        b = bob->GetId();
        Drain(aliceClient, a);
        Drain(bobClient, b);
        events.clear();
    }

    // The chat lines (202) the client has received: colour and text.
    std::vector<std::pair<uint32_t, std::string>> ChatLines(CTestClient& client, uint32_t index)
    {
        std::vector<std::pair<uint32_t, std::string>> lines;
        for (testclient::ReceivedMessage& message : Drain(client, index)) {
            if (message.id != MSG_CLIENT_MESSAGE)
                continue;
            RakNet::BitStream bs(message.Payload(), message.PayloadSize(), false);
            ClientTextRecord record{};
            char text[256];
            EXPECT_TRUE(record.Read(bs, text, sizeof(text)));
            lines.emplace_back(record.m_nValue, text);
        }
        return lines;
    }

    void SetAdminPassword(const char* password)
    {
        std::string line = std::string("adminpass ") + password;
        Server().ParseConfigLine(line.data());
    }

    uint32_t a = 0, b = 0;
};

// Every client message but the join and the reported number kicks a
// connection that has not joined, before anything is read, and one without
// a state; the message is not processed.
TEST_F(Handlers, EveryGuardedMessageKicksBeforeReading)
{
    CNetworkManager& net = world->Loopback().Net();
    const uint32_t stranger = 5;  // a connection index without a client
    int guarded = 0;
    for (int32_t id = kFirstHandledMessageId; id <= kLastHandledMessageId; ++id) {
        if (!net.HasHandler(id) || id == MSG_NET_DISCONNECTED || id == MSG_NET_CONNECTED ||
            id == MSG_NET_FILE_PUSHES_COMPLETE || id == MSG_JOIN_REQUEST ||
            id == MSG_REPORTED_NUMBER)
            continue;
        ++guarded;
        SCOPED_TRACE(id);
        Server().SetClientState(stranger, CLIENT_STATE_CONNECTED);
        EXPECT_EQ(Logged([&] { net.RouteMessage(stranger, id, nullptr, 0); }),
                  "Kicking player ID 5, tried to send a non-join packet when not yet joined.\n");
        EXPECT_EQ(State(stranger), CLIENT_STATE_NONE);
        EXPECT_EQ(Logged([&] { net.RouteMessage(stranger, id, nullptr, 0); }),
                  "Kicking player ID 5, no record of such connection ID exists.\n");
    }
    EXPECT_EQ(guarded, 39);
    EXPECT_TRUE(events.empty());
}

// Over a real connection: the reported number from a client that has not
// joined finds no player and is dropped without a kick; the client flag
// kicks it silently.
TEST_F(Handlers, OnlyTheReportedNumberPassesBeforeTheJoin)
{
    CTestClient carolClient;
    uint32_t c = Connect(carolClient);
    ASSERT_NE(c, kNoPlayerIndex);
    std::string log = Logged([&] {
        carolClient.Send(MSG_REPORTED_NUMBER, Bytes(8, 0x40));
        carolClient.Send(MSG_CLIENT_FLAG_ON, Bytes{});
        RunUntil([&] { return State(c) == CLIENT_STATE_NONE; });
    });
    EXPECT_EQ(log, "Kicking player ID " + Id(c) +
                       ", tried to send a non-join packet when not yet joined.\n");
    EXPECT_FALSE(carolClient.Received(ID_DISCONNECTION_NOTIFICATION, kSilenceMs));
    EXPECT_TRUE(EventsOf(kClientFlagSetEvent).empty());

    SendSettled(aliceClient, MSG_REPORTED_NUMBER, {0x3F, 0xF8, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(alice->GetReportedNumber(), 1.5);
}

// Chat and commands reach the plugins as their first 511 bytes, as texts
// and never as formats; the chat goes on to everyone with the text cut.
TEST_F(Handlers, ChatAndCommandsAreCutAt511)
{
    std::string chat = "%s%n%x" + std::string(594, 'c');
    SendSettled(aliceClient, MSG_CHAT_MESSAGE, Text16(chat));
    std::vector<ProbeEvent> said = EventsOf(kMessageEvent);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].args[0], static_cast<int32_t>(a));
    EXPECT_EQ(said[0].textLengths[0], 511u);
    EXPECT_EQ(std::string(said[0].texts[0]), chat.substr(0, PROBE_TEXT_SIZE - 1));
    std::optional<testclient::ReceivedMessage> heard = bobClient.WaitFor(MSG_PLAYER_CHAT);
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->PayloadSize(), 4u + (1 + 16 + 511 * 8 + 7) / 8);

    SendSettled(aliceClient, MSG_COMMAND, Text16(std::string(600, 'k')));
    std::vector<ProbeEvent> commands = EventsOf(kCommandEvent);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].textLengths[0], 511u);
}

// A report of 15000 bytes reaches the plugins whole, one of 15001 not at
// all.
TEST_F(Handlers, ReportsUpTo15000Bytes)
{
    SendSettled(aliceClient, MSG_CLIENT_REPORT, Text16(std::string(15000, 'r')));
    SendSettled(aliceClient, MSG_CLIENT_REPORT, Text16(std::string(15001, 'R')));
    std::vector<ProbeEvent> reports = EventsOf(kClientReportEvent);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].args[0], static_cast<int32_t>(a));
    EXPECT_EQ(reports[0].textLengths[0], 15000u);
    EXPECT_EQ(reports[0].texts[0][0], 'r');
}

// A private message goes to its recipient alone; one for an id without a
// player is answered to the sender.
TEST_F(Handlers, PrivateMessagesFindTheirRecipient)
{
    Bytes toBob = Concat({{static_cast<uint8_t>(b)}, Text16("psst")});
    SendSettled(aliceClient, MSG_PRIVATE_MESSAGE, toBob);
    std::vector<ProbeEvent> sent = EventsOf(kPrivateMessageEvent);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].args[0], static_cast<int32_t>(a));
    EXPECT_EQ(sent[0].args[1], static_cast<int32_t>(b));
    EXPECT_STREQ(sent[0].texts[0], "psst");
    EXPECT_TRUE(bobClient.WaitFor(MSG_PLAYER_PRIVATE_MESSAGE));

    SendSettled(aliceClient, MSG_PRIVATE_MESSAGE, Concat({{77}, Text16("anyone?")}));
    EXPECT_EQ(EventsOf(kPrivateMessageEvent).size(), 1u);
    EXPECT_THAT(ChatLines(aliceClient, a),
                testing::ElementsAre(testing::Pair(
                    0xB0B0B0FFu, "*> Private message recipient does not exist. <*")));
}

struct Login {
    const char* what;
    std::string attempt;
    bool admin;
};

uint32_t g_nTick = 0;
uint32_t TestTick() { return g_nTick; }

// The frame tick stands still from the joins on, but for the test moving
// it on.
class AdminLogins : public Handlers {
protected:
    void SetUp() override
    {
        g_nTick = platform::GetTickMs();
        platform::SetTickSource(TestTick);
        Handlers::SetUp();
    }
    void TearDown() override
    {
        Handlers::TearDown();
        platform::SetTickSource(nullptr);
    }
    // Past the window of any wrong attempt so far.
    static void PassTheWindow() { g_nTick += kAdminLoginWindowMs; }

    const std::pair<uint32_t, std::string> loggedIn = {0xFFFFFFFF,
                                                       "*> Logged in as an admin. <*"};
    const std::pair<uint32_t, std::string> failed = {0xFFFFFF00,
                                                     "*> Failed to log in as an admin. <*"};
};

// The whole text against the setting, case-sensitive, with its length: no
// prefix, no longer text, no text that only matches up to a zero inside
// it. The reply goes to the sender alone; nothing is logged; a flag set
// earlier stays after a failure. Each attempt comes in a window of its own.
TEST_F(AdminLogins, ComparesTheWholeText)
{
    for (const char* attempt : {"", "Secret"}) {
        EXPECT_EQ(Logged([&] { SendSettled(aliceClient, MSG_ADMIN_LOGIN, Text32(attempt)); }),
                  "");
        EXPECT_THAT(ChatLines(aliceClient, a), testing::ElementsAre(failed)) << attempt;
        EXPECT_FALSE(alice->IsAdmin()) << "no setting, no login";
    }

    SetAdminPassword("Secret");
    const std::vector<Login> cases = {
        {"other case", "secret", false},
        {"prefix", "Secre", false},
        {"longer", "SecretX", false},
        {"zero inside", std::string("Secret\0X", 8), false},
        {"trailing zero", std::string("Secret\0", 7), false},
        {"empty", "", false},
        {"200 characters", "Secret" + std::string(194, 'x'), false},
        {"whole text", "Secret", true},
        {"failure after success", "wrong", true},
    };
    for (const Login& login : cases) {
        SCOPED_TRACE(login.what);
        PassTheWindow();
        EXPECT_EQ(Logged([&] { SendSettled(aliceClient, MSG_ADMIN_LOGIN, Text32(login.attempt)); }),
                  "");
        bool succeeds = login.admin && login.attempt == "Secret";
        EXPECT_THAT(ChatLines(aliceClient, a),
                    testing::ElementsAre(succeeds ? loggedIn : failed));
        EXPECT_EQ(alice->IsAdmin(), login.admin);
    }
    EXPECT_TRUE(ChatLines(bobClient, b).empty());
}

// Five wrong attempts in a minute are compared and answered; after them
// every attempt of the connection and of its address, the right one too
// and one over a new connection, is answered as wrong without being
// compared until the minute from the first has passed. The first refusal
// is logged with who and where, never with what was tried.
TEST_F(AdminLogins, WrongAttemptsAreBoundedPerConnectionAndAddress)
{
    SetAdminPassword("Secret");
    const uint32_t firstWrong = g_nTick;
    for (uint32_t i = 0; i < kAdminLoginWrongAttempts; ++i) {
        EXPECT_EQ(Logged([&] {
                      SendSettled(aliceClient, MSG_ADMIN_LOGIN, Text32("guess" + Id(i)));
                  }),
                  "");
        g_nTick += 1000;
    }
    EXPECT_EQ(ChatLines(aliceClient, a).size(), kAdminLoginWrongAttempts);

    std::string log = Logged([&] {
        for (const char* attempt : {"guess again", "Secret", "Secret"})
            SendSettled(aliceClient, MSG_ADMIN_LOGIN, Text32(attempt));
        SendSettled(bobClient, MSG_ADMIN_LOGIN, Text32("Secret"));
    });
    EXPECT_EQ(log, "Too many failed admin logins from player 'Alice' (" + Id(a) +
                       ") at 127.0.0.1; refusing further attempts for up to a minute.\n");
    EXPECT_THAT(ChatLines(aliceClient, a), testing::ElementsAre(failed, failed, failed));
    EXPECT_THAT(ChatLines(bobClient, b), testing::ElementsAre(failed));
    EXPECT_FALSE(alice->IsAdmin());
    EXPECT_FALSE(bob->IsAdmin());

    // Alice comes back over a new connection, maybe in her old slot.
    aliceClient.Disconnect();
    RunUntil([&] { return Pool().Get(a) == nullptr; });
    CTestClient again;
    CPlayer* back = JoinAs(again, "Alice");
    ASSERT_TRUE(back);
    const uint32_t c = back->GetId();
    Drain(again, c);
    g_nTick = firstWrong + kAdminLoginWindowMs - 1;
    EXPECT_EQ(Logged([&] { SendSettled(again, MSG_ADMIN_LOGIN, Text32("Secret")); }), "");
    EXPECT_THAT(ChatLines(again, c), testing::ElementsAre(failed));

    g_nTick = firstWrong + kAdminLoginWindowMs;
    EXPECT_EQ(Logged([&] { SendSettled(again, MSG_ADMIN_LOGIN, Text32("Secret")); }), "");
    EXPECT_THAT(ChatLines(again, c), testing::ElementsAre(loggedIn));
    EXPECT_TRUE(back->IsAdmin());
}

// Only an administrator kicks and bans. A kick of a player is logged and
// sends him the kick notice; a kick of an index without a player closes
// whatever connection it has and logs nothing.
TEST_F(Handlers, AdminKickAndBan)
{
    EXPECT_EQ(Logged([&] { SendSettled(aliceClient, MSG_ADMIN_KICK, {static_cast<uint8_t>(b)}); }),
              "");
    SendSettled(aliceClient, MSG_ADMIN_BAN, {static_cast<uint8_t>(b)});
    EXPECT_EQ(State(b), CLIENT_STATE_JOINED) << "Alice is no administrator";

    alice->SetAdmin(1);
    std::string log = Logged([&] {
        aliceClient.Send(MSG_ADMIN_KICK, {static_cast<uint8_t>(b)});
        RunUntil([&] { return State(b) == CLIENT_STATE_NONE; });
    });
    EXPECT_THAT(log, HasSubstr("Admin 'Alice' (" + Id(a) + ") kicked player 'Bob' (" + Id(b) +
                               ").\n"));
    std::optional<testclient::ReceivedMessage> notice = bobClient.WaitFor(MSG_KICK_NOTICE);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->PayloadBytes(), Bytes{0});
    EXPECT_TRUE(bobClient.WaitFor(ID_DISCONNECTION_NOTIFICATION));
    std::vector<ProbeEvent> left = EventsOf(kDisconnectEvent);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].args[1], DISCONNECT_KICKED);

    CTestClient carolClient;
    uint32_t c = Connect(carolClient);
    ASSERT_NE(c, kNoPlayerIndex);
    log = Logged([&] {
        aliceClient.Send(MSG_ADMIN_KICK, {static_cast<uint8_t>(c)});
        RunUntil([&] { return State(c) == CLIENT_STATE_NONE; });
    });
    EXPECT_EQ(log, "");
    EXPECT_TRUE(carolClient.WaitFor(ID_DISCONNECTION_NOTIFICATION));

    // An administrator who kicks himself is gone after the kick, and
    // nothing touches him.
    CTestClient daveClient;
    CPlayer* dave = JoinAs(daveClient, "Dave");
    ASSERT_NE(dave, nullptr);
    uint32_t d = dave->GetId();
    dave->SetAdmin(1);
    daveClient.Send(MSG_ADMIN_KICK, {static_cast<uint8_t>(d)});
    EXPECT_TRUE(RunUntil([&] { return State(d) == CLIENT_STATE_NONE; }));
    EXPECT_EQ(Pool().Get(d), nullptr);

    // Last: the ban of the loopback address cuts every test client off.
    CTestClient eveClient;
    CPlayer* eve = JoinAs(eveClient, "Eve");
    ASSERT_NE(eve, nullptr);
    uint32_t e = eve->GetId();
    aliceClient.Send(MSG_ADMIN_BAN, {static_cast<uint8_t>(e)});
    EXPECT_TRUE(RunUntil([&] { return State(e) == CLIENT_STATE_NONE; }));
    notice = eveClient.WaitFor(MSG_KICK_NOTICE);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->PayloadBytes(), Bytes{1});
    EXPECT_TRUE(Server().IsIPBanned("127.0.0.1"));
}

// Messages whose payload ends before their fields are dropped without a
// log line, a reply, an event or a kick.
TEST_F(Handlers, ShortPayloadsAreDropped)
{
    alice->SetAdmin(1);
    CKeyBinds::Register(1, 1, 44, 0, 0);
    const std::vector<std::pair<int32_t, Bytes>> cases = {
        {MSG_CLIENT_REPORT, {0}},
        {MSG_CLIENT_REPORT, {0, 5, 'a'}},
        {MSG_ADMIN_LOGIN, {0, 0, 0}},
        {MSG_ADMIN_KICK, {}},
        {MSG_ADMIN_BAN, {}},
        {MSG_CHAT_MESSAGE, {0}},
        {MSG_CHAT_MESSAGE, {0, 9, 'h', 'i'}},
        {MSG_PRIVATE_MESSAGE, {static_cast<uint8_t>(b), 0}},
        {MSG_COMMAND, {}},
        {MSG_PLAYER_EVENT_168, {1}},
        {MSG_PLAYER_EVENT_169, {0, 0, 0, 1, 2}},
        {MSG_PLAYER_EVENT_172, {1, 2}},
        {MSG_KEY_BIND_EVENT, {1}},
        {MSG_REPORTED_NUMBER, {1, 2, 3}},
    };
    std::string log = Logged([&] {
        for (const auto& [id, payload] : cases)
            SendSettled(aliceClient, id, payload);
    });
    EXPECT_EQ(log, "");
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(State(a), CLIENT_STATE_JOINED);
    EXPECT_EQ(State(b), CLIENT_STATE_JOINED);
    EXPECT_EQ(alice->GetReportedNumber(), 0.0);
    EXPECT_TRUE(DrainWires(aliceClient, a).empty());
    EXPECT_TRUE(DrainWires(bobClient, b).empty());
    CKeyBinds::RemoveAll();
}

// The flag, the player list, the key binds, the entry window and the
// relays reach the player's own operations.
TEST_F(Handlers, PlayerRequestsReachThePlayer)
{
    SendSettled(aliceClient, MSG_CLIENT_FLAG_ON, {});
    SendSettled(aliceClient, MSG_CLIENT_FLAG_OFF, {});
    EXPECT_EQ(EventsOf(kClientFlagSetEvent).size(), 1u);
    EXPECT_EQ(EventsOf(kClientFlagClearedEvent).size(), 1u);
    EXPECT_FALSE(alice->IsClientFlagSet());

    CKeyBinds::Register(3, 1, 44, 0, 0);
    SendSettled(aliceClient, MSG_KEY_BIND_EVENT, {3, 1});
    std::vector<ProbeEvent> pressed = EventsOf(kKeyBindDownEvent);
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(pressed[0].args[0], static_cast<int32_t>(a));
    EXPECT_EQ(pressed[0].args[1], 3);
    CKeyBinds::RemoveAll();

    alice->SetEntryAckPending(true);
    SendSettled(aliceClient, MSG_ENTRY_ACK, {});
    EXPECT_FALSE(alice->IsEntryAckPending());

    world->Streamer().StreamInPlayer(bob, alice);
    Drain(bobClient, b);
    SendSettled(aliceClient, MSG_PLAYER_EVENT_168, {1, 2});
    SendSettled(aliceClient, MSG_PLAYER_EVENT_169, {0, 0, 0, 9, 3, 4});
    SendSettled(aliceClient, MSG_PLAYER_EVENT_172, {5, 6, 7});
    const Bytes key = U32(alice->GetKey());
    EXPECT_THAT(DrainWires(bobClient, b),
                testing::ElementsAre(Wire{MSG_PLAYER_EVENT_168, Concat({key, {1, 2}})},
                                     Wire{MSG_PLAYER_EVENT_169, Concat({key, U32(9), {3, 4}})},
                                     Wire{MSG_PLAYER_EVENT_164, Concat({key, {5, 6, 7}})}));
}

// Shot and touch reports reach the plugins only for an object that the
// reporter has streamed in; other objects, ids that name none and short
// reports are dropped without a kick.
TEST_F(Handlers, ObjectReportsNeedTheObjectStreamedIn)
{
    alice->SetSpawned();
    alice->MovePosition(0, 0, 5);
    ASSERT_EQ(Server().GetObjectPool()->Create(1337, 1, 10, 0, 5, 255), 0);
    Drain(aliceClient, a);
    const std::vector<std::pair<CTestClient*, std::pair<int32_t, Bytes>>> reports = {
        {&aliceClient, {MSG_OBJECT_SHOT, {0, 0, 24}}},
        {&aliceClient, {MSG_OBJECT_TOUCH, {0, 0}}},
        {&bobClient, {MSG_OBJECT_SHOT, {0, 0, 24}}},
        {&bobClient, {MSG_OBJECT_TOUCH, {0, 0}}},
        {&aliceClient, {MSG_OBJECT_SHOT, {0x0B, 0xB8, 24}}},  // 3000
        {&aliceClient, {MSG_OBJECT_TOUCH, {0, 1}}},            // a free id
        {&aliceClient, {MSG_OBJECT_SHOT, {0, 0}}},
        {&aliceClient, {MSG_OBJECT_TOUCH, {0}}},
    };
    for (const auto& [client, report] : reports)
        SendSettled(*client, report.first, report.second);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].slot, kObjectShotEvent);
    EXPECT_EQ(std::vector<int32_t>(events[0].args, events[0].args + 3),
              (std::vector<int32_t>{0, static_cast<int32_t>(a), 24}));
    EXPECT_EQ(events[1].slot, kObjectTouchedEvent);
    EXPECT_EQ(std::vector<int32_t>(events[1].args, events[1].args + 2),
              (std::vector<int32_t>{0, static_cast<int32_t>(a)}));
    EXPECT_EQ(State(a), CLIENT_STATE_JOINED);
    EXPECT_EQ(State(b), CLIENT_STATE_JOINED);
}

struct RemovalCase {
    const char* what;
    int32_t id;
    Bytes payload;
    int32_t event;
};

// A plugin that kicks the sender inside the event the message raises: the
// player stays in his slot, pending, until the handler's lock ends; his
// disconnect event follows after the message's own event, and nothing more
// of the message happens (no chat goes out). Run under the sanitizers this
// shows that nothing touches him after his destruction.
TEST_F(Handlers, RemovalInsideTheEventWaitsForTheHandler)
{
    CKeyBinds::Register(2, 1, 44, 0, 0);
    const std::vector<RemovalCase> cases = {
        {"chat", MSG_CHAT_MESSAGE, Text16("bye"), kMessageEvent},
        {"command", MSG_COMMAND, Text16("/quit"), kCommandEvent},
        {"private message", MSG_PRIVATE_MESSAGE, Concat({{0}, Text16("pm")}), kPrivateMessageEvent},
        {"report", MSG_CLIENT_REPORT, Text16("report"), kClientReportEvent},
        {"key bind", MSG_KEY_BIND_EVENT, {2, 1}, kKeyBindDownEvent},
    };
    for (const RemovalCase& removal : cases) {
        SCOPED_TRACE(removal.what);
        CTestClient client;
        CPlayer* player = JoinAs(client, "Leaver");
        ASSERT_NE(player, nullptr);
        uint32_t id = player->GetId();
        Drain(bobClient, b);
        Bytes payload = removal.payload;
        if (removal.id == MSG_PRIVATE_MESSAGE)
            payload[0] = static_cast<uint8_t>(b);
        events.clear();
        bool pendingInside = false;
        action = [&](ProbeControl& probe) {
            if (probe.last.slot != removal.event)
                return;
            probe.functions->KickPlayer(static_cast<int32_t>(id));
            CPlayer* still = Pool().Get(id);
            pendingInside = still && still->IsPendingDelete() && EventsOf(kDisconnectEvent).empty();
        };
        client.Send(removal.id, payload);
        EXPECT_TRUE(RunUntil([&] { return Pool().Get(id) == nullptr; }));
        action = nullptr;
        EXPECT_TRUE(pendingInside);
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].slot, removal.event);
        EXPECT_EQ(events[1].slot, kDisconnectEvent);
        EXPECT_EQ(events[1].args[1], DISCONNECT_KICKED);
        std::vector<int32_t> atBob = DrainIds(bobClient, b);
        EXPECT_THAT(atBob, testing::Not(testing::Contains(MSG_PLAYER_CHAT)));
        EXPECT_THAT(atBob, testing::Not(testing::Contains(MSG_PLAYER_PRIVATE_MESSAGE)));
    }
    CKeyBinds::RemoveAll();
}

}  // namespace
