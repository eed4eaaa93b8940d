// Vehicles as their viewers and sync source receive them: real clients over
// loopback, vehicles created through the plugin slot, the bytes of every
// message checked.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "entities/player.h"
#include "entities/vehicle.h"
#include "shared/message_ids.h"
#include "support/vehicle_world.h"

namespace {

using Wires = std::vector<Wire>;

class VehicleBasics : public VehicleWorld {};

TEST_F(VehicleBasics, IdsStartAtOneAndRefusedModelsCreateNothing)
{
    const CVector far(-2000, -1900, 0);
    EXPECT_EQ(fn.CreateVehicle(130, 1, far.x, far.y, far.z, 0, 1, 2), 1);
    EXPECT_EQ(fn.CreateVehicle(236, 1, far.x, far.y, far.z, 0, 1, 2), 2);
    EXPECT_EQ(fn.CreateVehicle(164, 1, far.x, far.y, far.z, 0, 1, 2), 3);
    for (int32_t model : {129, 237, 165, 180, 181, -1})
        EXPECT_EQ(fn.CreateVehicle(model, 1, 0, 0, 0, 0, 1, 2), 0) << model;
    EXPECT_EQ(fn.DeleteVehicle(2), 1u);
    EXPECT_EQ(Vehicles().Get(2), nullptr);
    EXPECT_EQ(fn.CreateVehicle(130, 1, far.x, far.y, far.z, 0, 1, 2), 2);
    for (int32_t id : {0, -1, 1001, 4})
        EXPECT_EQ(Vehicles().Get(id), nullptr) << id;
    EXPECT_EQ(fn.DeleteVehicle(0), 0u);
    EXPECT_EQ(fn.DeleteVehicle(1001), 0u);
    EXPECT_EQ(plugin.PoolChanges(), (std::vector<PoolChange>{{1, 1, 0},
                                                             {1, 2, 0},
                                                             {1, 3, 0},
                                                             {1, 2, 1},
                                                             {1, 2, 0}}));
}

TEST_F(VehicleBasics, AFullPoolAnswersZero)
{
    for (int32_t i = 1; i <= 1000; ++i)
        ASSERT_EQ(fn.CreateVehicle(130 + i % 30, 1, -2000, -1900, 0, 0, 1, 2), i);
    plugin.Clear();
    EXPECT_EQ(fn.CreateVehicle(130, 1, -2000, -1900, 0, 0, 1, 2), 0);
    EXPECT_TRUE(plugin.PoolChanges().empty());
    EXPECT_EQ(fn.DeleteVehicle(500), 1u);
    EXPECT_EQ(fn.CreateVehicle(130, 1, -2000, -1900, 0, 0, 1, 2), 500);
}

// Players within 280 in its world get 238 before the plugins hear of it;
// every field of the record stands at its place.
TEST_F(VehicleBasics, ANewVehicleStreamsInForThePlayersNearItFirst)
{
    bool streamedAtEvent = false;
    plugin.SetAction([&](const ProbeEvent& event) {
        if (event.slot == PROBE_POOL_CHANGE)
            streamedAtEvent = world.Streamer().IsStreamed(a, STREAM_KIND_VEHICLE, 1) &&
                              world.Streamer().IsStreamed(b, STREAM_KIND_VEHICLE, 1);
    });
    CVehicle* v = Create(190, CVector(50, 0, 10));
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(streamedAtEvent);
    DrainAll();
    const Wires created = {{MSG_VEHICLE_STREAM_IN, StreamIn(1, 190, CVector(50, 0, 10))}};
    EXPECT_EQ(atAlice, created);
    EXPECT_EQ(atBob, created);
    EXPECT_EQ(atCarol, Wires{});
    EXPECT_EQ(created[0].payload.size(), 45u);

    // Another world, and a world below 1 that becomes 1.
    EXPECT_NE(Create(130, CVector(50, 0, 10), 5), nullptr);
    CVehicle* zero = Create(130, CVector(50, 0, 10), 0);
    CVehicle* negative = Create(130, CVector(50, 0, 10), -7);
    ASSERT_TRUE(zero && negative);
    EXPECT_EQ(zero->GetWorld(), 1);
    EXPECT_EQ(negative->GetWorld(), 1);
    DrainAll();
    EXPECT_EQ(Only(atAlice, MSG_VEHICLE_STREAM_IN),
              (Wires{{MSG_VEHICLE_STREAM_IN, StreamIn(3, 130, CVector(50, 0, 10))},
                     {MSG_VEHICLE_STREAM_IN, StreamIn(4, 130, CVector(50, 0, 10))}}));
}

TEST_F(VehicleBasics, ANewVehicleIsWholeEmptyAndHasNoSource)
{
    std::set<int> stations;
    for (int i = 0; i < 200; ++i) {
        CVehicle* v = Create(130, CVector(-2000, -1900, 0));
        ASSERT_NE(v, nullptr);
        stations.insert(v->GetRadio());
        EXPECT_EQ(v->GetHealth(), 1000.0f);
        EXPECT_EQ(v->GetDamageData(), 0u);
        EXPECT_EQ(v->GetSyncSource(), 255);
        EXPECT_EQ(v->GetSyncType(), VEHICLE_SYNC_NONE);
        for (uint32_t seat = 0; seat < kVehicleSeats; ++seat) {
            EXPECT_EQ(v->GetOccupant(seat), 255);
            EXPECT_EQ(v->GetOccupantState(seat), 0);
        }
        for (uint32_t door = 0; door < kVehicleDoors; ++door) {
            EXPECT_EQ(v->GetDoorState(door), 0);
            EXPECT_EQ(v->GetDoorPlayer(door), 255);
        }
    }
    EXPECT_EQ(stations.count(9), 0u);
    for (int station : stations)
        EXPECT_TRUE(station <= 8 || station == 10) << station;
    EXPECT_GT(stations.size(), 5u);
    EXPECT_EQ(CVehicle::GetModelClassOf(190), 2);
    EXPECT_EQ(CVehicle::GetModelClassOf(198), 1);
    EXPECT_EQ(CVehicle::GetModelClassOf(130), 0);
}

// The spawn position is held to the world limits, a position that is not a
// number included.
TEST_F(VehicleBasics, PositionsAreHeldToTheWorld)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    CVehicle* v = Create(130, CVector(nan, 5000, -500));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetSpawnPosition().x, 0.0f);
    EXPECT_EQ(v->GetSpawnPosition().y, 1950.0f);
    EXPECT_EQ(v->GetSpawnPosition().z, -100.0f);
    v->SetPosition(1e30f, -1e30f, std::numeric_limits<float>::infinity(), false, false);
    EXPECT_EQ(v->GetPosition().x, 1550.0f);
    EXPECT_EQ(v->GetPosition().y, -1950.0f);
    EXPECT_EQ(v->GetPosition().z, 0.0f);
}

