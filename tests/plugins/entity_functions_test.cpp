// The pickup, checkpoint and sphere functions as a plugin sees them: the
// entity_functions plugin calls them in a core where Alice stands spawned
// and Bob does not, and checks what each answers, one group at a time; the
// test checks what Alice receives.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shared/message_ids.h"
#include "support/check_plugin.h"
#include "support/player_world.h"

namespace {

using testclient::CTestClient;
using Wires = std::vector<Wire>;

// The plugin is loaded before the core exists, as the server loads its
// plugins; then Alice and Bob join, and Alice spawns at (10, 10, 10).
class EntityFunctions : public ::testing::Test {
protected:
    void SetUp() override
    {
        world = std::make_unique<CPlayerWorld>();
        ASSERT_TRUE(world->Started());
        a = world->Join(alice, "Alice");
        b = world->Join(bob, "Bob");
        ASSERT_TRUE(a && b);
        a->SetSpawned();
        a->MovePosition(10.0f, 10.0f, 10.0f);
        DrainWires(alice, a->GetId());
    }

    void TearDown() override
    {
        OutputCapture quiet;
        world.reset();
    }

    Wires AtAlice() { return DrainWires(alice, a->GetId()); }

    CCheckPlugin plugin{"entity_functions"};
    std::unique_ptr<CPlayerWorld> world;
    CTestClient alice, bob;
    CPlayer* a = nullptr;
    CPlayer* b = nullptr;
};

const Bytes kAt = Vec(10.0f, 12.0f, 10.0f);
const Bytes kAtOneByOne = Concat({F32(10.0f), F32(12.0f), F32(10.0f)});

TEST_F(EntityFunctions, IdsThatNameNothingAndFullPools)
{
    plugin.ExpectPassed(plugin.EntryLog(), "before the core");
    for (const char* group : {"nothing", "full pools"}) {
        SCOPED_TRACE(group);
        plugin.ExpectPassed(plugin.Run(group), group);
        EXPECT_EQ(AtAlice(), Wires{});
    }
}

TEST_F(EntityFunctions, Pickups)
{
    plugin.ExpectPassed(plugin.Run("pickups"), "pickups");
    EXPECT_EQ(AtAlice(),
              (Wires{{MSG_PICKUP_STREAM_IN,
                      Concat({U32(0x800), {0x01, 0x6E}, U32(25), kAt, {0xC8}})},
                     {MSG_PICKUP_POSITION, Concat({U32(0x800), kAtOneByOne})},
                     {MSG_PICKUP_ALPHA, Concat({U32(0x800), {0xFF}})},
                     {MSG_PICKUP_SERIAL, U32(0x1000)},
                     {MSG_PICKUP_STREAM_OUT, U32(0x1000)}}));
}

TEST_F(EntityFunctions, CheckpointsAndSpheres)
{
    plugin.ExpectPassed(plugin.Run("checkpoints"), "checkpoints");
    EXPECT_EQ(AtAlice(),
              (Wires{{MSG_CHECKPOINT_STREAM_IN, Concat({{0, 0}, kAt, {1, 2, 3, 4}, F32(5.0f)})},
                     {MSG_CHECKPOINT_UPDATE, Concat({{0, 0}, kAtOneByOne})},
                     {MSG_CHECKPOINT_COLOUR, {0, 0, 9, 8, 7, 6}},
                     {MSG_CHECKPOINT_UPDATE, Concat({{0, 0}, F32(7.5f)})},
                     {MSG_CHECKPOINT_STREAM_OUT, {0, 0}}}));
    plugin.ExpectPassed(plugin.Run("spheres"), "spheres");
    EXPECT_EQ(AtAlice(),
              (Wires{{MSG_SPHERE_STREAM_IN, Concat({{0, 0}, kAt, {1, 2, 3}, F32(5.0f)})},
                     {MSG_SPHERE_UPDATE, Concat({{0, 0}, kAtOneByOne})},
                     {MSG_SPHERE_COLOUR, {0, 0, 9, 8, 7}},
                     {MSG_SPHERE_UPDATE, Concat({{0, 0}, F32(7.5f)})},
                     {MSG_SPHERE_STREAM_OUT, {0, 0}}}));
}

}  // namespace
