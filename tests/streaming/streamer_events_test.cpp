// What the entity kinds and the players report to the streamer between
// passes, and the orders those reports keep: owned checkpoints and spheres,
// world changes, vehicles and their occupants, respawns, removals, death,
// forced class selection and leaving.
#include "streaming/streamer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/plugin_host.h"
#include "support/stream_world.h"

namespace {

using Calls = std::vector<StreamCall>;

constexpr uint8_t kVehicle = STREAM_KIND_VEHICLE;
constexpr uint8_t kPickup = STREAM_KIND_PICKUP;
constexpr uint8_t kObject = STREAM_KIND_OBJECT;
constexpr uint8_t kCheckpoint = STREAM_KIND_CHECKPOINT;
constexpr uint8_t kSphere = STREAM_KIND_SPHERE;

// Expected calls are compared as whole lists, so a test fixes their order and also that no other
// call was made.
StreamCall In(uint8_t kind, uint32_t id, uint32_t viewer)
{
    return {StreamCall::CREATE, kind, id, viewer};
}
StreamCall Out(uint8_t kind, uint32_t id, uint32_t viewer)
{
    return {StreamCall::DESTROY, kind, id, viewer};
}

// Alice (0), Bob (1) and Carol (2), spawned 10 units apart around the point
// at; none of them sees another until a pass runs.
class StreamerEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        a = world.Join(0);
        b = world.Join(1);
        c = world.Join(2);
        ASSERT_TRUE(a && b && c);
        CStreamWorld::Place(a, at);
        CStreamWorld::Place(b, Near(10));
        CStreamWorld::Place(c, Near(20));
        // Drops what joining and placing reported, so that each test starts with an empty log.
        TakeStreamCalls();
    }
    CVector Near(float dx) const { return CVector(at.x + dx, at.y, at.z); }
    // Takes a player off the map as death and class selection do.
    void Despawn(CPlayer* player)
    {
        // The streamer is told last: by then he no longer counts as spawned and has left the
        // player grid.
        player->ClearSpawned();
        streamer.GetPlayerGrid()->Remove(CPlayerTestAccess::GridLink(player));
        streamer.OnPlayerDespawned(player);
    }
    // One entity of each kind there, with id 1, vehicles first.
    static void CreateOneOfEach(const CVector& there)
    {
        CTestVehicle::Create(1, there);
        CTestObject::Create(1, there);
        CTestPickup::Create(1, there);
        CTestCheckpoint::Create(1, there);
        CTestSphere::Create(1, there);
    }
    // Every pass at once, as a cycle would.
    void PassAll()
    {
        for (CPlayer* player : {a, b, c})
            streamer.StreamPlayerNow(player);
    }

    const CVector at{-360.0f, 40.0f, 10.0f};
    CStreamWorld world;
    // Initialised from world, so world has to be declared before it.
    CStreamer& streamer = world.Streamer();
    CPlayer* a = nullptr;
    CPlayer* b = nullptr;
    CPlayer* c = nullptr;
};

template <class TOwned>
void ExpectOwnedReachesOnlyItsOwnerAndHisSpectators(CStreamWorld& world, CPlayer* owner,
                                                   CPlayer* other, CPlayer* spectator,
                                                   const CVector& near)
{
    uint8_t kind = TOwned::kStreamKind;
    // Creation streams in at once, but only to the owner, although the other two stand nearer.
    TOwned* owned = TOwned::Create(1, near, 1, owner);
    EXPECT_EQ(TakeStreamCalls(), (Calls{In(kind, 1, owner->GetId())}));
    // 5 units change nothing, 2000 take it out of his view and the way back brings it in again:
    // three moves, two calls.
    owned->MoveTo(CVector(near.x + 5, near.y, near.z));
    owned->MoveTo(CVector(near.x + 2000, near.y, near.z));
    owned->MoveTo(near);
    EXPECT_EQ(TakeStreamCalls(), (Calls{Out(kind, 1, owner->GetId()), In(kind, 1, owner->GetId())}))
        << "its updates never touch another player";

    world.Streamer().StreamPlayerNow(other);
    EXPECT_EQ(TakeStreamCalls(), Calls{}) << "not through his own view";
    // Not spawned and with the owner as his target, he is streamed what the owner may have.
    spectator->ClearSpawned();
    spectator->SetSpectateTargetId(owner->GetId());
    world.Streamer().StreamPlayerNow(spectator);
    EXPECT_EQ(TakeStreamCalls(), (Calls{In(kind, 1, spectator->GetId())}))
        << "but through the eyes of its owner";
    world.Streamer().StreamPlayerNow(spectator);
    EXPECT_EQ(TakeStreamCalls(), Calls{}) << "and it stays";
}