// Each setter's message to the players who see the vehicle (Alice and Bob,
// not Carol), and its update event.
TEST_F(VehicleBasics, SettersTellTheViewers)
{
    CVehicle* v = Create(130, CVector(50, 0, 10));
    ASSERT_NE(v, nullptr);
    DrainAll();
    const Bytes id = U16(1);

    v->SetPosition(60, 5, 12, false, true);
    v->SetPosition(70, 5, 12, false, false);
    v->SetRotation(0.5f, 0.25f, 0.125f, 2.0f, true);
    v->SetRotation(0, 0, 0, 1, false);
    v->SetColours(3, 4);
    v->SetColours(3, 4);
    v->SetHealth(500.0f, true);
    v->SetHealth(400.0f, false);
    v->SetStatusByte(7);
    v->SetFlagBit0(true);
    v->SetFlagBit2(true);
    v->SetFlagBit2(true);
    v->SetFlagBit0(false);
    const Wires expected = {
        {MSG_VEHICLE_POSITION, Concat({id, Vec(60, 5, 12)})},
        {MSG_VEHICLE_ROTATION, Concat({id, Quat(0.5f, 0.25f, 0.125f, 2.0f)})},
        {MSG_VEHICLE_COLOURS, Concat({id, {3, 4}})},
        {MSG_VEHICLE_COLOURS, Concat({id, {3, 4}})},
        {MSG_VEHICLE_HEALTH, Concat({id, F32(500.0f)})},
        {MSG_VEHICLE_FLAGS, Concat({id, {0x00, 7}})},
        {MSG_VEHICLE_FLAGS, Concat({id, {0x01, 7}})},
        {MSG_VEHICLE_FLAGS, Concat({id, {0x05, 7}})},
        {MSG_VEHICLE_FLAGS, Concat({id, {0x04, 7}})},
    };
    DrainAll();
    EXPECT_EQ(atAlice, expected);
    EXPECT_EQ(atBob, expected);
    EXPECT_EQ(atCarol, Wires{});
    std::vector<ProbeEvent> updates = Events(PROBE_VEHICLE_UPDATE);
    ASSERT_EQ(updates.size(), 5u);
    const int32_t kinds[] = {2, 6, 5, 5, 4};
    for (size_t i = 0; i < updates.size(); ++i) {
        EXPECT_EQ(updates[i].args[0], 1);
        EXPECT_EQ(updates[i].args[1], kinds[i]);
    }
    EXPECT_EQ(v->GetPosition().x, 70.0f);
    EXPECT_EQ(v->GetHealth(), 400.0f);
    EXPECT_EQ(v->GetRotation().w, 1.0f);
}

