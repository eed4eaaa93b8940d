// World model masks: the keys' wire form and order, the changes through the
// plugin slots as every client receives them, and the set a joining player
// is handed in his join sequence.
#include <gtest/gtest.h>

#include <BitStream.h>

#include <string>
#include <vector>

#include "core/globals.h"
#include "core/server.h"
#include "shared/msg_world_model_masks.h"
#include "streaming/streamer.h"
#include "support/hex.h"
#include "support/player_world.h"
#include "support/probe_log.h"
#include "support/world_clients.h"

namespace {

TEST(WorldModelMaskRecord, KeysTravelAsTheir64BitNumberAndSortByIt)
{
    // The first field is the lowest 16 bits of the number and the last the highest, and the number
    // is written high byte first, so 0x0102 comes out at the end of 0708050603040102.
    WorldModelMask keys[] = {{0x0102, 0x0304, 0x0506, 0x0708}, {1, 0, 0, 0}};
    RakNet::BitStream bs;
    MsgWorldModelMasks{WORLD_MODEL_MASKS_REMOVE, 2, keys}.Write(bs);
    EXPECT_EQ(HexBytes(bs.GetData(), bs.GetNumberOfBytesUsed()),
              "01" "02" "0708050603040102" "0000000000000001");
    // As numbers these are 1, 0x10000 and 1 shifted left by 48. Comparing field by field from the
    // first would put b before a, so this pins the numeric order.
    WorldModelMask a{1, 0, 0, 0}, b{0, 1, 0, 0}, d{0, 0, 0, 1};
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b < d);
    EXPECT_FALSE(d < a);
}

// A key (n, 0, 0, 0) as it travels.
std::string Key(uint16_t n)
{
    // Sixteen hex digits and the terminator. Only the low four digits vary: Key(10) is
    // 000000000000000a.
    char hex[17];
    snprintf(hex, sizeof(hex), "000000000000%04x", n);
    return hex;
}

// The expected message in hex: the id byte, the operation (0 adds, 1 removes), the count, then
// consecutive keys in ascending order. Batch(1, 20, 5) is db0105 followed by keys 20 to 24.
std::string Batch(uint8_t operation, uint16_t first, uint16_t count)
{
    char head[9];
    snprintf(head, sizeof(head), "db%02x%02x", operation, count);
    std::string message = head;
    for (uint16_t n = first; n < first + count; ++n)
        message += Key(n);
    return message;
}

class WorldModelMaskSlots : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(clients.Ready());
        g_pServer = &server;
        server.CreateStreamer();
    }
    // The server is a member and dies with the fixture, so the global must not keep pointing at it
    // when the next test runs.
    void TearDown() override { g_pServer = nullptr; }

    // Declared first: the core must outlive the clients' network manager.
    CServer server{CServer::DefaultsOnly{}};
    WorldClients clients{2};
    ProbeLog plugin;
    PluginFunctionTable& fn = plugin.Functions();
};

TEST_F(WorldModelMaskSlots, EveryChangeReachesEveryClientOnce)
{
    EXPECT_EQ(fn.AddWorldModelMask(5, 0, 0, 0), 1u);
    // Adding a key that is already there still answers 1, but sends nothing: the answer says the
    // call was handled, not that the set changed.
    EXPECT_EQ(fn.AddWorldModelMask(5, 0, 0, 0), 1u);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(clients.Next(i, MSG_WORLD_MODEL_MASKS), Batch(0, 5, 1));
    // Key 6 was never added. Had its removal been sent, it would arrive ahead of key 5's and fail
    // the comparison below.
    EXPECT_EQ(fn.RemoveWorldModelMask(6, 0, 0, 0), 1u);
    EXPECT_EQ(fn.RemoveWorldModelMask(5, 0, 0, 0), 1u);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(clients.Next(i, MSG_WORLD_MODEL_MASKS), Batch(1, 5, 1));
    EXPECT_TRUE(clients.AllSilent(MSG_WORLD_MODEL_MASKS)) << "a twice-added key, an absent one";
}