TEST_F(StreamerEvents, AnOwnedCheckpointOrSphereReachesItsOwnerAndThoseWhoWatchHim)
{
    ExpectOwnedReachesOnlyItsOwnerAndHisSpectators<CTestCheckpoint>(world, a, b, c, Near(30));
    // Carol still watches Alice from the first run, so this also shows that creating and moving
    // report to the owner alone, while a spectator waits for his own pass.
    ExpectOwnedReachesOnlyItsOwnerAndHisSpectators<CTestSphere>(world, a, b, c, Near(30));
}

TEST_F(StreamerEvents, AWorldChangeOfAnObjectStreamsItOutAtOnceAndTheViewerFollows)
{
    CTestObject* object = CTestObject::Create(1, Near(5));
    EXPECT_EQ(TakeStreamCalls(), (Calls{In(kObject, 1, 0), In(kObject, 1, 1), In(kObject, 1, 2)}));
    // No viewer is in world 5 yet, so all three lose the object without a pass.
    object->SetWorld(5);
    EXPECT_EQ(TakeStreamCalls(), (Calls{Out(kObject, 1, 0), Out(kObject, 1, 1), Out(kObject, 1, 2)}));
    a->SetSecondaryWorld(5);
    EXPECT_EQ(TakeStreamCalls(), (Calls{In(kObject, 1, 0)})) << "his own view is rebuilt at once";
    object->SetWorld(b->GetUniqueWorld());
    EXPECT_EQ(TakeStreamCalls(), (Calls{Out(kObject, 1, 0), In(kObject, 1, 1)}))
        << "a player's own world is his alone";
    // Bob holds the object already, so he gets neither an out nor an in.
    object->SetWorld(0);
    EXPECT_EQ(TakeStreamCalls(), (Calls{In(kObject, 1, 0), In(kObject, 1, 2)}))
        << "world 0 is everybody's";
}

TEST_F(StreamerEvents, APlayerTravelsWithHisVehicle)
{
    CTestVehicle* vehicle = CTestVehicle::Create(7, Near(2000));
    CPlayerTestAccess::SetEntryVehicle(b, 7);
    // The vehicle is 2000 away and not in Alice's view, so the request to stream in its occupant
    // is refused.
    streamer.StreamInPlayer(a, b);
    EXPECT_FALSE(streamer.IsPlayerStreamed(a, b)) << "not without his vehicle";

    vehicle->MoveTo(Near(15), false);  // as its synchronisation moves it
    // The pass has to take vehicles before players: the other way round Bob would be refused for
    // want of his vehicle. It also streams the pair both ways, so Bob holds Alice without a pass
    // of his own.
    streamer.StreamPlayerNow(a);
    EXPECT_TRUE(streamer.IsVehicleStreamed(a, vehicle));
    EXPECT_TRUE(streamer.IsPlayerStreamed(a, b)) << "the vehicle query runs first";
    EXPECT_TRUE(streamer.IsPlayerStreamed(b, a));

    // Placed far away: whoever holds its driver keeps it, and so does
    // whoever enters or sits in it.
    vehicle->m_anSeats[0] = b->GetId();
    ASSERT_FALSE(streamer.IsPlayerStreamed(c, b));
    // Carol is given the vehicle without its driver, so it is her entering it that makes her keep
    // it.
    streamer.StreamInVehicle(c, vehicle);
    CPlayerTestAccess::SetEntryVehicle(c, 7);
    TakeStreamCalls();
    vehicle->MoveTo(Near(2000));
    EXPECT_EQ(TakeStreamCalls(), Calls{});
    // No longer entering, Carol has no hold on it and loses it with the next move, while Alice
    // still holds the driver.
    CPlayerTestAccess::SetEntryVehicle(c, 0);
    vehicle->MoveTo(Near(2010));
    EXPECT_EQ(TakeStreamCalls(), (Calls{Out(kVehicle, 7, 2)}));
    EXPECT_TRUE(streamer.IsVehicleStreamed(a, vehicle));
    // Once Alice loses Bob, she may lose his vehicle.
    streamer.StreamOutPlayer(a, b);
    // This has an effect only after Bob is out: while he is in her view, the vehicle he drives
    // stays.
    streamer.StreamOutVehicle(a, vehicle);
    EXPECT_FALSE(streamer.IsVehicleStreamed(a, vehicle));
}

