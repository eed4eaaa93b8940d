// The players' shot and touch reports through two real probe plugins
// (plugins 0 and 1), which may delete the object or the reporter inside the
// event: the report holds both, so neither is freed under the dispatch.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "entities/entity_pool_change.h"
#include "entities/object.h"
#include "entities/object_pool.h"
#include "shared/message_ids.h"
#include "support/object_world.h"
#include "support/plugin_host.h"

namespace {

using testclient::CTestClient;

// Slot numbers as the probes report them in last.slot; the recorded events are compared against
// these.
constexpr int32_t kDisconnect = 4;
constexpr int32_t kObjectShot = 27;
constexpr int32_t kObjectTouched = 28;
constexpr int32_t kPoolChange = 34;

// One call as a plugin saw it. Three arguments are kept for every slot, so the expectations write
// 0 for the ones an event leaves at zero.
struct Event {
    int32_t plugin;
    int32_t slot;
    int32_t args[3];
    bool operator==(const Event& o) const
    {
        return plugin == o.plugin && slot == o.slot && args[0] == o.args[0] &&
               args[1] == o.args[1] && args[2] == o.args[2];
    }
};

// Found by GoogleTest through the argument's namespace, so a failed comparison of event lists
// prints readable fields.
void PrintTo(const Event& e, std::ostream* os)
{
    *os << "plugin " << e.plugin << " slot " << e.slot << " (" << e.args[0] << ", " << e.args[1]
        << ", " << e.args[2] << ")";
}

// Alice holds object 0; Bob, far away, does not.
class ObjectEvents : public ::testing::Test {
protected:
    // The list order gives plugin a the id 0 and plugin b the id 1. The callback captures nothing,
    // so the fixture reaches it through the context pointer, which must be set for both probes.
    ObjectEvents()
    {
        host.Install("probe", {"a", "b"});
        OutputCapture quiet;
        host.Manager().LoadPluginList("a b");
        for (int32_t id = 0; id < 2; ++id) {
            host.Probe(id).context = this;
            host.Probe(id).onEvent = [](void* context, ProbeControl* probe) {
                static_cast<ObjectEvents*>(context)->OnProbeEvent(*probe);
            };
        }
        ConnectPluginEvents();
    }
    // This body runs before the members are destroyed, so the hook is already null when the plugin
    // host goes.
    ~ObjectEvents() override { SetEntityPoolChangeHook(nullptr); }

    void SetUp() override
    {
        ASSERT_TRUE(world->Started());
        alice = world->JoinAt(aliceClient, "Alice", {0, 0, 5});
        bob = world->JoinAt(bobClient, "Bob", {1000, 0, 5});
        ASSERT_TRUE(alice && bob);
        object = world->Create({10, 0, 5});
        ASSERT_NE(object, nullptr);
        // Drops the object's stream-in and the joining traffic, so a test compares only what its
        // own reports cause.
        DrainWires(aliceClient, alice->GetId());
        events.clear();
    }

    void TearDown() override
    {
        // Tests store lambdas that capture their locals by reference. Those locals are gone by
        // now, and destroying the world still raises events, so the action has to go first.
        action = nullptr;
        OutputCapture quiet;
        world.reset();  // objects and players go while the plugins are loaded
    }

    void OnProbeEvent(ProbeControl& probe)
    {
        if (probe.last.slot == 2)
            return;  // frames
        const int32_t* args = probe.last.args;
        // Recorded before the action runs, so an event that the action raises is listed after the
        // one it came from.
        events.push_back({probe.pluginId, probe.last.slot, {args[0], args[1], args[2]}});
        if (action)
            action(probe);
    }

    int32_t Id(const CPlayer* player) const { return player->GetId(); }
    CObjectPool& Objects() { return world->Objects(); }

