// Two real clients of joined players, driven by the streamer's cycle: they
// receive each other's stream-in message when near and in one world, the
// stream-out message when apart or in different worlds, a vehicle before
// the player who sits in it, and a new occupant of a left slot starts from
// nothing.
#include "streaming/streamer.h"

#include <gtest/gtest.h>

#include <BitStream.h>

#include <vector>

#include "platform/platform.h"
#include "shared/msg_player.h"
#include "support/player_world.h"
#include "support/stream_test_kinds.h"

namespace {

using testclient::CTestClient;

uint32_t s_nTick = 0;
uint32_t TestTick() { return s_nTick; }

Wire StreamOut(uint32_t key) { return {MSG_PLAYER_STREAM_OUT, U32(key)}; }

class StreamerNetwork : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetTickSource(TestTick);
        s_nTick = 0;
        ASSERT_TRUE(world.Started());
        alice = world.Join(aliceClient, "Alice");
        bob = world.Join(bobClient, "Bob");
        ASSERT_TRUE(alice && bob);
        aliceSlot = alice->GetId();
        bobSlot = bob->GetId();
        InstallTestKinds(world.Streamer());
        CStreamWorldPlace(alice, 0);
        CStreamWorldPlace(bob, 10);
        Drain();
    }
    void TearDown() override
    {
        RemoveTestKinds(world.Streamer());
        platform::SetTickSource(nullptr);
    }
    static void CStreamWorldPlace(CPlayer* player, float x)
    {
        player->SetSpawned();
        player->MovePosition(x, 0, 5);
    }
    // Frames 5 ms apart from the tick on, until the cycle that starts
    // there has passed both players.
    void Cycle(uint32_t tick)
    {
        for (uint32_t frame = 0; frame < 3; ++frame) {
            s_nTick = tick + frame * 5;
            world.Server().UpdateTick();
            world.Streamer().Process();
        }
    }
    void Drain()
    {
        atAlice = DrainWires(aliceClient, aliceSlot);
        atBob = DrainWires(bobClient, bobSlot);
    }
    // The key and position that a 156 announces.
    static MsgPlayerStreamIn Announced(const Wire& wire)
    {
        RakNet::BitStream bs(const_cast<uint8_t*>(wire.payload.data()),
                             static_cast<unsigned int>(wire.payload.size()), false);
        MsgPlayerStreamIn msg{};
        EXPECT_TRUE(msg.Read(bs));
        return msg;
    }
    static std::vector<int32_t> Ids(const std::vector<Wire>& wires)
    {
        std::vector<int32_t> ids;
        for (const Wire& wire : wires)
            ids.push_back(wire.id);
        return ids;
    }

    CPlayerWorld world;
    CTestClient aliceClient, bobClient;
    CPlayer* alice = nullptr;
    CPlayer* bob = nullptr;
    uint32_t aliceSlot = 0, bobSlot = 0;
    std::vector<Wire> atAlice, atBob;
};

TEST_F(StreamerNetwork, NearAndInOneWorldTheySeeEachOtherApartOrElsewhereNot)
{
    Cycle(1000);
    Drain();
    ASSERT_EQ(Ids(atAlice), std::vector<int32_t>{MSG_PLAYER_STREAM_IN});
    ASSERT_EQ(Ids(atBob), std::vector<int32_t>{MSG_PLAYER_STREAM_IN});
    EXPECT_EQ(Announced(atAlice[0]).m_nKey, bob->GetKey());
    EXPECT_EQ(Announced(atAlice[0]).m_vecPosition.x, 10.0f);
    EXPECT_EQ(Announced(atBob[0]).m_nKey, alice->GetKey());

    bob->MovePosition(1000, 0, 5);  // as his synchronisation would
    Cycle(2000);
    Drain();
    EXPECT_EQ(atAlice, std::vector<Wire>{StreamOut(bob->GetKey())});
    EXPECT_EQ(atBob, std::vector<Wire>{StreamOut(alice->GetKey())});

    bob->MovePosition(20, 0, 5);
    Cycle(3000);
    Drain();
    EXPECT_EQ(Ids(atAlice), std::vector<int32_t>{MSG_PLAYER_STREAM_IN});
    EXPECT_EQ(Ids(atBob), std::vector<int32_t>{MSG_PLAYER_STREAM_IN});

    // A world change rebuilds his view at once; Alice's own pass follows.
    bob->SetWorld(2);
    Drain();
    EXPECT_EQ(atAlice, std::vector<Wire>{StreamOut(bob->GetKey())});
    Cycle(4000);
    Drain();
    EXPECT_EQ(atBob, std::vector<Wire>{StreamOut(alice->GetKey())});
    bob->SetWorld(1);
    Cycle(5000);
    Drain();
    EXPECT_EQ(Ids(atAlice), std::vector<int32_t>{MSG_PLAYER_STREAM_IN});
    EXPECT_EQ(Ids(atBob), std::vector<int32_t>{MSG_PLAYER_STREAM_IN});
}

TEST_F(StreamerNetwork, AVehicleComesBeforeThePlayerInIt)
{
    CTestVehicle* vehicle = CTestVehicle::Create(7, CVector(2000, 0, 0));
    CPlayerTestAccess::SetEntryVehicle(bob, 7);
    vehicle->MoveTo(CVector(12, 0, 5), false);  // as its synchronisation moves it
    Cycle(1000);
    Drain();
    EXPECT_EQ(Ids(atAlice), (std::vector<int32_t>{MSG_VEHICLE_STREAM_IN, MSG_PLAYER_STREAM_IN}));
    CPlayerTestAccess::SetEntryVehicle(bob, 0);
}

TEST_F(StreamerNetwork, ANewOccupantOfALeftSlotStartsFromNothing)
{
    Cycle(1000);
    Drain();
    uint32_t slot = bob->GetId();
    uint32_t oldKey = bob->GetKey();
    ASSERT_TRUE(world.Pool().Delete(slot, DISCONNECT_QUIT));
    bob = nullptr;
    Drain();
    EXPECT_EQ(Ids(atAlice), (std::vector<int32_t>{MSG_PLAYER_STREAM_OUT, MSG_PLAYER_LEFT}));
    EXPECT_EQ(atAlice[0], StreamOut(oldKey));

    // Dave joins over the same connection, in the same slot.
    bob = world.CreatePlayer(slot, "Dave");
    ASSERT_NE(bob, nullptr);
    EXPECT_NE(bob->GetKey(), oldKey);
    EXPECT_FALSE(world.Streamer().IsPlayerStreamed(bob, alice));
    EXPECT_FALSE(world.Streamer().IsPlayerStreamed(alice, bob));
    CStreamWorldPlace(bob, 10);
    Drain();
    Cycle(2000);
    Drain();
    ASSERT_EQ(Ids(atAlice), std::vector<int32_t>{MSG_PLAYER_STREAM_IN});
    EXPECT_EQ(Announced(atAlice[0]).m_nKey, bob->GetKey());
    ASSERT_EQ(Ids(atBob), std::vector<int32_t>{MSG_PLAYER_STREAM_IN});
    EXPECT_EQ(Announced(atBob[0]).m_nKey, alice->GetKey());
}

}  // namespace
