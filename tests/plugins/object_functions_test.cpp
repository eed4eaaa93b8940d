// The object functions as a plugin sees them: the object_functions plugin
// calls them in a core with three joined, spawned players and checks what
// each answers, one group at a time; the test moves the clock between
// groups and checks what each client receives.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shared/message_ids.h"
#include "support/check_plugin.h"
#include "support/object_world.h"
#include "support/stream_test_kinds.h"

namespace {

using testclient::CTestClient;
using Wires = std::vector<Wire>;

CQuaternion AboutZ(float angle) { return CQuaternion(CVector(0, 0, angle)); }

Wire Position(const CVector& position)
{
    return {MSG_OBJECT_POSITION, Concat({U16(0), Vec(position)})};
}
Wire Rotation(const CQuaternion& rotation)
{
    return {MSG_OBJECT_ROTATION, Concat({U16(0), Quat(rotation)})};
}

// The plugin is loaded before the core exists, as the server loads its
// plugins; then Alice, Bob and Carol join, spawned 1000 units apart.
class ObjectFunctions : public ::testing::Test {
protected:
    void SetUp() override
    {
        world = std::make_unique<CObjectWorld>();
        ASSERT_TRUE(world->Started());
        a = world->JoinAt(alice, "Alice", {0, 0, 5});
        b = world->JoinAt(bob, "Bob", {1000, 0, 5});
        c = world->JoinAt(carol, "Carol", {-1000, 0, 5});
        ASSERT_TRUE(a && b && c);
        Received();
    }

    void TearDown() override
    {
        OutputCapture quiet;
        world.reset();
    }

    struct Messages {
        Wires atAlice, atBob, atCarol;
    };
    Messages Received()
    {
        return {DrainWires(alice, a->GetId()), DrainWires(bob, b->GetId()),
                DrainWires(carol, c->GetId())};
    }

    CCheckPlugin plugin{"object_functions"};
    std::unique_ptr<CObjectWorld> world;
    CTestClient alice, bob, carol;
    CPlayer* a = nullptr;
    CPlayer* b = nullptr;
    CPlayer* c = nullptr;
};

TEST_F(ObjectFunctions, BeforeTheCoreNothingNamesAnObject)
{
    plugin.ExpectPassed(plugin.EntryLog(), "before the core");
}

TEST_F(ObjectFunctions, EverySlotOnTheObjectsOfAPlugin)
{
    plugin.ExpectPassed(plugin.Run("none"), "none");
    Messages sent = Received();
    EXPECT_EQ(sent.atAlice, Wires{});

    plugin.ExpectPassed(plugin.Run("create"), "create");
    sent = Received();
    const Bytes still = Concat({Vec(10, 0, 5), Quat(CQuaternion()), {0, 0}});
    EXPECT_EQ(sent.atAlice,
              (Wires{{MSG_OBJECT_STREAM_IN, Concat({U16(0), U16(0x2345), {0xFF}, still})}}));
    EXPECT_EQ(sent.atBob, (Wires{{MSG_OBJECT_STREAM_IN,
                                  Concat({U16(1), U16(7), {0xFF}, Vec(1000, 0, 5),
                                          Quat(CQuaternion()), {0, 0}})},
                                 {MSG_OBJECT_STREAM_OUT, U16(1)}}));
    EXPECT_EQ(sent.atCarol, Wires{});

    plugin.ExpectPassed(plugin.Run("change"), "change");
    sent = Received();
    EXPECT_EQ(sent.atAlice,
              (Wires{{MSG_OBJECT_ALPHA, {0, 0, 128, 0x00, 0x10}},
                     {MSG_OBJECT_FLAGS, {0, 0, 2}},
                     {MSG_OBJECT_FLAGS, {0, 0, 3}},
                     {MSG_OBJECT_FLAGS, {0, 0, 1}},
                     {MSG_OBJECT_MOVE_TO,
                      Concat({U16(0), U16(2000), Vec(10, 0, 5), Vec(110, 0, 5)})},
                     {MSG_OBJECT_ROTATE_TO,
                      Concat({U16(0), U16(2000), Quat(CQuaternion()), Quat(AboutZ(1))})}}));
    EXPECT_EQ(sent.atBob, Wires{});

    world->Advance(1000);
    plugin.ExpectPassed(plugin.Run("midway"), "midway");
    EXPECT_EQ(Received().atAlice, Wires{});

    plugin.ExpectPassed(plugin.Run("relative"), "relative");
    CQuaternion turned = AboutZ(1);
    turned.Normalise();
    EXPECT_EQ(Received().atAlice, (Wires{Position({110, 10, 5}), Rotation(turned),
                                         Rotation(turned), Position({20, 0, 5}),
                                         Rotation(CQuaternion())}));

    CPlayerTestAccess::SetStandingOn(a, 1001);
    CPlayerTestAccess::SetStandingOn(b, 1002);
    plugin.ExpectPassed(plugin.Run("standing"), "standing");

    // The plugin deletes the object inside the touch report's event: it
    // is destroyed once the report lets go of it.
    OutputCapture capture;
    world->Objects().HandleTouchReport(*a, 0);
    plugin.ExpectPassed(capture.Log(), "pending");
    EXPECT_EQ(world->Objects().Get(0), nullptr);
    EXPECT_EQ(Received().atAlice, (Wires{{MSG_OBJECT_STREAM_OUT, U16(0)}}));
}

}  // namespace
