// The player's plugin events through real plugins: two probes (plugins 0
// and 1) that record every event and let the test act inside it, above all
// remove players there, which must never lead to a use after free.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "entities/player.h"
#include "entities/player_pool.h"
#include "core/client_state.h"
#include "support/player_world.h"
#include "support/plugin_host.h"

namespace {

using testclient::CTestClient;

// Keeps just the first two arguments of a plugin event, enough for the tests to compare whole
// sequences with one EXPECT_EQ through the defaulted operator==.
struct Event {
    int32_t plugin;
    int32_t slot;
    int32_t player;
    int32_t arg;
    bool operator==(const Event&) const = default;
};

// Found by GoogleTest through argument-dependent lookup, so it has to stay in the namespace of
// Event; without it a failed comparison would print raw bytes.
void PrintTo(const Event& e, std::ostream* os)
{
    *os << "plugin " << e.plugin << " slot " << e.slot << " (" << e.player << ", " << e.arg << ")";
}

// A join or leave as the chat announcement to every player shows it.
Wire Announcement(const std::string& text)
{
    // The payload is a fixed 32-bit value, the text length as 32 bits, then the text itself
    // without a terminating zero.
    return {MSG_CLIENT_MESSAGE, Concat({U32(0xB0B0B0FF), U32(static_cast<uint32_t>(text.size())),
                                        Bytes(text.begin(), text.end())})};
}
const Wire kAliceKicked = Announcement("*> Alice disconnected (kicked). <*");

// Slot numbers as the probe reports them in last.slot. The event for clearing the client flag has
// no constant and is written as kClientFlagSet + 1.
constexpr int32_t kConnect = 3;
constexpr int32_t kDisconnect = 4;
constexpr int32_t kClientFlagSet = 5;
constexpr int32_t kNameChange = 15;
constexpr int32_t kMessage = 29;
constexpr int32_t kCommand = 30;
constexpr int32_t kPrivateMessage = 31;

class PlayerEvents : public ::testing::Test {
protected:
    PlayerEvents()
    {
        // One probe is installed under two names, and the load order "a b" makes a plugin 0 and b
        // plugin 1. World is a member with an initialiser, so it already exists when this body
        // loads the plugins.
        host.Install("probe", {"a", "b"});
        OutputCapture quiet;
        host.Manager().LoadPluginList("a b");
        for (int32_t id = 0; id < 2; ++id) {
            host.Probe(id).context = this;
            // The lambda captures nothing and reaches the fixture through context, which is why
            // context is set first.
            host.Probe(id).onEvent = [](void* context, ProbeControl* probe) {
                static_cast<PlayerEvents*>(context)->OnProbeEvent(*probe);
            };
        }
    }

    // Bob joins completely, but Alice only gets a connection. Her player is created by JoinAlice,
    // so a test can install its action before her connect event is raised.
    void SetUp() override
    {
        ASSERT_TRUE(world->Started());
        bob = world->Join(bobClient, "Bob");
        ASSERT_NE(bob, nullptr);
        aliceIndex = world->Loopback().Connect(aliceClient);
        ASSERT_NE(aliceIndex, kNoPlayerIndex);
    }

    void TearDown() override
    {
        // Resetting the world raises events again, and a test's action may hold references to
        // locals that ended with the test body.
        action = nullptr;
        // Members are destroyed in reverse order, so without this reset events and action would be
        // gone before world, while leaving players still report to OnProbeEvent.
        world.reset();  // players leave while the plugins are loaded
    }

    void OnProbeEvent(ProbeControl& probe)
    {
        // The return comes before both the recording and the action, so neither expected sequences
        // nor actions have to allow for slot 2.
        if (probe.last.slot == 2)
            return;  // frames
        // Recorded before the action runs: an action that removes a player raises further events
        // from inside this call, and they must appear after the event that caused them.
        events.push_back({probe.pluginId, probe.last.slot, probe.last.args[0], probe.last.args[1]});
        if (action)
            action(probe);
    }

    CPlayerPool& Pool() { return world->Pool(); }

    // Returns null when the creation is refused, and also when a plugin removes her during her
    // connect event.
    CPlayer* JoinAlice() { return world->CreatePlayer(aliceIndex, "Alice"); }

