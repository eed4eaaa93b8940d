// The server's own vehicle rules in the vehicle pass, with the frame tick
// set by the test: explosion and its delayed respawn, the height, idle and
// respawn-flag rules, and the respawn event.
#include <gtest/gtest.h>

#include "entities/player.h"
#include "entities/vehicle.h"
#include "shared/message_ids.h"
#include "support/vehicle_world.h"

namespace {

using Wires = std::vector<Wire>;

// A vehicle 30 units from Alice, created at tick 1000.
class VehicleRules : public VehicleWorld {
protected:
    void SetUp() override
    {
        VehicleWorld::SetUp();
        At(1000);
        v = Create(130, kSpawn);
        ASSERT_NE(v, nullptr);
        DrainAll();
        plugin.Clear();
    }
    // How often the vehicle has respawned so far.
    uint16_t Respawns() const { return v->GetSpawnCount(); }

    const CVector kSpawn{30, 0, 10};
    CVehicle* v = nullptr;
};

VehicleSyncData FlagRecord(uint8_t flag)
{
    VehicleSyncData record{};
    record.m_vecPosition = CVector(30, 0, 10);
    record.m_quatRotation = CQuaternion();
    record.m_fHealth = 1000.0f;
    record.m_bRespawnFlag = flag;
    return record;
}

// Exploded at t, the first pass above t + 5000 respawns it and raises the
// respawn event in the same pass; its viewers get 239, then 238 with the
// next spawn count.
TEST_F(VehicleRules, AWreckRespawnsAfterItsDelay)
{
    At(2000);
    EXPECT_FALSE(v->Explode(a->GetId(), false)) << "only the sync source may";
    EXPECT_FALSE(v->Explode(-1, false));
    DrainAll();
    EXPECT_EQ(atAlice, Wires{});
    EXPECT_TRUE(v->Explode(-1, true));
    EXPECT_EQ(Firsts(PROBE_VEHICLE_EXPLODE), std::vector<int32_t>{1});
    Pass(7000);
    EXPECT_EQ(Respawns(), 0);
    DrainAll();
    Pass(7001);
    EXPECT_EQ(Respawns(), 1);
    EXPECT_FALSE(v->IsWrecked());
    EXPECT_EQ(v->GetHealth(), 1000.0f);
    EXPECT_EQ(Firsts(PROBE_VEHICLE_RESPAWN), std::vector<int32_t>{1});
    DrainAll();
    const Wires respawned = {{MSG_VEHICLE_STREAM_OUT, U16(1)},
                             {MSG_VEHICLE_STREAM_IN, StreamIn(1, 130, kSpawn, 1)}};
    EXPECT_EQ(atAlice, respawned);
    EXPECT_EQ(atBob, respawned);
}

// A respawn time that falls on the tick's wrap still comes.
TEST_F(VehicleRules, AWreckWhoseRespawnFallsOnTheWrapRespawns)
{
    At(0u - 5000u);
    EXPECT_TRUE(v->Explode(-1, true));
    Pass(0);
    Pass(1);
    EXPECT_EQ(Respawns(), 0);
    Pass(2);
    EXPECT_EQ(Respawns(), 1);
    EXPECT_FALSE(v->IsWrecked());
}

TEST_F(VehicleRules, TheSyncSourceMayExplodeIt)
{
    world.Streamer().FindVehicleSyncSource(v);
    ASSERT_EQ(v->GetSyncSource(), a->GetId());
    EXPECT_FALSE(v->Explode(b->GetId(), false));
    EXPECT_TRUE(v->Explode(a->GetId(), false));
    EXPECT_FALSE(v->Explode(a->GetId(), false)) << "already a wreck";
    EXPECT_EQ(Firsts(PROBE_VEHICLE_EXPLODE), std::vector<int32_t>{1});
}

// Unused for more than 3000 ms, a vehicle below -50 or above the respawn
// height respawns at its next height check; -50 itself does not.
TEST_F(VehicleRules, HeightRulesForUnusedVehicles)
{
    const struct {
        float z;
        uint32_t at;
        bool respawns;
    } cases[] = {
        {-50.5f, 4001, true},   // unused for 3001 ms
        {-50.0f, 4001, false},  // not below -50
        {-50.5f, 4000, false},  // used 3000 ms ago
        {200.5f, 4001, true},   // above the default respawn height of 200
        {200.0f, 4001, false},
    };
    for (const auto& step : cases) {
        SCOPED_TRACE(testing::Message() << step.z << " at " << step.at);
        At(1000);
        v->Respawn();  // back in place, used now
        Pass(1000);
        v->SetPosition(30, 0, step.z, false, false);
        uint16_t before = Respawns();
        Pass(step.at);
        EXPECT_EQ(Respawns(), before + (step.respawns ? 1 : 0));
    }
}

TEST_F(VehicleRules, AnIdleVehicleRespawnsAfterItsIdleTime)
{
    v->SetIdleRespawnTime(60000);
    Pass(61000);
    EXPECT_EQ(Respawns(), 0);
    Pass(61001);
    EXPECT_EQ(Respawns(), 1);
    // An accepted entry request counts as use.
    Pass(100000);
    EXPECT_EQ(a->PutInVehicle(*v, 0, 0, 1), 0);
    Pass(160000);
    EXPECT_EQ(Respawns(), 1);
    Pass(160001);
    EXPECT_EQ(Respawns(), 2);
}

// Records of the source that keep the respawn flag set respawn a vehicle
// nobody uses 8000 ms after the first of them; a seated driver who is its
// source postpones that for as long as he is.
TEST_F(VehicleRules, TheRespawnFlagOfTheSource)
{
    world.Streamer().FindVehicleSyncSource(v);
    At(2000);
    ASSERT_TRUE(v->ApplySync(a->GetId(), FlagRecord(1)));
    At(5000);
    ASSERT_TRUE(v->ApplySync(a->GetId(), FlagRecord(1)));
    Pass(9999);
    EXPECT_EQ(Respawns(), 0);
    Pass(10000);
    EXPECT_EQ(Respawns(), 1);
    EXPECT_FALSE(v->HasRespawnFlag());

    // A record without the flag clears it.
    world.Streamer().FindVehicleSyncSource(v);
    At(11000);
    ASSERT_TRUE(v->ApplySync(a->GetId(), FlagRecord(1)));
    ASSERT_TRUE(v->ApplySync(a->GetId(), FlagRecord(0)));
    Pass(30000);
    EXPECT_EQ(Respawns(), 1);

    // In use: Alice drives it.
    EXPECT_EQ(a->PutInVehicle(*v, 0, 0, 1), 0);
    ASSERT_TRUE(a->ValidateDriverSync(v));
    ASSERT_EQ(v->GetSyncType(), VEHICLE_SYNC_DRIVER);
    At(31000);
    ASSERT_TRUE(v->ApplySync(a->GetId(), FlagRecord(1)));
    Pass(39000);
    Pass(50000);
    EXPECT_EQ(Respawns(), 1);
    // Out again, the eight seconds run from the last postponement.
    a->ReleaseVehicle(true);
    Pass(57999);
    EXPECT_EQ(Respawns(), 1);
    Pass(58000);
    EXPECT_EQ(Respawns(), 2);
}

// A respawn by a plugin is announced by the next pass; the pass reports
// no record in the pass of a respawn.
TEST_F(VehicleRules, TheRespawnEventFollowsInTheNextPass)
{
    world.Streamer().FindVehicleSyncSource(v);
    ASSERT_TRUE(v->ApplySync(a->GetId(), FlagRecord(0)));
    v->Respawn();
    EXPECT_TRUE(Events(PROBE_VEHICLE_RESPAWN).empty());
    Pass(1100);
    EXPECT_EQ(Firsts(PROBE_VEHICLE_RESPAWN), std::vector<int32_t>{1});
    EXPECT_TRUE(Events(PROBE_VEHICLE_UPDATE).empty());
    DrainAll();
    EXPECT_EQ(Only(atBob, MSG_UNOCCUPIED_SYNC), Wires{});
}

// Respawning puts the occupants out with their exit events.
TEST_F(VehicleRules, ARespawnReleasesTheOccupants)
{
    EXPECT_EQ(a->PutInVehicle(*v, 0, 0, 1), 0);
    ASSERT_TRUE(a->ValidateDriverSync(v));
    EXPECT_EQ(b->PutInVehicle(*v, 1, 0, 1), 0);
    plugin.Clear();
    v->Respawn();
    EXPECT_EQ(Firsts(PROBE_EXIT_VEHICLE), std::vector<int32_t>{a->GetId()})
        << "Bob never sat in it";
    EXPECT_EQ(a->GetEntryVehicleId(), 0);
    EXPECT_EQ(b->GetEntryVehicleId(), 0);
    for (uint32_t seat = 0; seat < kVehicleSeats; ++seat)
        EXPECT_EQ(v->GetOccupantState(seat), 0);
}

}  // namespace
