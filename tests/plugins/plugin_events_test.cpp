/*
 * Exercises the plugin manager's events against three probe plugins and a table of fake entities,
 * with no real game objects until the last test. A test raises an event on the manager, each probe
 * that is called logs itself through the fixture, and an optional action then runs inside that
 * callback, usually to delete an entity. The resulting call log shows which plugins were reached
 * and in what order, and a shared destruction counter shows when the entity really went. Entity
 * table and counter are globals, so the fixture resets the counter and fills the table at the
 * start and empties the table at the end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "entities/entity_pool.h"
#include "entities/refcounter.h"
#include "support/plugin_host.h"

namespace {

// An entity as a pool would keep it: its destructor empties its slot, and
// a player's raises the disconnect event on the way, as players do.
class TestEntity : public IRefCounter {
public:
    // Registers itself in the slot it is given, so callers can drop the pointer that new returns.
    // The slot must outlive the entity, because the destructor writes to it again.
    TestEntity(TestEntity** slot, int32_t id, bool isPlayer)
        : m_ppSlot(slot), m_nId(id), m_bIsPlayer(isPlayer)
    {
        *m_ppSlot = this;
    }
    // Reset by the fixture and again before each case of the table tests, so that an expected 1
    // means destroyed exactly once in that case.
    static int s_nDestroyed;

protected:
    // Not public: an entity goes away through RequestDelete or the Unlock that completes a pending
    // deletion, not through a plain delete in a test.
    ~TestEntity() override
    {
        ++s_nDestroyed;
        // Raised while the slot is still filled, so a lookup by id finds the player during his own
        // disconnect event. Emptying the slot first would hide him from the plugins in that event.
        if (m_bIsPlayer)
            g_pPluginManager->OnPlayerDisconnect(m_nId, SANDRETH_DISCONNECT_KICKED);
        *m_ppSlot = nullptr;
    }

private:
    TestEntity** m_ppSlot;
    int32_t m_nId;
    bool m_bIsPlayer;
};
int TestEntity::s_nDestroyed = 0;

// A few slots of each kind; the lookups are what the pools will install.
constexpr int32_t kSlots = 16;
// Static storage, so the slots start out null. The table does not own its entities; their
// constructors and destructors fill and empty it.
TestEntity* g_aEntities[kEventEntityKindCount][kSlots];

// One instance per kind gives each lookup its own plain function, with the kind fixed at compile
// time and no state to carry.
template <EventEntityKind kKind>
IRefCounter* FindTestEntity(int32_t id)
{
    // The range check matters because events also carry ids that name nobody: -1 as a spectate
    // target and 255 as a killer both lie outside 0 to 15 and give null here.
    return id >= 0 && id < kSlots ? g_aEntities[static_cast<int>(kKind)][id] : nullptr;
}

// Ids used below.
constexpr int32_t kPlayer = 3;
// The seven ids all differ, so an event that passed two of its arguments in the wrong order would
// fail the comparison. Each must stay below kSlots.
constexpr int32_t kSecondPlayer = 4;
constexpr int32_t kVehicle = 7;
constexpr int32_t kPickup = 5;
constexpr int32_t kObject = 6;
constexpr int32_t kCheckpoint = 8;
constexpr int32_t kSphere = 9;

// Three probes (ids 0 to 2) and a world of test entities. Each probe calls
// the fixture's action for its events and appends itself to the call log.
class PluginEvents : public testing::Test {
protected:
    // Loads the plugins, installs the lookups, hooks up the probes and then creates the entities.
    // The probes get their callback only after loading, so the call log starts empty whatever
    // loading does.
    PluginEvents()
    {
        TestEntity::s_nDestroyed = 0;
        host.Install("probe", {"a", "b", "c"});
        {
            OutputCapture quiet;
            host.Manager().LoadPluginList("a b c");
        }
        SetLookup<EventEntityKind::Player>();
        SetLookup<EventEntityKind::Vehicle>();
        SetLookup<EventEntityKind::Object>();
        SetLookup<EventEntityKind::Pickup>();
        SetLookup<EventEntityKind::Checkpoint>();
        SetLookup<EventEntityKind::Sphere>();
        for (int32_t id = 0; id < 3; ++id) {
            // The callback is a lambda without captures, so the fixture reaches it through this
            // pointer.
            host.Probe(id).context = this;
            host.Probe(id).onEvent = [](void* context, ProbeControl* probe) {
                static_cast<PluginEvents*>(context)->OnProbeEvent(*probe);
            };
        }
        Create(EventEntityKind::Player, kPlayer);
        Create(EventEntityKind::Player, kSecondPlayer);
        Create(EventEntityKind::Vehicle, kVehicle);
        Create(EventEntityKind::Pickup, kPickup);
        Create(EventEntityKind::Object, kObject);
        Create(EventEntityKind::Checkpoint, kCheckpoint);
        Create(EventEntityKind::Sphere, kSphere);
    }

    // Deletes what the test left in the table. This body runs before the members are destroyed, so
    // host and calls still exist when the remaining players raise their disconnect events.
    ~PluginEvents() override
    {
        // A test's action may refer to that test's local variables, which are gone by now. Without
        // this line the disconnect events raised below would still run it.
        action = nullptr;
        for (auto& kind : g_aEntities) {
            for (TestEntity*& entity : kind) {
                if (entity) {
                    // Checked before the request, since a leftover lock would turn the deletion
                    // into a pending one and leave the entity in the table for the next test.
                    EXPECT_EQ(entity->GetLockCount(), 0) << "an event left a lock behind";
                    entity->RequestDelete();
                }
            }
        }
    }

    template <EventEntityKind kKind>
    void SetLookup()
    {
        host.Manager().SetEntityLookup(kKind, FindTestEntity<kKind>);
    }

    // The new entity is reachable through its slot alone. The slot must be empty, or the entity in
    // it would be lost from the table; the tests check with Entity first.
    void Create(EventEntityKind kind, int32_t id)
    {
        new TestEntity(&g_aEntities[static_cast<int>(kind)][id], id,
                       kind == EventEntityKind::Player);
    }

    static TestEntity* Entity(EventEntityKind kind, int32_t id)
    {
        return g_aEntities[static_cast<int>(kind)][id];
    }

    // Logs the call before running the action, so events raised or deletions made by the action
    // appear after the call that caused them. Plugin 2 receiving slot 41 is logged as 241.
    void OnProbeEvent(ProbeControl& probe)
    {
        calls.push_back(probe.pluginId * 100 + probe.last.slot);
        if (action)
            action(probe.pluginId, probe.last.slot);
    }

    // Plugin pluginId deletes the entity when it receives the event in slot.
    void DeleteOn(int32_t pluginId, int32_t slot, EventEntityKind kind, int32_t id)
    {
        // Captures by copy because the action outlives this call. It replaces any earlier action.
        // The null check covers a matching event that arrives when the slot is already empty.
        action = [=](int32_t plugin, int32_t eventSlot) {
            if (plugin == pluginId && eventSlot == slot && Entity(kind, id))
                Entity(kind, id)->RequestDelete();
        };
    }

    // Declared before manager, which is initialised from it.
    TestPluginHost host;
    CPluginManager& manager = host.Manager();
    std::function<void(int32_t pluginId, int32_t slot)> action;
    // pluginId * 100 + slot of every callback, in call order.
    std::vector<int32_t> calls;
};

// With no plugin to ask, the answer of a veto event stays at 1, which lets the request through.
// The two events without an answer just have to return.
TEST(PluginEventsWithoutPlugins, DoNothingAndVetoesPass)
{
    TestPluginHost host;
    CPluginManager& manager = host.Manager();
    EXPECT_EQ(manager.OnServerInitialise(), 1u);
    EXPECT_EQ(manager.OnPlayerRequestSpawn(0), 1u);
    EXPECT_EQ(manager.OnIncomingConnection("n", "p", "1.2.3.4"), 1u);
    manager.OnServerFrame(0.005f);
    manager.OnPlayerDeath(0, 255, 0, 0);
}

TEST_F(PluginEvents, EveryEventReachesItsSlotWithItsArguments)
{
    // Only the listed args and texts are compared, from index 0 on. Empty lists leave just the
    // slot and the order of the plugins to be checked.
    struct Case {
        int32_t slot;
        std::function<void()> raise;
        std::vector<int32_t> args;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {0, [&] { manager.OnServerInitialise(); }, {}, {}},
        {1, [&] { manager.OnServerShutdown(); }, {}, {}},
        {2, [&] { manager.OnServerFrame(0.25f); }, {}, {}},
        {3, [&] { manager.OnPlayerConnect(kPlayer); }, {kPlayer}, {}},
        {4, [&] { manager.OnPlayerDisconnect(kPlayer, 2); }, {kPlayer, 2}, {}},
        {5, [&] { manager.OnPlayerClientFlagSet(kPlayer); }, {kPlayer}, {}},
        {6, [&] { manager.OnPlayerClientFlagCleared(kPlayer); }, {kPlayer}, {}},
        {7, [&] { manager.OnPlayerRequestClass(kPlayer, 12); }, {kPlayer, 12}, {}},
        {8, [&] { manager.OnPlayerRequestSpawn(kPlayer); }, {kPlayer}, {}},
        {9, [&] { manager.OnPlayerSpawn(kPlayer); }, {kPlayer}, {}},
        {10, [&] { manager.OnPlayerDeath(kPlayer, kSecondPlayer, 31, 9); },
         {kPlayer, kSecondPlayer, 31, 9}, {}},
        {11, [&] { manager.OnPlayerUpdate(kPlayer, 2); }, {kPlayer, 2}, {}},
        {12, [&] { manager.OnPlayerRequestEnterVehicle(kPlayer, kVehicle, 1); },
         {kPlayer, kVehicle, 1}, {}},
        {13, [&] { manager.OnPlayerEnterVehicle(kPlayer, kVehicle, 0); }, {kPlayer, kVehicle, 0},
         {}},
        {14, [&] { manager.OnPlayerExitVehicle(kPlayer, kVehicle); }, {kPlayer, kVehicle}, {}},
        {15, [&] { manager.OnPlayerNameChange(kPlayer, "old", "new"); }, {kPlayer},
         {"old", "new"}},
        {16, [&] { manager.OnPlayerStateChange(kPlayer, 8, 1); }, {kPlayer, 8, 1}, {}},
        {17, [&] { manager.OnPlayerActionChange(kPlayer, 1, 2); }, {kPlayer, 1, 2}, {}},
        {18, [&] { manager.OnPlayerSyncFlag0Change(kPlayer, 1); }, {kPlayer, 1}, {}},
        {19, [&] { manager.OnPlayerSyncFlag1Change(kPlayer, 0); }, {kPlayer, 0}, {}},
        {20, [&] { manager.OnPlayerKeysChange(kPlayer, 5, 6); }, {kPlayer, 5, 6}, {}},
        {21, [&] { manager.OnPickupPickAttempt(kPickup, kPlayer); }, {kPickup, kPlayer}, {}},
        {22, [&] { manager.OnPickupPickedUp(kPickup, kPlayer); }, {kPickup, kPlayer}, {}},
        {24, [&] { manager.OnVehicleUpdate(kVehicle, 4); }, {kVehicle, 4}, {}},
        {25, [&] { manager.OnVehicleExplode(kVehicle); }, {kVehicle}, {}},
        {26, [&] { manager.OnVehicleRespawn(kVehicle); }, {kVehicle}, {}},
        {27, [&] { manager.OnObjectShot(kObject, kPlayer, 24); }, {kObject, kPlayer, 24}, {}},
        {28, [&] { manager.OnObjectTouched(kObject, kPlayer); }, {kObject, kPlayer}, {}},
        {29, [&] { manager.OnPlayerMessage(kPlayer, "hi"); }, {kPlayer}, {"hi"}},
        {30, [&] { manager.OnPlayerCommand(kPlayer, "/go"); }, {kPlayer}, {"/go"}},
        {31, [&] { manager.OnPlayerPrivateMessage(kPlayer, kSecondPlayer, "psst"); },
         {kPlayer, kSecondPlayer}, {"psst"}},
        {32, [&] { manager.OnPluginCommand(9, "text"); }, {9}, {"text"}},
        {33, [&] { manager.OnIncomingConnection("name", "pass", "10.0.0.1"); }, {},
         {"name", "pass", "10.0.0.1"}},
        {34, [&] { manager.OnEntityPoolChange(SANDRETH_POOL_RADIO_STREAM, 0, 1); }, {4, 0, 1}, {}},
        {35, [&] { manager.OnKeyBindDown(kPlayer, 3); }, {kPlayer, 3}, {}},
        {36, [&] { manager.OnKeyBindUp(kPlayer, 3); }, {kPlayer, 3}, {}},
        {37, [&] { manager.OnPlayerAwayChange(kPlayer, 1); }, {kPlayer, 1}, {}},
        {38, [&] { manager.OnPlayerSpectate(kPlayer, -1); }, {kPlayer, -1}, {}},
        {39, [&] { manager.OnClientReport(kPlayer, "report"); }, {kPlayer}, {"report"}},
        {41, [&] { manager.OnCheckpointEntered(kCheckpoint, kPlayer); }, {kCheckpoint, kPlayer},
         {}},
        {42, [&] { manager.OnCheckpointExited(kCheckpoint, kPlayer); }, {kCheckpoint, kPlayer},
         {}},
        {43, [&] { manager.OnSphereEntered(kSphere, kPlayer); }, {kSphere, kPlayer}, {}},
        {44, [&] { manager.OnSphereExited(kSphere, kPlayer); }, {kSphere, kPlayer}, {}},
    };
    for (const Case& c : cases) {
        calls.clear();
        c.raise();
        // One call per plugin, in the order of their ids: slot 12 must log 12, 112, 212.
        EXPECT_EQ(calls, (std::vector<int32_t>{c.slot, 100 + c.slot, 200 + c.slot}))
            << "slot " << c.slot;
        // Plugin 2 is called last, so its copy also shows that the arguments got past the two
        // plugins before it.
        const ProbeEvent& last = host.Probe(2).last;
        for (size_t i = 0; i < c.args.size(); ++i)
            EXPECT_EQ(last.args[i], c.args[i]) << "slot " << c.slot << " argument " << i;
        for (size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(last.texts[i], c.texts[i]) << "slot " << c.slot << " text " << i;
        for (auto& kind : g_aEntities) {
            for (TestEntity* entity : kind) {
                if (entity) {
                    // The events may lock entities while they run, but each lock must be given
                    // back, or a later RequestDelete would never complete.
                    EXPECT_EQ(entity->GetLockCount(), 0) << "slot " << c.slot;
                }
            }
        }
    }
    // The frame time is a float and is kept apart from args, so the table could not compare it.
    // The event is raised again because later cases have overwritten last.
    manager.OnServerFrame(0.25f);
    EXPECT_EQ(host.Probe(0).last.seconds, 0.25f);
    // Slot 23 has no event; the probe filled it all the same.
    EXPECT_EQ(host.Probe(0).calls[23], 0u);
}

TEST_F(PluginEvents, VetoesAreTheAndOfEveryPluginCalled)
{
    // Each event is raised twice: once with all three plugins answering 1, then with plugin 1
    // answering 0, where 1, 0, 1 must combine to 0.
    struct Veto {
        int32_t slot;
        std::function<uint32_t()> raise;
    };
    const Veto vetoes[] = {
        {8, [&] { return manager.OnPlayerRequestSpawn(kPlayer); }},
        {12, [&] { return manager.OnPlayerRequestEnterVehicle(kPlayer, kVehicle, 0); }},
        {21, [&] { return manager.OnPickupPickAttempt(kPickup, kPlayer); }},
        {29, [&] { return manager.OnPlayerMessage(kPlayer, "hi"); }},
        {31, [&] { return manager.OnPlayerPrivateMessage(kPlayer, kSecondPlayer, "hi"); }},
        {33, [&] { return manager.OnIncomingConnection("n", "", "127.0.0.1"); }},
    };
    for (const Veto& v : vetoes) {
        EXPECT_EQ(v.raise(), 1u) << "slot " << v.slot;
        host.Probe(1).results[v.slot] = 0;
        calls.clear();
        EXPECT_EQ(v.raise(), 0u) << "slot " << v.slot;
        // The plugins after the refusing one are still asked.
        EXPECT_EQ(calls.size(), 3u) << "slot " << v.slot;
        // Puts the answer back so that plugin 1 refuses nothing but the event under test.
        host.Probe(1).results[v.slot] = 1;
    }
}

// Unlike the vetoes above, a refusal here ends the round. With plugins 1 and 2 refusing, the log
// stops at 100 and plugin 2 is not asked; with plugin 0 refusing as well, it stops at 0.
TEST_F(PluginEvents, InitialiseStopsAtTheFirstRefusal)
{
    host.Probe(1).results[0] = 0;
    host.Probe(2).results[0] = 0;
    EXPECT_EQ(manager.OnServerInitialise(), 0u);
    EXPECT_EQ(calls, (std::vector<int32_t>{0, 100}));

    host.Probe(0).results[0] = 0;
    calls.clear();
    EXPECT_EQ(manager.OnServerInitialise(), 0u);
    EXPECT_EQ(calls, (std::vector<int32_t>{0}));
}

TEST_F(PluginEvents, AnEntityDeletedByAPluginReachesNoFurtherPlugin)
{
    // kind and id name the entity that plugin 0 deletes during the event; for events with two
    // entities this may be either of them, as the two entering cases show.
    struct Case {
        const char* what;
        int32_t slot;
        EventEntityKind kind;
        int32_t id;
        std::function<void()> raise;
    };
    const Case cases[] = {
        {"command, player", 30, EventEntityKind::Player, kPlayer,
         [&] { manager.OnPlayerCommand(kPlayer, "/kick me"); }},
        {"vehicle update, vehicle", 24, EventEntityKind::Vehicle, kVehicle,
         [&] { manager.OnVehicleUpdate(kVehicle, 0); }},
        {"entering, vehicle", 13, EventEntityKind::Vehicle, kVehicle,
         [&] { manager.OnPlayerEnterVehicle(kPlayer, kVehicle, 0); }},
        {"entering, player", 13, EventEntityKind::Player, kPlayer,
         [&] { manager.OnPlayerEnterVehicle(kPlayer, kVehicle, 0); }},
        {"pick attempt, pickup", 21, EventEntityKind::Pickup, kPickup,
         [&] { manager.OnPickupPickAttempt(kPickup, kPlayer); }},
        {"checkpoint entered, checkpoint", 41, EventEntityKind::Checkpoint, kCheckpoint,
         [&] { manager.OnCheckpointEntered(kCheckpoint, kPlayer); }},
        {"object shot, object", 27, EventEntityKind::Object, kObject,
         [&] { manager.OnObjectShot(kObject, kPlayer, 0); }},
        {"exit, pending vehicle", 14, EventEntityKind::Vehicle, kVehicle,
         [&] { manager.OnPlayerExitVehicle(kPlayer, kVehicle); }},
    };
    for (const Case& c : cases) {
        // Cases share entities, and the case before may have destroyed this one.
        if (!Entity(c.kind, c.id))
            Create(c.kind, c.id);
        TestEntity::s_nDestroyed = 0;
        DeleteOn(0, c.slot, c.kind, c.id);
        calls.clear();
        c.raise();
        // A destroyed player also raised his disconnect event (slot 4).
        std::vector<int32_t> expected{c.slot};
        // For a player, 30 is followed by 4, 104, 204: the command ends after plugin 0, while the
        // disconnect raised by his destructor still goes to all three.
        if (c.kind == EventEntityKind::Player)
            expected = {c.slot, 4, 104, 204};
        EXPECT_EQ(calls, expected) << c.what;
        EXPECT_EQ(Entity(c.kind, c.id), nullptr) << c.what;
        EXPECT_EQ(TestEntity::s_nDestroyed, 1) << c.what;
    }
}

// The counterpart of the test before: here the deleted player is held until the event is over, so
// plugins 1 and 2 still receive it. For slot 41 the log is 41, 141, 241 and then 4, 104, 204.
// Which entity of an event stops it and which is merely held differs from event to event, so a
// change to one event's locking shows up in one of these two tables.
TEST_F(PluginEvents, AHeldSecondEntityIsDestroyedOnlyAfterTheEvent)
{
    struct Case {
        const char* what;
        int32_t slot;
        int32_t heldPlayer;
        std::function<void()> raise;
    };
    const Case cases[] = {
        {"checkpoint entered", 41, kPlayer,
         [&] { manager.OnCheckpointEntered(kCheckpoint, kPlayer); }},
        {"sphere exited", 44, kPlayer, [&] { manager.OnSphereExited(kSphere, kPlayer); }},
        {"object touched", 28, kPlayer, [&] { manager.OnObjectTouched(kObject, kPlayer); }},
        {"death, killer", 10, kSecondPlayer,
         [&] { manager.OnPlayerDeath(kPlayer, kSecondPlayer, 0, 3); }},
        {"spectate, target", 38, kSecondPlayer,
         [&] { manager.OnPlayerSpectate(kPlayer, kSecondPlayer); }},
    };
    for (const Case& c : cases) {
        if (!Entity(EventEntityKind::Player, c.heldPlayer))
            Create(EventEntityKind::Player, c.heldPlayer);
        TestEntity::s_nDestroyed = 0;
        DeleteOn(0, c.slot, EventEntityKind::Player, c.heldPlayer);
        calls.clear();
        c.raise();
        // Every plugin got the event; the disconnect followed at its end.
        EXPECT_EQ(calls, (std::vector<int32_t>{c.slot, 100 + c.slot, 200 + c.slot, 4, 104, 204}))
            << c.what;
        EXPECT_EQ(TestEntity::s_nDestroyed, 1) << c.what;
    }
}

// 255 as killer and -1 as target name no entity, yet the plugins must get the numbers unchanged
// and the event must not be dropped: two events for three plugins make 6 calls.
TEST_F(PluginEvents, EventsWithoutASecondEntityPassNone)
{
    manager.OnPlayerDeath(kPlayer, 255, 0, 3);
    EXPECT_EQ(host.Probe(2).last.args[1], 255);
    manager.OnPlayerSpectate(kPlayer, -1);
    EXPECT_EQ(host.Probe(2).last.args[1], -1);
    EXPECT_EQ(calls.size(), 6u);
}

// In these two events even the player they are about is held to the end, so deleting him in plugin
// 0 does not cut them short as it does for a command.
TEST_F(PluginEvents, HeldEventsReachEveryPlugin)
{
    for (int32_t slot : {15, 39}) {
        if (!Entity(EventEntityKind::Player, kPlayer))
            Create(EventEntityKind::Player, kPlayer);
        TestEntity::s_nDestroyed = 0;
        DeleteOn(0, slot, EventEntityKind::Player, kPlayer);
        calls.clear();
        if (slot == 15)
            manager.OnPlayerNameChange(kPlayer, "a", "b");
        else
            manager.OnClientReport(kPlayer, "r");
        EXPECT_EQ(calls, (std::vector<int32_t>{slot, 100 + slot, 200 + slot, 4, 104, 204}));
        EXPECT_EQ(TestEntity::s_nDestroyed, 1);
    }
}

TEST_F(PluginEvents, DisconnectReachesEveryPluginWhileThePlayerIsDestroyed)
{
    // A plugin that deletes the player again from the disconnect changes
    // nothing: he is destroyed once.
    DeleteOn(0, 4, EventEntityKind::Player, kPlayer);
    // Nothing holds a lock here, so the destructor runs inside this call and the log is complete
    // when it returns.
    Entity(EventEntityKind::Player, kPlayer)->RequestDelete();
    EXPECT_EQ(calls, (std::vector<int32_t>{4, 104, 204}));
    EXPECT_EQ(TestEntity::s_nDestroyed, 1);
    EXPECT_EQ(Entity(EventEntityKind::Player, kPlayer), nullptr);
}

TEST_F(PluginEvents, ExitOfAPlayerBeingDestroyedReachesEveryPlugin)
{
    // The player is already pending: only his destruction by an unlock
    // would stop the event.
    TestEntity* player = Entity(EventEntityKind::Player, kPlayer);
    // This lock keeps the player alive through the request, so he is pending but not destroyed
    // when the event starts.
    player->Lock();
    player->RequestDelete();
    manager.OnPlayerExitVehicle(kPlayer, kVehicle);
    EXPECT_EQ(calls, (std::vector<int32_t>{14, 114, 214}));
    EXPECT_EQ(TestEntity::s_nDestroyed, 0);
    calls.clear();
    // Unlock answers true when it destroys the entity, so player must not be used after this.
    EXPECT_TRUE(player->Unlock());
    EXPECT_EQ(calls, (std::vector<int32_t>{4, 104, 204}));
}

// Plugin 1 deletes the player while the test holds a lock of its own. The event still stops before
// plugin 2, so a pending deletion is enough to end it, but the destruction waits for the test's
// Unlock. The answer stays 1, since neither plugin that was asked refused.
TEST_F(PluginEvents, TheRaisersOwnLockDefersTheDeletion)
{
    TestEntity* player = Entity(EventEntityKind::Player, kPlayer);
    player->Lock();
    DeleteOn(1, 8, EventEntityKind::Player, kPlayer);
    EXPECT_EQ(manager.OnPlayerRequestSpawn(kPlayer), 1u);
    EXPECT_EQ(calls, (std::vector<int32_t>{8, 108}));
    EXPECT_EQ(TestEntity::s_nDestroyed, 0);
    EXPECT_TRUE(player->Unlock());
    EXPECT_EQ(TestEntity::s_nDestroyed, 1);
}

// The nested message stops after plugin 1 and the outer command after plugin 0, so neither 229 nor
// 130 is logged. The outer event still holds the player when the nested one ends, which is why his
// disconnect comes last.
TEST_F(PluginEvents, ANestedDeletionWaitsForTheOutermostEvent)
{
    // Plugin 0 raises a chat message from inside a command; plugin 1 deletes
    // the player in the nested event.
    action = [&](int32_t plugin, int32_t slot) {
        if (plugin == 0 && slot == 30)
            manager.OnPlayerMessage(kPlayer, "nested");
        if (plugin == 1 && slot == 29) {
            Entity(EventEntityKind::Player, kPlayer)->RequestDelete();
            EXPECT_EQ(TestEntity::s_nDestroyed, 0);
        }
    };
    manager.OnPlayerCommand(kPlayer, "/outer");
    EXPECT_EQ(calls, (std::vector<int32_t>{30, 29, 129, 4, 104, 204}));
    EXPECT_EQ(TestEntity::s_nDestroyed, 1);
}

// A vehicle in a real entity pool, as the vehicle kind will build it.
class PooledVehicle : public IRefCounter {
public:
    using Pool = CEntityPool<PooledVehicle, 1, 4>;
    PooledVehicle(Pool& pool, uint32_t id) : m_pPool(&pool), m_nId(id)
    {
        pool.AddToList(this, m_Link);
    }

private:
    // The change is raised first, while the vehicle is still in the list and in its slot, so it is
    // announced at the actual destruction and not when the deletion is requested.
    ~PooledVehicle() override
    {
        m_pPool->RaiseChange(m_nId, true);
        m_pPool->RemoveFromList(m_Link);
        m_pPool->ClearSlot(m_nId);
    }
    Pool* m_pPool;
    uint32_t m_nId;
    EntityLink m_Link;
};

// The lookup in the test below captures nothing, so it finds the test's local pool through this
// pointer.
PooledVehicle::Pool* g_pVehicles = nullptr;

TEST_F(PluginEvents, PoolChangesReachThePluginsWhenTheyTakeEffect)
{
    // Lets the pool's changes arrive as plugin events; the hook is taken out again at the end of
    // the test.
    ConnectPluginEvents();
    PooledVehicle::Pool vehicles(ENTITY_POOL_VEHICLE);
    g_pVehicles = &vehicles;
    manager.SetEntityLookup(EventEntityKind::Vehicle,
                            [](int32_t id) -> IRefCounter* { return g_pVehicles->Get(id); });

    int32_t id = vehicles.Create();
    ASSERT_EQ(id, 1);
    EXPECT_EQ(calls, (std::vector<int32_t>{34, 134, 234}));
    EXPECT_EQ(host.Probe(2).last.args[0], SANDRETH_POOL_VEHICLE);
    // The third argument is 0 for a creation and 1 for a destruction.
    EXPECT_EQ(host.Probe(2).last.args[2], 0);

    // Deleted from inside an event that holds it: the deletion waits for
    // the event's unlock, and its event follows then.
    bool destroyedAtOnce = true;
    action = [&](int32_t plugin, int32_t slot) {
        if (plugin == 0 && slot == 24)
            destroyedAtOnce = vehicles.Delete(1);
    };
    calls.clear();
    manager.OnVehicleUpdate(1, 0);
    EXPECT_FALSE(destroyedAtOnce);
    // Plugin 0 deletes the vehicle in slot 24, the update goes no further, and the unlock that
    // follows destroys it and sends the pool change to all three plugins.
    EXPECT_EQ(calls, (std::vector<int32_t>{24, 34, 134, 234}));
    EXPECT_EQ(host.Probe(2).last.args[2], 1);
    EXPECT_EQ(vehicles.Get(1), nullptr);

    // The hook and the pointer live outside the fixture and must not outlast the local pool. No
    // vehicle event may be raised after this, because the lookup dereferences g_pVehicles.
    SetEntityPoolChangeHook(nullptr);
    g_pVehicles = nullptr;
}

}  // namespace
