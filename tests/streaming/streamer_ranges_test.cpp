// The streamer's radii per kind, its range tests, and its two cycles: which
// frame passes which player and checks which vehicle.
#include "streaming/streamer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "support/stream_world.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Puts the entity of a kind (id 1, or the player in slot 1) at a point and
// re-decides it as its kind's setters do: players by their pass, the other
// kinds by their Update.
struct KindDriver {
    StreamKind kind;
    std::function<void(CStreamWorld&, const CVector&)> place;
};

template <StreamKind kKind>
KindDriver EntityDriver()
{
    return {kKind, [](CStreamWorld&, const CVector& at) {
                if (CTestStreamed<kKind>* entity = CTestStreamed<kKind>::Get(1))
                    entity->MoveTo(at);
                else
                    CTestStreamed<kKind>::Create(1, at);
            }};
}

KindDriver PlayerDriver()
{
    return {STREAM_KIND_PLAYER, [](CStreamWorld& world, const CVector& at) {
                CPlayer* other = world.Pool().Get(1);
                CStreamWorld::Place(other, at);
                // His pass keeps or drops him for his observers, the
                // viewer's pass takes him in.
                world.Streamer().StreamPlayerNow(other);
                world.Streamer().StreamPlayerNow(world.Pool().Get(0));
            }};
}

struct RadiusCase {
    const char* name;
    std::function<float(StreamKind)> distance;
    bool alreadyIn;
    float speed;  // the viewer's average speed along x
    bool expectIn;
};

// The radii of each kind, add and keep, by StreamKind.
constexpr float kRadii[kStreamKinds][2] = {
    {320, 340}, {280, 300}, {150, 170}, {240, 260}, {280, 300}, {280, 300}};
float Add(StreamKind kind) { return kRadii[kind][0]; }
float Keep(StreamKind kind) { return kRadii[kind][1]; }

// 40 x 3.75 = 150 units of look-ahead.
constexpr float kLookAheadSpeed = 3.75f;

const RadiusCase kRadiusCases[] = {
    {"within add", [](StreamKind k) { return Add(k) - 1; }, false, 0, true},
    {"between add and keep, not held", [](StreamKind k) { return (Add(k) + Keep(k)) / 2; },
     false, 0, false},
    {"between add and keep, held", [](StreamKind k) { return (Add(k) + Keep(k)) / 2; }, true, 0,
     true},
    {"just within keep, held", [](StreamKind k) { return Keep(k) - 1; }, true, 0, true},
    {"beyond keep, held", [](StreamKind k) { return Keep(k) + 1; }, true, 0, false},
    // Still inside the cells that the query square covers.
    {"beyond add, reached by the look-ahead", [](StreamKind k) { return Add(k) + 30; }, false,
     kLookAheadSpeed, true},
    {"beyond keep, reached by the look-ahead", [](StreamKind k) { return Keep(k) + 100; }, true,
     kLookAheadSpeed, true},
    {"far, held, the look-ahead not a number", [](StreamKind) { return 1000.0f; }, true, kNaN,
     true},
};

class StreamerRanges : public ::testing::Test {
protected:
    void SetUp() override
    {
        viewer = world.Join(0);
        ASSERT_NE(world.Join(1), nullptr);
        CStreamWorld::Place(viewer, origin);
    }
    void SetSpeed(float x)
    {
        for (uint32_t i = 0; i < kSpeedSamples; ++i)
            viewer->PushSpeedSample(CVector(x, 0, 0));
    }

    // In the middle of a grid cell, so that the query squares reach as far
    // as their radius to either side.
    const CVector origin{-360.0f, 40.0f, 10.0f};
    CStreamWorld world;
    CPlayer* viewer = nullptr;
};