    // Plugin 0 removes the player when it receives the event in slot.
    void RemoveOn(int32_t slot, uint32_t playerId)
    {
        action = [this, slot, playerId](ProbeControl& probe) {
            if (probe.pluginId == 0 && probe.last.slot == slot) {
                EXPECT_FALSE(Pool().Delete(playerId, DISCONNECT_KICKED)) << "held by the event";
            }
        };
    }

    // The events of one slot, in order.
    std::vector<Event> EventsOf(int32_t slot) const
    {
        std::vector<Event> of;
        for (const Event& e : events) {
            if (e.slot == slot)
                of.push_back(e);
        }
        return of;
    }

    TestPluginHost host;
    std::unique_ptr<CPlayerWorld> world = std::make_unique<CPlayerWorld>();
    CTestClient bobClient, aliceClient;
    CPlayer* bob = nullptr;
    uint32_t aliceIndex = kNoPlayerIndex;
    std::function<void(ProbeControl&)> action;
    std::vector<Event> events;
};

TEST_F(PlayerEvents, KickInsideConnectFailsTheCreationAndLeavesTheCountRight)
{
    // Bob's own join has already produced messages and events; both are discarded so that the
    // exact lists below contain nothing but Alice's join and leave.
    DrainWires(bobClient, bob->GetId());
    events.clear();
    // 99 is a value neither result can take here, so a callback that did not run fails the checks.
    uint32_t countInside = 99;
    uint32_t kicked = 99;
    action = [&](ProbeControl& probe) {
        if (probe.pluginId == 0 && probe.last.slot == kConnect) {
            countInside = Pool().GetCount();
            kicked = probe.functions->KickPlayer(probe.last.args[0]);
        }
    };
    int32_t alice = static_cast<int32_t>(aliceIndex);
    // A key is the generation shifted left by 8 bits with the id in the low byte. Creation raises
    // the generation by one, so an unused slot 1 would give 0x101. It is worked out beforehand
    // because no player is left to ask afterwards.
    uint32_t key = (Pool().GetGeneration(aliceIndex) + 1) << 8 | aliceIndex;

    OutputCapture output;
    EXPECT_EQ(JoinAlice(), nullptr);
    EXPECT_EQ(kicked, 1u);
    EXPECT_EQ(countInside, 1u) << "not yet counted during OnPlayerConnect";
    // Bob alone remains. Subtracting Alice, who had not been counted yet, would have given 0.
    EXPECT_EQ(Pool().GetCount(), 1u);
    EXPECT_EQ(Pool().Get(aliceIndex), nullptr);
    EXPECT_EQ(EventsOf(kConnect), (std::vector<Event>{{0, kConnect, alice, 0}}))
        << "the second plugin is not told of a player already removed";
    // Both plugins hear of the leave, although plugin 1 was not told of the connect; a plugin has
    // to cope with a disconnect for a player it does not know.
    EXPECT_EQ(EventsOf(kDisconnect), (std::vector<Event>{{0, kDisconnect, alice, DISCONNECT_KICKED},
                                                        {1, kDisconnect, alice, DISCONNECT_KICKED}}));
    std::vector<Wire> atBob = DrainWires(bobClient, bob->GetId());
    ASSERT_EQ(atBob.size(), 4u);
    EXPECT_EQ(atBob[0].id, MSG_PLAYER_INFO);
    EXPECT_EQ(atBob[1], Announcement("*> Alice connected. <*"));
    EXPECT_EQ(atBob[2], kAliceKicked);
    EXPECT_EQ(atBob[3], (Wire{MSG_PLAYER_LEFT, Concat({U32(key), {DISCONNECT_KICKED}})}));

    // Alice got her join sequence, then the kick notice, then lost the
    // connection.
    std::optional<testclient::ReceivedMessage> notice = aliceClient.WaitFor(MSG_KICK_NOTICE);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->PayloadBytes(), Bytes{0});
    ASSERT_FALSE(aliceClient.Queue().empty());
    EXPECT_EQ(aliceClient.Queue().front().id, MSG_SERVER_INFO);
    const std::string log = output.Log();
    const std::string id = std::to_string(aliceIndex);
    EXPECT_NE(log.find("Player 'Alice' ID " + id + " connected."), std::string::npos) << log;
    EXPECT_NE(log.find("Kicking player 'Alice' at ID " + id + " through scripts."),
              std::string::npos);
    EXPECT_NE(log.find("Player 'Alice' ID " + id + " disconnected (kicked)."), std::string::npos);