TEST_F(StreamerEvents, AVehicleMovedToAnotherWorldFirstLetsTheOccupantsBehindOut)
{
    c->SetWorld(2);
    CTestVehicle* vehicle = CTestVehicle::Create(3, Near(5));
    vehicle->m_anSeats[0] = b->GetId();
    vehicle->m_anSeats[4] = c->GetId();
    TakeStreamCalls();
    // Bob's release comes before the outs, because an occupant keeps his vehicle streamed in.
    // Carol is already in world 2, so she keeps seat 4 and is the only one to be given the
    // vehicle.
    vehicle->SetWorld(2);
    EXPECT_EQ(TakeStreamCalls(),
              (Calls{{StreamCall::RELEASE, kVehicle, 3, b->GetId()}, Out(kVehicle, 3, 0),
                     Out(kVehicle, 3, 1), In(kVehicle, 3, 2)}));
    EXPECT_EQ(vehicle->m_anSeats[4], c->GetId()) << "who shares its new world stays";
}

TEST_F(StreamerEvents, ARespawnReleasesAndDestroysThenCreatesWhereItStands)
{
    CTestVehicle* vehicle = CTestVehicle::Create(3, Near(5));
    vehicle->m_anSeats[0] = a->GetId();
    vehicle->m_nSyncSource = a->GetId();
    // She moves away without a pass, so the vehicle stays in her view until it is removed.
    c->MovePosition(at.x + 2000, at.y, at.z);
    TakeStreamCalls();

    // A respawn is a removal followed by a move. The sync source is cleared first, then the
    // occupant is released, then the vehicle leaves the views; 255 stands where no player is
    // meant. Carol is 10 units from the new place and alone gets it again.
    streamer.RemoveVehicle(vehicle);
    vehicle->MoveTo(CVector(at.x + 1990, at.y, at.z));
    EXPECT_EQ(TakeStreamCalls(),
              (Calls{{StreamCall::CLEAR_SYNC, kVehicle, 3, 255},
                     {StreamCall::RELEASE, kVehicle, 3, a->GetId()},
                     Out(kVehicle, 3, 0), Out(kVehicle, 3, 1), Out(kVehicle, 3, 2),
                     In(kVehicle, 3, 2)}));
}

// A vehicle that goes away is gone for every viewer, also one who still
// holds an occupant whose seat no release emptied: otherwise the next
// vehicle with its id would pass for streamed in where nobody sent it.
TEST_F(StreamerEvents, ARemovedEntityLeavesEveryViewUnconditionally)
{
    CTestVehicle* vehicle = CTestVehicle::Create(3, Near(5));
    vehicle->m_anSeats[0] = b->GetId();
    // The seat stays filled after the release, which with Bob in Alice's view would otherwise keep
    // the vehicle there.
    vehicle->m_bSeatsStick = true;
    streamer.StreamInPlayer(a, b);
    TakeStreamCalls();
    vehicle->RequestDelete();
    Calls calls = TakeStreamCalls();
    // Two calls precede the three outs, which start with Alice at index 2.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[2], Out(kVehicle, 3, 0));
    // It takes over id 3 far from everybody, so a view that shows it could only be left over from
    // the first vehicle.
    CTestVehicle* next = CTestVehicle::Create(3, Near(2000));
    for (CPlayer* viewer : {a, b, c})
        EXPECT_FALSE(streamer.IsVehicleStreamed(viewer, next));
}

TEST_F(StreamerEvents, DeathWithoutATargetLeavesNothingAndNobodyHoldsHim)
{
    CreateOneOfEach(Near(5));
    PassAll();
    // As the source of its synchronisation he has to be replaced, so after his last out the
    // vehicle is made to choose again.
    CTestVehicle::Get(1)->m_nSyncSource = a->GetId();
    TakeStreamCalls();

    Despawn(a);
    EXPECT_EQ(TakeStreamCalls(),
              (Calls{Out(kVehicle, 1, 0), Out(kObject, 1, 0), Out(kPickup, 1, 0),
                     Out(kCheckpoint, 1, 0), Out(kSphere, 1, 0),
                     {StreamCall::CHOOSE_SYNC, kVehicle, 1, 255}}));
    for (CPlayer* other : {b, c}) {
        EXPECT_FALSE(streamer.IsPlayerStreamed(a, other));
        EXPECT_FALSE(streamer.IsPlayerStreamed(other, a));
    }
    // The lists of slot 0 are walked as well, since an entry left behind would not show up as a
    // call.
    for (uint32_t kind = 0; kind < kStreamKinds; ++kind) {
        int listed = 0;
        streamer.ForEachListed(static_cast<StreamKind>(kind), 0, [&](uint32_t) { ++listed; });
        EXPECT_EQ(listed, 0) << "kind " << kind;
    }
    streamer.StreamPlayerNow(a);
    EXPECT_EQ(TakeStreamCalls(), Calls{}) << "dead and watching nobody, he is given nothing";
}