// The wreck bit travels in 238 only; a world change streams the vehicle
// out and back in.
TEST_F(VehicleBasics, AWreckShowsInItsStreamInAndAWorldChangeStreams)
{
    CVehicle* v = Create(130, CVector(50, 0, 10));
    ASSERT_NE(v, nullptr);
    v->SetFlagBit0(true);
    v->SetFlagBit2(true);
    EXPECT_TRUE(v->Explode(-1, true));
    EXPECT_FALSE(v->Explode(-1, true)) << "a wreck does not explode again";
    v->SetStatusByte(0);
    Place(c, CVector(60, 0, 10));
    world.Streamer().StreamInVehicle(c, v);
    DrainAll();
    const Bytes id = U16(1);
    EXPECT_EQ(Only(atAlice, MSG_VEHICLE_EXPLODE), (Wires{{MSG_VEHICLE_EXPLODE, id}}));
    EXPECT_EQ(Only(atBob, MSG_VEHICLE_FLAGS).back(),
              (Wire{MSG_VEHICLE_FLAGS, Concat({id, {0x05, 0}})}));
    EXPECT_EQ(atCarol,
              (Wires{{MSG_VEHICLE_STREAM_IN, StreamIn(1, 130, CVector(50, 0, 10), 0, 0x85)}}));
    EXPECT_EQ(Firsts(PROBE_VEHICLE_EXPLODE), std::vector<int32_t>{1});

    v->SetWorld(2);
    v->SetWorld(2);
    DrainAll();
    const Wires out = {{MSG_VEHICLE_STREAM_OUT, id}};
    EXPECT_EQ(atAlice, out);
    EXPECT_EQ(atCarol, out);
    v->SetWorld(1);
    DrainAll();
    EXPECT_EQ(Only(atAlice, MSG_VEHICLE_STREAM_IN).size(), 1u);
}

// A vehicle 30 units from Alice and 70 from Bob: the nearby search makes
// Alice its sync source, and only she hears of speeds and damage.
class SyncSource : public VehicleWorld {
protected:
    void SetUp() override
    {
        VehicleWorld::SetUp();
        v = Create(130, CVector(30, 0, 10));
        ASSERT_NE(v, nullptr);
        world.Streamer().FindVehicleSyncSource(v);
        ASSERT_EQ(v->GetSyncSource(), a->GetId());
        ASSERT_EQ(v->GetSyncType(), VEHICLE_SYNC_NEARBY);
        DrainAll();
    }
    Wire Start(uint32_t damage = 0) const
    {
        return {MSG_VEHICLE_SYNC_START, Concat({U16(1), U32(damage)})};
    }
    Wire Stop() const { return {MSG_VEHICLE_SYNC_STOP, U16(1)}; }

    CVehicle* v = nullptr;
};