TEST_F(WorldModelMaskSlots, ClearingSendsEveryKeyInBatchesOfTenAscending)
{
    EXPECT_EQ(fn.ClearWorldModelMasks(), 1u);
    // Adds 24 down to 0, the reverse of the order expected from the clear, so ascending batches
    // can't come from insertion order. The loop counts one above the key because an unsigned n
    // can't go below zero to end it.
    for (uint16_t n = 25; n > 0; --n)
        server.GetStreamer()->AddWorldModelMask(n - 1, 0, 0, 0);
    // Takes the 25 messages of the single adds off client 0's queue, so the next ones read are the
    // clear's.
    for (int i = 0; i < 25; ++i)
        clients.Next(0, MSG_WORLD_MODEL_MASKS);
    EXPECT_EQ(fn.ClearWorldModelMasks(), 1u);
    EXPECT_EQ(clients.Next(0, MSG_WORLD_MODEL_MASKS), Batch(1, 0, 10));
    EXPECT_EQ(clients.Next(0, MSG_WORLD_MODEL_MASKS), Batch(1, 10, 10));
    EXPECT_EQ(clients.Next(0, MSG_WORLD_MODEL_MASKS), Batch(1, 20, 5));
    EXPECT_TRUE(server.GetStreamer()->GetWorldModelMasks().empty());
    // The set is empty by now, so this clear answers 1 again but has no batch to send.
    EXPECT_EQ(fn.ClearWorldModelMasks(), 1u);
    EXPECT_TRUE(clients.Silent(0, MSG_WORLD_MODEL_MASKS));
}

// Inside a plugin's entry point there is no streamer to keep them.
TEST(WorldModelMaskSlotsBeforeTheCore, AnswerNothingDone)
{
    TestPluginHost host;
    PluginFunctionTable& fn = host.Functions();
    EXPECT_EQ(fn.AddWorldModelMask(1, 2, 3, 4), 0u);
    EXPECT_EQ(fn.RemoveWorldModelMask(1, 2, 3, 4), 0u);
    EXPECT_EQ(fn.ClearWorldModelMasks(), 0u);
}

// The whole set, after the client-settings block and before the others'
// information, in full batches but the last.
TEST(WorldModelMasksOfAJoiner, ComeAfterTheWorldBlocksAndBeforeTheOthers)
{
    CPlayerWorld world;
    ASSERT_TRUE(world.Started());
    testclient::CTestClient alice, bob, carol;
    ASSERT_NE(world.Join(alice, "Alice"), nullptr);
    // Exactly one full batch: Bob must get a single mask message, with no empty one after it.
    for (uint16_t n = 0; n < 10; ++n)
        world.Streamer().AddWorldModelMask(n, 0, 0, 0);
    CPlayer* b = world.Join(bob, "Bob");
    ASSERT_NE(b, nullptr);
    std::vector<Wire> atBob = DrainWires(bob, b->GetId());
    std::vector<int32_t> ids;
    for (const Wire& wire : atBob)
        ids.push_back(wire.id);
    EXPECT_EQ(ids, (std::vector<int32_t>{MSG_SERVER_INFO, MSG_SET_OPTIONS, MSG_WORLD_SETTINGS,
                                         MSG_TIME, MSG_CLIENT_SETTINGS_BLOCK,
                                         MSG_WORLD_MODEL_MASKS, MSG_PLAYER_INFO}));
    ASSERT_EQ(atBob.size(), 7u);
    // The payload comes without its id byte, which Batch includes, so it is put back in front for
    // the comparison.
    EXPECT_EQ("db" + HexBytes(atBob[5].payload.data(), atBob[5].payload.size()), Batch(0, 0, 10));

    world.Streamer().AddWorldModelMask(10, 0, 0, 0);
    CPlayer* c = world.Join(carol, "Carol");
    ASSERT_NE(c, nullptr);
    std::vector<Wire> atCarol = DrainWires(carol, c->GetId());
    // Five world blocks, then eleven keys as batches of ten and one, which leaves two messages for
    // the players already in, Alice and Bob.
    ASSERT_EQ(atCarol.size(), 9u);
    EXPECT_EQ("db" + HexBytes(atCarol[5].payload.data(), atCarol[5].payload.size()), Batch(0, 0, 10));
    EXPECT_EQ("db" + HexBytes(atCarol[6].payload.data(), atCarol[6].payload.size()), Batch(0, 10, 1));
    EXPECT_EQ(atCarol[7].id, MSG_PLAYER_INFO);
}

}  // namespace