TEST_F(StreamerEvents, DeathWhileSpectatingKeepsWhatLiesNearTheTarget)
{
    CStreamWorld::Place(c, CVector(at.x + 1000, at.y, at.z));
    CTestPickup::Create(1, Near(5));     // near Alice and Bob
    CTestPickup::Create(2, Near(1165));  // 165 from Carol: within her keep radius
    CTestObject::Create(1, Near(1000));
    // Put in Alice's view by hand, so that the test is about keeping it and not about receiving
    // it.
    streamer.MarkIn(a, STREAM_KIND_PICKUP, 2);
    // Watching Carol, Alice receives what is near her too.
    a->SetSpectateTargetId(c->GetId());
    PassAll();
    ASSERT_TRUE(streamer.IsPlayerStreamed(b, a));
    ASSERT_TRUE(streamer.IsPlayerStreamed(a, c));
    ASSERT_TRUE(streamer.IsObjectStreamed(a, CTestObject::Get(1)));
    TakeStreamCalls();

    // Now Carol's position alone decides: pickup 1 is 995 from her and goes, while pickup 2 and
    // the object at her place stay without a call. Bob, 990 from her, goes too.
    Despawn(a);
    EXPECT_EQ(TakeStreamCalls(), (Calls{Out(kPickup, 1, 0)}));
    EXPECT_FALSE(streamer.IsPlayerStreamed(a, b));
    EXPECT_TRUE(streamer.IsPlayerStreamed(a, c));
    EXPECT_FALSE(streamer.IsPlayerStreamed(b, a)) << "he leaves every view";
    EXPECT_TRUE(streamer.IsPickupStreamed(a, CTestPickup::Get(2)));
}

TEST_F(StreamerEvents, WhoIsNotSpawnedAndWatchesNobodyLosesHisListsInHisNextPass)
{
    CreateOneOfEach(Near(5));
    TakeStreamCalls();
    // OnPlayerDespawned is not called here, so it is left to his next pass to empty the lists.
    a->ClearSpawned();
    streamer.StreamPlayerNow(a);
    EXPECT_EQ(TakeStreamCalls(), (Calls{Out(kObject, 1, 0), Out(kPickup, 1, 0),
                                        Out(kCheckpoint, 1, 0), Out(kSphere, 1, 0)}))
        << "vehicles leave only through their own events";
}

TEST_F(StreamerEvents, LeavingEmptiesHisSlotInOrderAndHisVehiclesChooseAgain)
{
    CreateOneOfEach(Near(5));
    CTestVehicle::Create(2, Near(5));
    CTestVehicle::Get(1)->m_nSyncSource = a->GetId();
    CTestVehicle::Get(2)->m_nSyncSource = a->GetId();
    PassAll();
    TakeStreamCalls();

    ASSERT_TRUE(world.Leave(0));
    // The vehicle created last leaves first, and the choices follow in the same order once all
    // outs are done.
    EXPECT_EQ(TakeStreamCalls(),
              (Calls{Out(kVehicle, 2, 0), Out(kVehicle, 1, 0), Out(kObject, 1, 0),
                     Out(kPickup, 1, 0), Out(kCheckpoint, 1, 0), Out(kSphere, 1, 0),
                     {StreamCall::CHOOSE_SYNC, kVehicle, 2, 255},
                     {StreamCall::CHOOSE_SYNC, kVehicle, 1, 255}}));
    // Takes slot 0 again, where anything left behind would pass for his own.
    CPlayer* next = world.Join(0);
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(streamer.IsPlayerStreamed(b, next));
    for (uint32_t kind = 0; kind < kStreamKinds; ++kind) {
        EXPECT_FALSE(streamer.IsStreamed(next, static_cast<StreamKind>(kind), 1));
        int listed = 0;
        streamer.ForEachListed(static_cast<StreamKind>(kind), 0, [&](uint32_t) { ++listed; });
        EXPECT_EQ(listed, 0) << "kind " << kind;
    }
}