    // Declared before the world, so it is constructed first and destroyed last.
    TestPluginHost host;
    std::unique_ptr<CObjectWorld> world = std::make_unique<CObjectWorld>();
    CTestClient aliceClient, bobClient;
    CPlayer* alice = nullptr;
    CPlayer* bob = nullptr;
    CObject* object = nullptr;
    std::function<void(ProbeControl&)> action;
    std::vector<Event> events;
};

TEST_F(ObjectEvents, OnlyAPlayerWhoHoldsTheObjectReportsIt)
{
    Objects().HandleTouchReport(*alice, 0);
    Objects().HandleShotReport(*alice, 0, 24);
    // Each report reaches plugin 0 and then plugin 1 before the next report starts. The arguments
    // are object, player and, for a shot, the weapon value passed in.
    EXPECT_EQ(events, (std::vector<Event>{{0, kObjectTouched, {0, Id(alice), 0}},
                                          {1, kObjectTouched, {0, Id(alice), 0}},
                                          {0, kObjectShot, {0, Id(alice), 24}},
                                          {1, kObjectShot, {0, Id(alice), 24}}}));
    events.clear();
    Objects().HandleTouchReport(*bob, 0);
    Objects().HandleShotReport(*bob, 0, 24);
    // A free id, the last id of the pool, the first one past it, and -1 as an unsigned value: none
    // names an object that Alice holds.
    for (uint32_t id : {1u, 2999u, 3000u, 0xFFFFFFFFu}) {
        Objects().HandleTouchReport(*alice, id);
        Objects().HandleShotReport(*alice, id, 24);
    }
    EXPECT_EQ(events, std::vector<Event>{});
    // Accepted and refused reports alike must leave no lock behind, or a later deletion would stay
    // pending.
    EXPECT_EQ(object->GetLockCount(), 0);
    EXPECT_EQ(alice->GetLockCount(), 0);
}

// The first plugin's deletion only marks the object: it still answers, its
// setters change nothing, the second plugin is not told, and the report's
// unlock destroys it afterwards.
TEST_F(ObjectEvents, DeletingTheObjectInsideItsEventEndsTheEventThenDestroysIt)
{
    // 99 is none of the expected answers, so a callback that did not run fails the checks below.
    uint32_t deleted = 99, placed = 99;
    int32_t worldInside = 99;
    action = [&](ProbeControl& probe) {
        // The action also runs for the pool change events that the deletion causes, so it must
        // pick out plugin 0's touch.
        if (probe.pluginId != 0 || probe.last.slot != kObjectTouched)
            return;
        PluginFunctionTable* fn = probe.functions;
        deleted = fn->DeleteObject(0);
        worldInside = fn->GetObjectWorld(0);
        // The call answers 1 although the object stays put: Alice's wires below hold a stream-out
        // and no position message.
        placed = fn->SetObjectPosition(0, 20, 0, 5);
        fn->DeleteObject(0);
    };
    Objects().HandleTouchReport(*alice, 0);
    EXPECT_EQ(deleted, 0u);
    EXPECT_EQ(worldInside, 1);
    EXPECT_EQ(placed, 1u);
    EXPECT_EQ(Objects().Get(0), nullptr);
    // The second DeleteObject adds nothing: each plugin hears of one pool change, and only once
    // the touch event is over.
    EXPECT_EQ(events, (std::vector<Event>{{0, kObjectTouched, {0, Id(alice), 0}},
                                          {0, kPoolChange, {2, 0, 1}},
                                          {1, kPoolChange, {2, 0, 1}}}));
    EXPECT_EQ(DrainWires(aliceClient, alice->GetId()),
              (std::vector<Wire>{{MSG_OBJECT_STREAM_OUT, U16(0)}}));
}

// The reporter is held for the whole event: removing him does not stop it,
// and he leaves when the report lets go of him.
TEST_F(ObjectEvents, RemovingTheReporterInsideTheEventStillReachesEveryPlugin)
{
    // Read beforehand, because the report's end destroys the player and the alice pointer must not
    // be used after that.
    const int32_t id = Id(alice);
    action = [&](ProbeControl& probe) {
        if (probe.pluginId == 0 && probe.last.slot == kObjectShot) {
            // False means that the player is only marked, since the report still holds a lock on
            // him.
            EXPECT_FALSE(world->World().Pool().Delete(alice->GetId(), DISCONNECT_KICKED));
        }
    };
    OutputCapture quiet;
    Objects().HandleShotReport(*alice, 0, 31);
    EXPECT_EQ(world->World().Pool().Get(static_cast<uint32_t>(id)), nullptr);
    // Both plugins get the shot before either hears of the disconnect, which waits for the
    // report's unlock.
    EXPECT_EQ(events, (std::vector<Event>{{0, kObjectShot, {0, id, 31}},
                                          {1, kObjectShot, {0, id, 31}},
                                          {0, kDisconnect, {id, DISCONNECT_KICKED, 0}},
                                          {1, kDisconnect, {id, DISCONNECT_KICKED, 0}}}));
    EXPECT_EQ(object->GetLockCount(), 0);
    EXPECT_FALSE(object->IsPendingDelete());
}

}  // namespace
