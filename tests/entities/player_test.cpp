// The player's lifecycle end to end: what a joining client receives, what
// the others learn of him, and his leaving, as bytes on the wire.
#include "entities/player.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/player_world.h"

namespace {

using testclient::CTestClient;
using testclient::ReceivedMessage;

// 152 of a new player: colour 0xFFFFFFFF and options 0x1063.
Bytes NewPlayerInfo(const CPlayer* player, const char* name)
{
    Bytes text(name, name + strlen(name));
    return Concat({U32(player->GetKey()), {0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0x63},
                   {static_cast<uint8_t>(text.size())}, text});
}

std::vector<Wire> Received(CTestClient& client, const CPlayer* player)
{
    return DrainWires(client, player->GetId());
}

class PlayerLifecycle : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(world.Started()); }

    CPlayerWorld world;
    CTestClient alice, bob;
};

TEST_F(PlayerLifecycle, JoinerLearnsTheOthersAndTheOthersLearnHim)
{
    CPlayer* a = world.Join(alice, "Alice");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Received(alice, a), (std::vector<Wire>{{MSG_SET_OPTIONS, {0x10, 0x63, 0x00}}}));

    CPlayer* b = world.Join(bob, "Bob");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Received(bob, b), (std::vector<Wire>{{MSG_SET_OPTIONS, {0x10, 0x63, 0x00}},
                                                   {MSG_PLAYER_INFO, NewPlayerInfo(a, "Alice")}}));
    EXPECT_EQ(Received(alice, a), (std::vector<Wire>{{MSG_PLAYER_INFO, NewPlayerInfo(b, "Bob")}}));
    EXPECT_EQ(world.Pool().GetCount(), 2u);
    EXPECT_EQ(a->GetKey(), 0x100u | a->GetId());
}

TEST_F(PlayerLifecycle, InfoCarriesEveryOptionBitStreamInOnlyThePublicOnes)
{
    CPlayer* a = world.Join(alice, "Alice");
    CPlayer* b = world.Join(bob, "Bob");
    ASSERT_TRUE(a && b);
    Received(alice, a);
    Received(bob, b);

    a->SetTeam(7, false);
    a->SetSkin(42, false);
    a->SetAlpha(200, 0);
    a->SetPosition(1.0f, 2.0f, 3.0f, false);
    a->SetHeading(0.5f, false);
    a->SetColour(0x12345678, false);
    Received(alice, a);

    world.Streamer().StreamInPlayer(b, a);
    a->SendInfo(b);
    EXPECT_TRUE(world.Streamer().IsPlayerStreamed(b, a));
    EXPECT_FALSE(world.Streamer().IsPlayerStreamed(a, b));
    Bytes streamIn = Concat({U32(a->GetKey()),
                             {7, 42, 200},
                             {0x40, 0x40, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x3F, 0x80, 0x00, 0x00},
                             {0x3F, 0x00, 0x00, 0x00},
                             {0x00, 0x00, 0x00},
                             {0x10, 0x00}});
    Bytes info = Concat({U32(a->GetKey()), {0x00, 0x34, 0x56, 0x78, 0x10, 0x63, 5}, Bytes{'A', 'l', 'i', 'c', 'e'}});
    EXPECT_EQ(Received(bob, b),
              (std::vector<Wire>{{MSG_PLAYER_STREAM_IN, streamIn}, {MSG_PLAYER_INFO, info}}));
}

TEST_F(PlayerLifecycle, LeavingPlayersObserversGetStreamOutBeforeLeft)
{
    CPlayer* a = world.Join(alice, "Alice");
    CPlayer* b = world.Join(bob, "Bob");
    ASSERT_TRUE(a && b);
    world.Streamer().StreamInPlayer(b, a);
    world.Streamer().StreamInPlayer(a, b);
    Received(alice, a);
    Received(bob, b);
    uint32_t key = a->GetKey();
    uint8_t id = a->GetId();

    EXPECT_TRUE(world.Pool().Delete(id, DISCONNECT_CRASHED));
    EXPECT_EQ(world.Pool().Get(id), nullptr);
    EXPECT_EQ(Received(bob, b), (std::vector<Wire>{{MSG_PLAYER_STREAM_OUT, U32(key)},
                                                   {MSG_PLAYER_LEFT, Concat({U32(key), {3}})}}));

    // The next occupant of the slot starts with a new key and nothing seen.
    world.Loopback().Pump();
    std::string name = "Carol";
    ASSERT_TRUE(world.Pool().Create(id, name.data(), "u1", "u2"));
    CPlayer* c = world.Pool().Get(id);
    EXPECT_EQ(c->GetKey(), 0x200u | id);
    EXPECT_FALSE(world.Streamer().IsPlayerStreamed(c, b));
    EXPECT_FALSE(world.Streamer().IsPlayerStreamed(b, c));
}

TEST_F(PlayerLifecycle, ShutdownRemovesEveryPlayerWithTimeoutInAscendingIds)
{
    CTestClient carol;
    CPlayer* a = world.Join(alice, "Alice");
    CPlayer* b = world.Join(bob, "Bob");
    CPlayer* c = world.Join(carol, "Carol");
    ASSERT_TRUE(a && b && c);
    // Connection indexes are handed out in order.
    ASSERT_LT(a->GetId(), b->GetId());
    ASSERT_LT(b->GetId(), c->GetId());
    Received(carol, c);
    uint32_t keyA = a->GetKey(), keyB = b->GetKey();

    world.Pool().DeleteAll();
    EXPECT_EQ(world.Pool().GetCount(), 0u);
    std::vector<Bytes> left;
    for (int i = 0; i < 2; ++i) {
        std::optional<ReceivedMessage> message = carol.WaitFor(MSG_PLAYER_LEFT);
        ASSERT_TRUE(message);
        left.push_back(message->PayloadBytes());
    }
    EXPECT_EQ(left, (std::vector<Bytes>{Concat({U32(keyA), {DISCONNECT_TIMEOUT}}),
                                        Concat({U32(keyB), {DISCONNECT_TIMEOUT}})}));
}

}  // namespace