bool CollectReceiver(CPlayer* receiver, CTestPickup*, void* out)
{
    static_cast<std::vector<uint32_t>*>(out)->push_back(receiver->GetId());
    return true;
}

TEST_F(StreamerEvents, ReceiversComeInSlotOrderAndOnceAfterAnOutAndIn)
{
    CTestPickup* pickup = CTestPickup::Create(9, Near(5));
    // Bob's entry is now the newest, yet receivers come by slot, and the repeat leaves the pickup
    // listed once for him.
    streamer.StreamOut(b, STREAM_KIND_PICKUP, pickup);
    streamer.StreamIn(b, STREAM_KIND_PICKUP, pickup);
    std::vector<uint32_t> receivers;
    streamer.ForEachPlayerStreamingPickup(pickup, CollectReceiver, &receivers);
    EXPECT_EQ(receivers, (std::vector<uint32_t>{0, 1, 2}));
    int listed = 0;
    streamer.ForEachListed(STREAM_KIND_PICKUP, 1, [&](uint32_t) { ++listed; });
    EXPECT_EQ(listed, 1);
}

// The probe plugin, loaded before the world so that the player pool
// installs its lookup in this host.
class WithProbe {
protected:
    // Runs before world is constructed, because StreamerLeaving names this class as its first base
    // and world is a member of the second.
    WithProbe()
    {
        host.Install("probe", {"probe"});
        OutputCapture quiet;
        host.Manager().LoadPluginList("probe");
    }
    TestPluginHost host;
};

// Plugins may act on anything while a player leaves; nothing is streamed to
// him or about him any more, and his slot's next occupant starts clean.
class StreamerLeaving : public WithProbe, public StreamerEvents {
public:
    static constexpr int32_t kDisconnect = 4;

    // Everything that could stream to or about him, from inside the event.
    void ActWhileLeaving(int32_t id)
    {
        CPlayer* leaving = world.Pool().Get(static_cast<uint32_t>(id));
        ASSERT_NE(leaving, nullptr) << "still in his slot";
        // Creation streams to those in range by itself, and he stands on the very spot; the calls
        // below then try the direct routes, to him, about him and through passes.
        CTestPickup* pickup = CTestPickup::Create(4, *leaving->GetPosition());
        streamer.StreamIn(leaving, STREAM_KIND_PICKUP, pickup);
        streamer.MarkIn(leaving, STREAM_KIND_OBJECT, 1);
        streamer.StreamInPlayer(b, leaving);
        streamer.StreamInPlayer(leaving, b);
        streamer.StreamPlayerNow(b);
        streamer.StreamPlayerNow(leaving);
        // Stays false if the event never came or the assertion above returned early, which the
        // test checks once he has left.
        acted = true;
    }

protected:
    bool acted = false;
};

TEST_F(StreamerLeaving, NothingReachesALeavingPlayerInsideHisDisconnectEvent)
{
    ProbeControl& probe = host.Probe(0);
    // The handler has no captures, so it reaches the fixture through context.
    probe.context = this;
    probe.onEvent = [](void* context, ProbeControl* p) {
        if (p->last.slot == kDisconnect)
            static_cast<StreamerLeaving*>(context)->ActWhileLeaving(p->last.args[0]);
    };
    PassAll();
    TakeStreamCalls();

    ASSERT_TRUE(world.Leave(0));
    // Taken off before the slot is filled again, so that the handler acts for this leaving alone.
    probe.onEvent = nullptr;
    ASSERT_TRUE(acted);
    EXPECT_EQ(TakeStreamCalls(), (Calls{In(kPickup, 4, 1), In(kPickup, 4, 2)}))
        << "the others still get what is new";
    CPlayer* next = world.Join(0);
    ASSERT_NE(next, nullptr);
    // These checks answer to the attempts made for his predecessor: the pair both ways, the pickup
    // and the object marked by hand.
    EXPECT_FALSE(streamer.IsPlayerStreamed(next, b));
    EXPECT_FALSE(streamer.IsPlayerStreamed(b, next));
    EXPECT_FALSE(streamer.IsPickupStreamed(next, CTestPickup::Get(4)));
    EXPECT_FALSE(streamer.IsStreamed(next, STREAM_KIND_OBJECT, 1));
}

}  // namespace