TEST_F(StreamerRanges, EachKindByItsAddAndKeepRadiusAndTheLookAhead)
{
    const KindDriver drivers[] = {PlayerDriver(),
                                  EntityDriver<STREAM_KIND_VEHICLE>(),
                                  EntityDriver<STREAM_KIND_PICKUP>(),
                                  EntityDriver<STREAM_KIND_OBJECT>(),
                                  EntityDriver<STREAM_KIND_CHECKPOINT>(),
                                  EntityDriver<STREAM_KIND_SPHERE>()};
    for (const KindDriver& driver : drivers) {
        for (const RadiusCase& c : kRadiusCases) {
            SCOPED_TRACE(testing::Message() << "kind " << int(driver.kind) << ": " << c.name);
            SetSpeed(0);
            driver.place(world, CVector(origin.x + (c.alreadyIn ? 0 : 2000), origin.y, origin.z));
            if (c.alreadyIn) {
                driver.place(world, origin);
                ASSERT_TRUE(world.Streamer().IsStreamed(viewer, driver.kind, 1));
            } else {
                ASSERT_FALSE(world.Streamer().IsStreamed(viewer, driver.kind, 1));
            }
            SetSpeed(c.speed);
            driver.place(world, CVector(origin.x + c.distance(driver.kind), origin.y, origin.z));
            EXPECT_EQ(world.Streamer().IsStreamed(viewer, driver.kind, 1), c.expectIn);
        }
    }
}

TEST_F(StreamerRanges, RangeTestsCountFromThePlayerHisLookAheadOrHisTarget)
{
    CPlayer* target = world.Pool().Get(1);
    CStreamWorld::Place(target, CVector(1000, 0, 0));
    const CVector near(origin.x + 100, origin.y, origin.z);
    const CVector ahead(origin.x + 250, origin.y, origin.z);
    const CVector byTarget(1000, 50, 0);

    EXPECT_TRUE(CStreamer::IsInRange(viewer, near, 100));
    EXPECT_FALSE(CStreamer::IsInRange(viewer, near, 99.9f));
    EXPECT_FALSE(CStreamer::IsInRange(viewer, ahead, 100));
    SetSpeed(kLookAheadSpeed);
    EXPECT_TRUE(CStreamer::IsInRange(viewer, ahead, 100));
    SetSpeed(kNaN);
    EXPECT_TRUE(CStreamer::IsInRange(viewer, byTarget, 1)) << "a NaN distance passes";
    SetSpeed(0);
    EXPECT_TRUE(CStreamer::IsInRange(viewer, CVector(kNaN, 0, 0), 1));

    EXPECT_FALSE(world.Streamer().IsInRangeOfSpectated(viewer, byTarget, 60));
    viewer->SetSpectateTargetId(target->GetId());
    EXPECT_TRUE(world.Streamer().IsInRangeOfSpectated(viewer, byTarget, 60));
    EXPECT_TRUE(world.Streamer().IsInRangeOfView(viewer, byTarget, 60));
    EXPECT_TRUE(world.Streamer().IsInRangeOfView(viewer, near, 100));
    target->ClearSpawned();
    EXPECT_FALSE(world.Streamer().IsInRangeOfSpectated(viewer, byTarget, 60))
        << "the target's own test fails while he is not spawned";
    viewer->ClearSpawned();
    EXPECT_FALSE(CStreamer::IsInRange(viewer, near, 100));
    EXPECT_FALSE(world.Streamer().IsInRangeOfView(viewer, near, 100));
}

TEST_F(StreamerRanges, IdsBeyondTheSetsAreNeverStreamed)
{
    CStreamer& streamer = world.Streamer();
    for (auto [kind, id] : {std::pair{STREAM_KIND_VEHICLE, 1001u}, {STREAM_KIND_OBJECT, 3000u},
                            {STREAM_KIND_PICKUP, 2000u}, {STREAM_KIND_CHECKPOINT, 2000u},
                            {STREAM_KIND_SPHERE, 2000u}, {STREAM_KIND_PLAYER, 100u}}) {
        SCOPED_TRACE(testing::Message() << "kind " << int(kind) << " id " << id);
        streamer.MarkIn(viewer, kind, id);
        EXPECT_FALSE(streamer.IsStreamed(viewer, kind, id));
        streamer.MarkIn(viewer, kind, id - 1);
        EXPECT_TRUE(streamer.IsStreamed(viewer, kind, id - 1));
    }
    CTestVehicle* vehicle = CTestVehicle::Create(1000, CVector(origin));
    EXPECT_TRUE(streamer.IsVehicleStreamed(viewer, vehicle));
}