TEST_F(SyncSource, SpeedsAndDamageGoToTheSourceAlone)
{
    const Bytes id = U16(1);
    v->SetSpeed(CVector(1, 2, 3), true);
    v->AddSpeed(CVector(1, 1, 1), true);
    v->AddRelativeSpeed(CVector(0.5f, 0, 0), true);
    v->SetTurnSpeed(CVector(4, 5, 6), true);
    v->AddTurnSpeed(CVector(1, 0, 0), true);
    v->AddRelativeTurnSpeed(CVector(0, 0.5f, 0), true);
    v->SetSpeed(CVector(9, 9, 9), false);
    v->SetDamageData(0x10);
    v->SetDamageData(0x10);
    v->SetDamageField(1, 7);
    v->SetDamageField(17, 1);
    v->SetDamageFieldAt22(4, 2);
    DrainAll();
    EXPECT_EQ(atAlice, (Wires{
                           {MSG_VEHICLE_SPEED, Concat({id, Vec(1, 2, 3)})},
                           {MSG_VEHICLE_ADD_SPEED, Concat({id, Vec(1, 1, 1)})},
                           {MSG_VEHICLE_ADD_RELATIVE_SPEED, Concat({id, Vec(0.5f, 0, 0)})},
                           {MSG_VEHICLE_TURN_SPEED, Concat({id, Vec(4, 5, 6)})},
                           {MSG_VEHICLE_ADD_TURN_SPEED, Concat({id, Vec(1, 0, 0)})},
                           {MSG_VEHICLE_ADD_RELATIVE_TURN_SPEED, Concat({id, Vec(0, 0.5f, 0)})},
                           {MSG_VEHICLE_DAMAGE, Concat({id, U32(0x10)})},
                           {MSG_VEHICLE_DAMAGE, Concat({id, U32(0x1C)})},
                           {MSG_VEHICLE_DAMAGE, Concat({id, U32(0x14)})},
                           {MSG_VEHICLE_DAMAGE, Concat({id, U32(0x80000014)})},
                       }));
    EXPECT_EQ(atBob, Wires{});
    EXPECT_EQ(v->GetSpeed().x, 9.0f);
    EXPECT_EQ(v->GetTurnSpeed().x, 5.0f);
    EXPECT_EQ(v->GetTurnSpeed().y, 5.5f);
    EXPECT_EQ(v->GetDamageField(1), 1u);
    EXPECT_EQ(v->GetDamageFieldAt22(4), 2u);
    EXPECT_EQ(v->GetDamageFieldAt22(9), v->GetDamageField(4)) << "wraps modulo 32";

    // Without a source the change is made and nothing is sent.
    v->ClearSyncSource();
    v->SetSpeed(CVector(7, 7, 7), true);
    v->SetDamageData(0x20);
    DrainAll();
    EXPECT_EQ(atAlice, (Wires{Stop()}));
    EXPECT_EQ(v->GetSpeed().z, 7.0f);
    EXPECT_EQ(v->GetDamageData(), 0x20u);
}

// A nearby source keeps the vehicle unless he is more than 5 units farther
// than the candidate or more than 2.5 times as far.
TEST_F(SyncSource, ANearerPlayerTakesItOnlyByTheMargins)
{
    Place(b, CVector(56, 0, 10));  // 26 units away, Alice 30
    world.Streamer().FindVehicleSyncSource(v);
    EXPECT_EQ(v->GetSyncSource(), a->GetId());
    Place(b, CVector(54, 0, 10));  // 24 units
    world.Streamer().FindVehicleSyncSource(v);
    EXPECT_EQ(v->GetSyncSource(), b->GetId());
    EXPECT_EQ(v->GetSyncType(), VEHICLE_SYNC_NEARBY);
    DrainAll();
    EXPECT_EQ(atAlice, Wires{Stop()});
    EXPECT_EQ(atBob, Wires{Start()});

    // 4 units against 1: above 2.5 times, though not 5 farther.
    Place(b, CVector(34, 0, 10));
    Place(a, CVector(31, 0, 10));
    world.Streamer().FindVehicleSyncSource(v);
    EXPECT_EQ(v->GetSyncSource(), a->GetId());
    DrainAll();
    EXPECT_EQ(atBob, Wires{Stop()});
    EXPECT_EQ(atAlice, Wires{Start()});
}