    // Left in place, the action would kick her again on the second attempt.
    action = nullptr;
    CPlayer* again = JoinAlice();
    ASSERT_NE(again, nullptr) << "the slot is free for the next join";
    // The failed join used up generation 1, so this one gets generation 2 and late references to
    // the old key do not match the new player.
    EXPECT_EQ(again->GetKey(), 0x200u | aliceIndex);
}

TEST_F(PlayerEvents, PlayerPassCarriesOutAPendingKick)
{
    CPlayer* alice = JoinAlice();
    ASSERT_NE(alice, nullptr);
    // With Alice streamed in for Bob, her removal also has to send him a stream-out, which is
    // checked below.
    world->Streamer().StreamInPlayer(bob, alice);
    DrainWires(bobClient, bob->GetId());
    DrainWires(aliceClient, aliceIndex);
    // Read now, because alice is destroyed inside Process and the pointer must not be used after
    // it.
    uint32_t key = alice->GetKey();
    world->Server().SetRunning(true);

    alice->SetPendingRemoval(REMOVAL_KICK);
    world->Server().Process();
    EXPECT_EQ(Pool().Get(aliceIndex), nullptr);
    EXPECT_EQ(world->Server().GetClientState(aliceIndex), CLIENT_STATE_NONE);
    std::optional<testclient::ReceivedMessage> notice = aliceClient.WaitFor(MSG_KICK_NOTICE);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->PayloadBytes(), Bytes{0});
    // The whole list is compared, so order counts and an extra or repeated message fails too:
    // announcement, stream-out, then the leave.
    EXPECT_EQ(DrainWires(bobClient, bob->GetId()),
              (std::vector<Wire>{kAliceKicked,
                                 {MSG_PLAYER_STREAM_OUT, U32(key)},
                                 {MSG_PLAYER_LEFT, Concat({U32(key), {DISCONNECT_KICKED}})}}));
    // Bob's pass goes on as usual.
    world->Server().Process();
    EXPECT_EQ(Pool().Get(bob->GetId()), bob);
}

// One way to raise an event, with the slot in which plugin 0 removes Alice and the message ids Bob
// should get, in order.
struct RemovalCase {
    const char* name;
    int32_t slot;
    std::function<void(CPlayer* alice, CPlayer* bob)> act;
    bool everyPluginHearsIt;
    std::vector<int32_t> atBob;  // what Bob receives
};

TEST_F(PlayerEvents, RemovalInsideAnEventTakesEffectAfterIt)
{
    // Rename is the exception: the new name is still sent and both plugins hear of it. In the
    // other cases plugin 1 is skipped and the action itself has no effect for Bob, who sees only
    // the announcement and the leave.
    const RemovalCase cases[] = {
        {"rename", kNameChange, [](CPlayer* a, CPlayer*) { EXPECT_TRUE(a->SetName("Renamed")); },
         true, {MSG_PLAYER_NAME, MSG_CLIENT_MESSAGE, MSG_PLAYER_LEFT}},
        {"client flag", kClientFlagSet, [](CPlayer* a, CPlayer*) { a->SetClientFlag(1); }, false,
         {MSG_CLIENT_MESSAGE, MSG_PLAYER_LEFT}},
        {"chat is not relayed", kMessage, [](CPlayer* a, CPlayer*) { a->SendChat("hi"); }, false,
         {MSG_CLIENT_MESSAGE, MSG_PLAYER_LEFT}},
        {"private message is not delivered", kPrivateMessage,
         [](CPlayer* a, CPlayer* b) { a->SendPrivateMessage(b, "hi"); }, false,
         {MSG_CLIENT_MESSAGE, MSG_PLAYER_LEFT}},
        {"command", kCommand, [](CPlayer* a, CPlayer*) { a->ProcessCommand("/go"); }, false,
         {MSG_CLIENT_MESSAGE, MSG_PLAYER_LEFT}},
    };
    for (const RemovalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round needs a new player, as the previous round destroyed its own.
        CPlayer* alice = JoinAlice();
        ASSERT_NE(alice, nullptr);
        DrainWires(bobClient, bob->GetId());
        events.clear();
        RemoveOn(c.slot, aliceIndex);

        // From here on alice dangles; the checks go through aliceIndex.
        c.act(alice, bob);
        action = nullptr;
        EXPECT_EQ(Pool().Get(aliceIndex), nullptr) << "destroyed once the event let go";
        EXPECT_EQ(EventsOf(c.slot).size(), c.everyPluginHearsIt ? 2u : 1u);
        EXPECT_EQ(EventsOf(kDisconnect).size(), 2u);
        EXPECT_EQ(DrainIds(bobClient, bob->GetId()), c.atBob);
        // A private message involves Bob as well. A lock left on him would postpone his own
        // removal for good.
        EXPECT_EQ(bob->GetLockCount(), 0);
    }
}