// Players in slots 3 and 7 (and 99): one player per frame, a frame that
// passes nobody ends the cycle, and a cycle starts at most once per
// interval, wrapping with the tick.
class StreamerCycles : public ::testing::Test {
protected:
    // The players whose pass ran, seen by the pickup each one's pass takes in.
    std::vector<uint32_t> Passed()
    {
        std::vector<uint32_t> passed;
        for (const StreamCall& call : TakeStreamCalls()) {
            if (call.what == StreamCall::CREATE)
                passed.push_back(call.player);
        }
        return passed;
    }
    void JoinAt(uint32_t slot, const CVector& at)
    {
        // Created before he stands there: only his pass takes it in.
        CTestPickup::Create(slot, at);
        CPlayer* player = world.Join(slot);
        ASSERT_NE(player, nullptr);
        CStreamWorld::Place(player, at);
    }

    CStreamWorld world;
    CStreamer& streamer = world.Streamer();
};

TEST_F(StreamerCycles, OnePlayerPerFrameThenACycleEndsAndWaitsForItsInterval)
{
    JoinAt(3, CVector(0, 0, 0));
    JoinAt(7, CVector(1000, 1000, 0));
    TakeStreamCalls();

    world.Frame(999);
    EXPECT_EQ(streamer.GetNextPlayer(), 0) << "due only once the interval has passed";
    world.Frame(1000);
    EXPECT_EQ(streamer.GetNextPlayer(), 4);
    EXPECT_EQ(Passed(), std::vector<uint32_t>{3});
    world.Frame(1005);
    EXPECT_EQ(streamer.GetNextPlayer(), 8);
    EXPECT_EQ(Passed(), std::vector<uint32_t>{7});
    world.Frame(1010);
    EXPECT_EQ(streamer.GetNextPlayer(), 0) << "a frame that passes nobody ends it";
    world.Frame(1999);
    EXPECT_EQ(streamer.GetNextPlayer(), 0);
    world.Frame(2000);
    EXPECT_EQ(streamer.GetNextPlayer(), 4);
}

TEST_F(StreamerCycles, TheLastSlotEndsTheCycleWithItsPass)
{
    JoinAt(99, CVector(0, 0, 0));
    TakeStreamCalls();
    world.Frame(1000);
    EXPECT_EQ(Passed(), std::vector<uint32_t>{99});
    EXPECT_EQ(streamer.GetNextPlayer(), 0);
}

TEST_F(StreamerCycles, AnEmptyCycleStillTakesItsIntervalAndCountsAcrossTheWrap)
{
    const uint32_t start = 0xFFFFFF00u;
    world.Frame(start);  // starts and ends at once, with nobody
    EXPECT_EQ(streamer.GetNextPlayer(), 0);
    JoinAt(3, CVector(0, 0, 0));
    TakeStreamCalls();
    world.Frame(start + 999);  // wrapped past 0
    EXPECT_EQ(Passed(), std::vector<uint32_t>{});
    world.Frame(start + 1000);
    EXPECT_EQ(Passed(), std::vector<uint32_t>{3});
}

TEST_F(StreamerCycles, AJoinAboveTheCursorIsPassedInTheRunningCycle)
{
    JoinAt(3, CVector(0, 0, 0));
    world.Frame(1000);
    JoinAt(5, CVector(1000, 0, 0));
    TakeStreamCalls();
    world.Frame(1005);
    EXPECT_EQ(Passed(), std::vector<uint32_t>{5});
}