// Alone, the source keeps it within 105 and loses it beyond; nobody takes
// it until someone who holds it comes within 100.
TEST_F(SyncSource, ASourceWhoWalksAwayLosesItBeyond105)
{
    Place(b, CVector(1200, 0, 10));
    Place(a, CVector(134, 0, 10));  // 104
    world.Streamer().FindVehicleSyncSource(v);
    EXPECT_EQ(v->GetSyncSource(), a->GetId());
    Place(a, CVector(136, 0, 10));  // 106
    world.Streamer().FindVehicleSyncSource(v);
    EXPECT_EQ(v->GetSyncSource(), 255);
    EXPECT_EQ(v->GetSyncType(), VEHICLE_SYNC_NONE);
    DrainAll();
    EXPECT_EQ(atAlice, Wires{Stop()});
    // The proximity cycle's own step finds her when she is back.
    Place(a, CVector(80, 0, 10));
    At(1000);
    world.Streamer().Process();
    EXPECT_EQ(v->GetSyncSource(), a->GetId());
    DrainAll();
    EXPECT_EQ(atAlice, Wires{Start()});
}

VehicleSyncData Record(const CVector& position, uint32_t damage, uint8_t respawnFlag = 0)
{
    VehicleSyncData record{};
    record.m_vecPosition = position;
    record.m_vecSpeed = CVector(1, 2, 3);
    record.m_quatRotation = CQuaternion(0.5f, 0.5f, 0.5f, 0.5f);
    record.m_nDamageData = damage;
    record.m_fHealth = 750.0f;
    record.m_bRespawnFlag = respawnFlag;
    record.m_afSyncFloats[0] = 0.25f;
    record.m_afSyncFloats[1] = 0.75f;
    record.m_nExtra = 0xABCD;
    return record;
}

// Records count only from the source; the vehicle pass relays an
// unoccupied vehicle's record to the viewers but the source, with the
// respawn flag and both sync values 0, and reports it.
TEST_F(SyncSource, RecordsOfTheSourceAreTakenAndRelayedByThePass)
{
    EXPECT_FALSE(v->ApplySync(b->GetId(), Record(CVector(40, 0, 10), 9)));
    EXPECT_FALSE(v->ApplySync(255, Record(CVector(40, 0, 10), 9)));
    EXPECT_EQ(v->GetPosition().x, 30.0f);
    EXPECT_EQ(v->GetDamageData(), 0u);

    ASSERT_TRUE(v->ApplySync(a->GetId(), Record(CVector(40, 0, 1e9f), 9, 1)));
    EXPECT_EQ(v->GetPosition().z, 20000.0f);
    EXPECT_EQ(v->GetHealth(), 750.0f);
    EXPECT_EQ(v->GetDamageData(), 9u);
    EXPECT_EQ(v->GetSyncFloat(1), 0.75f);
    EXPECT_TRUE(v->HasRespawnFlag());
    Pass(10);
    DrainAll();
    const Bytes relayed = Concat({U16(1), U16(0xABCD), F32(0), F32(0), {0}, F32(750.0f), U32(9),
                                  Quat(0.5f, 0.5f, 0.5f, 0.5f), Vec(1, 2, 3),
                                  Vec(40, 0, 20000)});
    EXPECT_EQ(relayed.size(), 61u);
    EXPECT_EQ(atBob, (Wires{{MSG_UNOCCUPIED_SYNC, relayed}}));
    EXPECT_EQ(atAlice, Wires{});
    EXPECT_EQ(atCarol, Wires{});
    std::vector<ProbeEvent> updates = Events(PROBE_VEHICLE_UPDATE);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].args[1], VEHICLE_UPDATE_UNOCCUPIED_SYNC);

    // Nothing pending: the next pass is quiet.
    Pass(20);
    DrainAll();
    EXPECT_EQ(atBob, Wires{});

    // The record for a driver's relay keeps the sync values.
    VehicleSyncData filled{};
    v->FillSyncRecord(filled);
    float first = filled.m_afSyncFloats[0];
    EXPECT_EQ(first, 0.25f);
    EXPECT_EQ(filled.m_bRespawnFlag, 0);
}