TEST_F(PlayerEvents, PrivateMessageToARecipientRemovedInsideTheEventIsDropped)
{
    CPlayer* alice = JoinAlice();
    ASSERT_NE(alice, nullptr);
    // Id and key are copied while Bob exists; after the message his pointer is dead.
    uint8_t bobId = bob->GetId();
    uint32_t bobKey = bob->GetKey();
    DrainWires(aliceClient, aliceIndex);
    RemoveOn(kPrivateMessage, bobId);

    alice->SendPrivateMessage(bob, "psst");
    action = nullptr;
    EXPECT_EQ(Pool().Get(bobId), nullptr);
    EXPECT_EQ(Pool().Get(aliceIndex), alice);
    EXPECT_EQ(alice->GetLockCount(), 0);
    // An exact list, so it also proves that no private message came back to the sender.
    EXPECT_EQ(DrainWires(aliceClient, aliceIndex),
              (std::vector<Wire>{Announcement("*> Bob disconnected (kicked). <*"),
                                 {MSG_PLAYER_LEFT, Concat({U32(bobKey), {DISCONNECT_KICKED}})}}));

    // A message to himself, removed inside: neither side is touched again.
    RemoveOn(kPrivateMessage, aliceIndex);
    alice->SendPrivateMessage(alice, "me");
    EXPECT_EQ(Pool().Get(aliceIndex), nullptr);
}

TEST_F(PlayerEvents, ClientFlagEventsSeeTheOldValueAndComeOnlyOnChange)
{
    CPlayer* alice = JoinAlice();
    ASSERT_NE(alice, nullptr);
    std::vector<bool> seen;
    action = [&](ProbeControl& probe) {
        if (probe.last.slot == kClientFlagSet || probe.last.slot == kClientFlagSet + 1)
            seen.push_back(Pool().Get(aliceIndex)->IsClientFlagSet());
    };
    // The first call records false once per plugin and the repeat records nothing; clearing then
    // records true twice, since the flag changes only after the event.
    alice->SetClientFlag(1);
    alice->SetClientFlag(1);
    EXPECT_TRUE(alice->IsClientFlagSet());
    alice->SetClientFlag(0);
    alice->SetClientFlag(0);
    EXPECT_FALSE(alice->IsClientFlagSet());
    EXPECT_EQ(seen, (std::vector<bool>{false, false, true, true})) << "two plugins, two changes";
}

TEST_F(PlayerEvents, RemovalsInsideTheDisconnectEventChangeNothingTwice)
{
    CPlayer* alice = JoinAlice();
    ASSERT_NE(alice, nullptr);
    // The expected order starts with the lower id. The template argument is needed because the two
    // ids have different integer types.
    int32_t first = std::min<int32_t>(bob->GetId(), aliceIndex);
    int32_t second = std::max<int32_t>(bob->GetId(), aliceIndex);
    events.clear();
    // Each plugin removes the leaving player again and the other one with
    // its own reason.
    action = [&](ProbeControl& probe) {
        if (probe.last.slot != kDisconnect)
            return;
        Pool().Delete(probe.last.args[0], DISCONNECT_CRASHED);
        Pool().Delete(second, DISCONNECT_QUIT);
    };

    // Plugin 0 hears of first and deletes second, whose disconnect runs through both plugins
    // before plugin 1 hears of first. That nesting gives the order 0, 0, 1, 1 below. Repeated
    // deletes raise no event and leave the reason alone, and DeleteAll finds second already gone.
    Pool().DeleteAll();
    action = nullptr;
    EXPECT_EQ(Pool().GetCount(), 0u);
    EXPECT_EQ(EventsOf(kDisconnect),
              (std::vector<Event>{{0, kDisconnect, first, DISCONNECT_TIMEOUT},
                                  {0, kDisconnect, second, DISCONNECT_QUIT},
                                  {1, kDisconnect, second, DISCONNECT_QUIT},
                                  {1, kDisconnect, first, DISCONNECT_TIMEOUT}}));
}

}  // namespace