TEST_F(StreamerCycles, OneVehiclePerFrameInItsOwnCycle)
{
    CTestVehicle::Create(5, CVector(0, 0, 0));
    CTestVehicle::Create(1000, CVector(0, 0, 0));
    TakeStreamCalls();
    auto offered = [] {
        std::vector<uint32_t> ids;
        for (const StreamCall& call : TakeStreamCalls())
            ids.push_back(call.id);
        return ids;
    };
    world.Frame(1000);
    EXPECT_EQ(streamer.GetNextVehicle(), 6);
    EXPECT_EQ(offered(), std::vector<uint32_t>{5});
    world.Frame(1005);
    EXPECT_EQ(streamer.GetNextVehicle(), 1) << "past 1000 the cycle ends";
    EXPECT_EQ(offered(), std::vector<uint32_t>{1000});
    world.Frame(1010);
    EXPECT_EQ(offered(), std::vector<uint32_t>{});
    world.Frame(2000);
    EXPECT_EQ(offered(), std::vector<uint32_t>{5});
}

TEST_F(StreamerCycles, BothHalvesAreTimed)
{
    for (uint32_t slot = 0; slot < 100; ++slot)
        JoinAt(slot, CVector(float(slot), 0, 0));
    uint64_t before = world.Server().GetTiming(TIMING_STREAMING);
    // The first pass in a crowd streams 99 players and 100 pickups in: it
    // takes more than a microsecond.
    world.Frame(1000);
    EXPECT_GT(world.Server().GetTiming(TIMING_STREAMING), before);
}

// The sync-source search: the nearest player within 100 who holds the
// vehicle, for vehicles without a source or with a nearby one.
class StreamerSyncSearch : public StreamerCycles {};

TEST_F(StreamerSyncSearch, OffersTheNearestHolderWithin100)
{
    JoinAt(0, CVector(50, 0, 0));
    JoinAt(1, CVector(30, 0, 0));
    JoinAt(2, CVector(0, 99.9f, 0));
    JoinAt(3, CVector(100, 0, 0));
    world.Pool().Get(1)->SetWorld(2);  // near, but never holds the vehicle
    CTestVehicle* vehicle = CTestVehicle::Create(1, CVector(0, 0, 0));
    ASSERT_FALSE(streamer.IsVehicleStreamed(world.Pool().Get(1), vehicle));
    ASSERT_TRUE(streamer.IsVehicleStreamed(world.Pool().Get(3), vehicle));
    TakeStreamCalls();

    streamer.FindVehicleSyncSource(vehicle);
    EXPECT_EQ(TakeStreamCalls(),
              (std::vector<StreamCall>{{StreamCall::OFFER_SYNC, STREAM_KIND_VEHICLE, 1, 0, 50}}));

    world.Pool().Get(0)->MovePosition(200, 0, 0);
    streamer.FindVehicleSyncSource(vehicle);
    EXPECT_EQ(TakeStreamCalls()[0].player, 2u);
    world.Pool().Get(2)->MovePosition(0, 100, 0);
    streamer.FindVehicleSyncSource(vehicle);
    EXPECT_EQ(TakeStreamCalls(), (std::vector<StreamCall>{{StreamCall::OFFER_SYNC,
                                                           STREAM_KIND_VEHICLE, 1, 255, 100}}))
        << "100 away is too far";
}

TEST_F(StreamerSyncSearch, OfTwoAtOneDistanceTheFirstFoundStays)
{
    JoinAt(0, CVector(30, 40, 0));
    JoinAt(1, CVector(50, 40, 0));  // the same cell, linked later: found first
    CTestVehicle* vehicle = CTestVehicle::Create(1, CVector(40, 40, 0));
    TakeStreamCalls();
    streamer.FindVehicleSyncSource(vehicle);
    EXPECT_EQ(TakeStreamCalls()[0].player, 1u);
}

TEST_F(StreamerSyncSearch, OnlyVehiclesWithoutASourceOrWithANearbyOne)
{
    JoinAt(0, CVector(10, 0, 0));
    CTestVehicle* vehicle = CTestVehicle::Create(1, CVector(0, 0, 0));
    for (auto [type, offered] : {std::pair{0, true}, {1, false}, {2, false}, {3, false},
                                 {4, true}}) {
        SCOPED_TRACE(type);
        vehicle->m_nSyncType = static_cast<uint8_t>(type);
        TakeStreamCalls();
        streamer.FindVehicleSyncSource(vehicle);
        EXPECT_EQ(TakeStreamCalls().size(), offered ? 1u : 0u);
    }
}

}  // namespace