// A seated driver's record travels with his own relay: the pass sends no
// 151 and reports the update as a driver's.
TEST_F(SyncSource, ADriversRecordIsOnlyReported)
{
    ASSERT_EQ(a->PutInVehicle(*v, 0, 0, 1), 0);
    ASSERT_TRUE(a->ValidateDriverSync(v));
    plugin.Clear();
    ASSERT_TRUE(v->ApplySync(a->GetId(), Record(CVector(40, 0, 10), 0)));
    Pass(10);
    DrainAll();
    EXPECT_EQ(Only(atBob, MSG_UNOCCUPIED_SYNC), Wires{});
    std::vector<ProbeEvent> updates = Events(PROBE_VEHICLE_UPDATE);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].args[1], VEHICLE_UPDATE_DRIVER_SYNC);
}

// For 2000 ms after the server changed the damage word, records do not
// take it over.
TEST_F(SyncSource, TheServersDamageHoldsAgainstRecords)
{
    At(5000);
    v->SetDamageData(0x33);
    At(6999);
    ASSERT_TRUE(v->ApplySync(a->GetId(), Record(CVector(41, 0, 10), 0x44)));
    EXPECT_EQ(v->GetDamageData(), 0x33u);
    EXPECT_EQ(v->GetPosition().x, 41.0f);
    At(7000);
    ASSERT_TRUE(v->ApplySync(a->GetId(), Record(CVector(42, 0, 10), 0x44)));
    EXPECT_EQ(v->GetDamageData(), 0x44u);
    // An unchanged word starts no hold; a field always does.
    v->SetDamageData(0x44);
    ASSERT_TRUE(v->ApplySync(a->GetId(), Record(CVector(42, 0, 10), 0x55)));
    EXPECT_EQ(v->GetDamageData(), 0x55u);
    v->SetDamageField(0, 0);
    ASSERT_TRUE(v->ApplySync(a->GetId(), Record(CVector(42, 0, 10), 0x66)));
    EXPECT_EQ(v->GetDamageData(), 0x54u);
    // Long after, the hold is over for good, also past a wrap of the tick.
    At(7000 + 0x80000000u);
    ASSERT_TRUE(v->ApplySync(a->GetId(), Record(CVector(42, 0, 10), 0x77)));
    EXPECT_EQ(v->GetDamageData(), 0x77u);
}

// The frame runs the vehicle pass after the players: a record applied
// before the frame is relayed in it.
TEST_F(SyncSource, TheFrameRunsTheVehiclePass)
{
    ASSERT_TRUE(v->ApplySync(a->GetId(), Record(CVector(40, 0, 10), 0)));
    world.Server().SetRunning(true);
    world.Server().Process();
    DrainAll();
    EXPECT_EQ(Only(atBob, MSG_UNOCCUPIED_SYNC).size(), 1u);
}

TEST_F(SyncSource, ARespawnTellsTheSourceToStopAndADestructionDoesNot)
{
    At(100);
    v->Respawn();
    DrainAll();
    const Bytes id = U16(1);
    EXPECT_EQ(atAlice, (Wires{Stop(), {MSG_VEHICLE_STREAM_OUT, id},
                              {MSG_VEHICLE_STREAM_IN, StreamIn(1, 130, CVector(30, 0, 10), 1)}}));
    EXPECT_EQ(atBob, (Wires{{MSG_VEHICLE_STREAM_OUT, id},
                            {MSG_VEHICLE_STREAM_IN, StreamIn(1, 130, CVector(30, 0, 10), 1)}}));
    EXPECT_TRUE(Events(PROBE_VEHICLE_RESPAWN).empty()) << "it follows in the next pass";
    Pass(200);
    EXPECT_EQ(Firsts(PROBE_VEHICLE_RESPAWN), std::vector<int32_t>{1});

    world.Streamer().FindVehicleSyncSource(v);
    DrainAll();
    EXPECT_EQ(fn.DeleteVehicle(1), 1u);
    DrainAll();
    EXPECT_EQ(atAlice, (Wires{{MSG_VEHICLE_STREAM_OUT, id}}));
    EXPECT_EQ(atBob, (Wires{{MSG_VEHICLE_STREAM_OUT, id}}));
}

}  // namespace
