// Real vehicles in the streamer: a vehicle comes into a view before the
// players in it and does not leave while they stay, its moves and world
// changes re-decide it at once, and its sync source follows the views.
#include <gtest/gtest.h>

#include "entities/player.h"
#include "entities/vehicle.h"
#include "shared/message_ids.h"
#include "support/vehicle_world.h"

namespace {

using Wires = std::vector<Wire>;

// Alice drives a vehicle 30 units from where she stood.
class VehicleStreaming : public VehicleWorld {
protected:
    void SetUp() override
    {
        VehicleWorld::SetUp();
        v = Create(130, CVector(30, 0, 10));
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(a->PutInVehicle(*v, 0, 0, 1), 0);
        ASSERT_TRUE(a->ValidateDriverSync(v));
        DrainAll();
        plugin.Clear();
    }

    CVehicle* v = nullptr;
};

TEST_F(VehicleStreaming, AVehicleComesBeforeThePlayersInIt)
{
    Place(c, CVector(60, 0, 10));
    world.Streamer().StreamInPlayer(c, a);
    EXPECT_FALSE(world.Streamer().IsPlayerStreamed(c, a)) << "Carol lacks the vehicle";
    DrainAll();
    EXPECT_EQ(atCarol, Wires{});
    // Her pass takes the vehicle first, then its driver.
    world.Streamer().StreamPlayerNow(c);
    EXPECT_TRUE(world.Streamer().IsVehicleStreamed(c, v));
    EXPECT_TRUE(world.Streamer().IsPlayerStreamed(c, a));
    DrainAll();
    ASSERT_GE(atCarol.size(), 2u);
    EXPECT_EQ(atCarol[0], (Wire{MSG_VEHICLE_STREAM_IN, StreamIn(1, 130, CVector(30, 0, 10))}));
    EXPECT_EQ(Only(atCarol, MSG_PLAYER_STREAM_IN).size(), 2u) << "Alice and Bob";
}

// Moved far away, the vehicle stays with its driver and with Bob, who
// holds the driver; Carol, who holds neither, never gets it.
TEST_F(VehicleStreaming, AVehicleStaysWhileItsDriverIsHeld)
{
    world.Streamer().StreamInPlayer(b, a);
    v->SetPosition(1500, 1500, 10, false, true);
    EXPECT_TRUE(world.Streamer().IsVehicleStreamed(a, v));
    EXPECT_TRUE(world.Streamer().IsVehicleStreamed(b, v));
    EXPECT_FALSE(world.Streamer().IsVehicleStreamed(c, v));
    DrainAll();
    EXPECT_EQ(Only(atBob, MSG_VEHICLE_STREAM_OUT), Wires{});
    EXPECT_EQ(Only(atBob, MSG_VEHICLE_POSITION).size(), 1u);
    // Once Bob no longer holds her, the next update takes it from him.
    world.Streamer().StreamOutPlayer(b, a);
    v->SetPosition(1500, 1490, 10, false, true);
    EXPECT_FALSE(world.Streamer().IsVehicleStreamed(b, v));
    DrainAll();
    EXPECT_EQ(Only(atBob, MSG_VEHICLE_STREAM_OUT), (Wires{{MSG_VEHICLE_STREAM_OUT, U16(1)}}));
}

// A world change first releases the occupants who stay behind, with their
// exit events, then streams the vehicle out of the old world's views.
TEST_F(VehicleStreaming, AWorldChangeLeavesTheOccupantsBehind)
{
    v->SetWorld(4);
    EXPECT_EQ(a->GetVehicleEntryState(), VEHICLE_ENTRY_NONE);
    EXPECT_EQ(Firsts(PROBE_EXIT_VEHICLE), std::vector<int32_t>{a->GetId()});
    EXPECT_FALSE(world.Streamer().IsVehicleStreamed(a, v));
    EXPECT_FALSE(world.Streamer().IsVehicleStreamed(b, v));
    DrainAll();
    EXPECT_EQ(Only(atAlice, MSG_VEHICLE_SYNC_STOP).front(), (Wire{MSG_VEHICLE_SYNC_STOP, U16(1)}));
    EXPECT_EQ(Only(atBob, MSG_VEHICLE_STREAM_OUT).size(), 1u);
}

// Ejected by a move, every occupant is put on foot where he stands before
// the vehicle is re-decided and its 240 goes out.
TEST_F(VehicleStreaming, AnEjectingMovePutsTheOccupantsOnFootFirst)
{
    ASSERT_EQ(b->PutInVehicle(*v, 1, 0, 1), 0);
    ASSERT_TRUE(b->ValidatePassengerSync(v, 0));
    DrainAll();
    plugin.Clear();
    v->SetPosition(40, 0, 10, true, true);
    EXPECT_EQ(a->GetVehicleEntryState(), VEHICLE_ENTRY_NONE);
    EXPECT_EQ(b->GetVehicleEntryState(), VEHICLE_ENTRY_NONE);
    EXPECT_EQ(a->GetState(), PLAYER_STATE_ON_FOOT);
    DrainAll();
    Wires positions = Only(atAlice, MSG_SET_POSITION);
    ASSERT_EQ(positions.size(), 1u);
    size_t setAt = 0, movedAt = 0;
    for (size_t i = 0; i < atAlice.size(); ++i) {
        if (atAlice[i].id == MSG_SET_POSITION)
            setAt = i;
        if (atAlice[i].id == MSG_VEHICLE_POSITION)
            movedAt = i;
    }
    EXPECT_LT(setAt, movedAt);
    EXPECT_EQ(Firsts(PROBE_EXIT_VEHICLE), (std::vector<int32_t>{a->GetId(), b->GetId()}));
    std::vector<ProbeEvent> updates = Events(PROBE_VEHICLE_UPDATE);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].args[1], VEHICLE_UPDATE_POSITION);
}

// The streaming cycle's passes take a vehicle in for a player who comes
// near, but never out for one who walks away: vehicles leave views only
// through their own events.
TEST_F(VehicleStreaming, ThePassTakesVehiclesInButNotOut)
{
    a->ReleaseVehicle(true);
    Place(c, CVector(60, 0, 10));
    At(1000);
    for (int i = 0; i < 4; ++i)
        world.Streamer().Process();
    EXPECT_TRUE(world.Streamer().IsVehicleStreamed(c, v));
    Place(c, kCarolAt);
    At(3000);
    for (int i = 0; i < 4; ++i)
        world.Streamer().Process();
    EXPECT_TRUE(world.Streamer().IsVehicleStreamed(c, v));
}

// A nearby source who leaves hands the vehicle to the next nearest player
// who holds it.
TEST_F(VehicleStreaming, ALeavingNearbySourceHandsItOver)
{
    a->ReleaseVehicle(true);
    ASSERT_EQ(v->GetSyncSource(), a->GetId()) << "nearest to it on foot";
    ASSERT_EQ(v->GetSyncType(), VEHICLE_SYNC_NEARBY);
    DrainAll();
    ASSERT_TRUE(world.Pool().Delete(a->GetId(), DISCONNECT_QUIT));
    a = nullptr;
    EXPECT_EQ(v->GetSyncSource(), b->GetId());
    EXPECT_EQ(Only(DrainWires(bob, b->GetId()), MSG_VEHICLE_SYNC_START).size(), 1u);
}

}  // namespace
