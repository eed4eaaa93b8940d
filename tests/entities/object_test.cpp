// Objects end to end: real clients of spawned players receive the bytes of
// every object message, the real streamer streams objects in and out as
// they are created, placed, moved and removed, and the motions answer
// where the object is at each tick.
#include "entities/object.h"

#include <gtest/gtest.h>

#include <BitStream.h>

#include <cmath>
#include <memory>
#include <vector>

#include "entities/object_pool.h"
#include "shared/message_ids.h"
#include "shared/msg_object.h"
#include "support/object_world.h"
#include "support/probe_log.h"

namespace {

using testclient::CTestClient;
using Wires = std::vector<Wire>;

// The model StreamIn expects, so the objects from world.Create must carry it.
constexpr uint16_t kModel = 1337;

// The stream-in of an object at rest: the last two bytes are the flags and a motion of 0. It takes
// 2 + 2 + 1 + 12 + 16 + 2 = 35 bytes, the base for the longer sizes checked below.
Wire StreamIn(uint16_t id, const CVector& position, uint8_t alpha = 255,
              const CQuaternion& rotation = CQuaternion(), uint8_t flags = 0)
{
    return {MSG_OBJECT_STREAM_IN, Concat({U16(id), U16(kModel), {alpha}, Vec(position),
                                          Quat(rotation), {flags, 0}})};
}
Wire StreamOut(uint16_t id) { return {MSG_OBJECT_STREAM_OUT, U16(id)}; }
Wire Position(uint16_t id, const CVector& position)
{
    return {MSG_OBJECT_POSITION, Concat({U16(id), Vec(position)})};
}
Wire Rotation(uint16_t id, const CQuaternion& rotation)
{
    return {MSG_OBJECT_ROTATION, Concat({U16(id), Quat(rotation)})};
}
// The duration has 16 bits on the wire, so a test with a longer move must cut it before the call.
Wire MoveTo(uint16_t id, uint16_t duration, const CVector& from, const CVector& to)
{
    return {MSG_OBJECT_MOVE_TO, Concat({U16(id), U16(duration), Vec(from), Vec(to)})};
}
Wire RotateTo(uint16_t id, uint16_t duration, const CQuaternion& from, const CQuaternion& to)
{
    return {MSG_OBJECT_ROTATE_TO, Concat({U16(id), U16(duration), Quat(from), Quat(to)})};
}

// Reads a stream-in back into its fields, for tests that cannot foretell all the bytes. The stream
// works on the payload without copying it, hence the cast, and the check for unread bits catches a
// message that is longer than its motion calls for.
MsgObjectStreamIn Decode(const Wire& wire)
{
    RakNet::BitStream bs(const_cast<uint8_t*>(wire.payload.data()),
                         static_cast<unsigned int>(wire.payload.size()), false);
    MsgObjectStreamIn msg{};
    EXPECT_TRUE(msg.Read(bs));
    EXPECT_EQ(bs.GetNumberOfUnreadBits(), 0u);
    return msg;
}

// The angle is in radians: the vector points along the axis and its length is the turn.
CQuaternion AboutZ(float angle) { return CQuaternion(CVector(0, 0, angle)); }

// For positions in the middle of a motion, which are interpolated. Targets are compared exactly
// instead, as a finished motion has to land on them.
void ExpectNear(const CVector& got, const CVector& want)
{
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}

// Alice stands at the origin, Bob 1000 units east of her; Carol joins
// when a test needs a third view.
class Objects : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.Started());
        a = world.JoinAt(alice, "Alice", {0, 0, 5});
        b = world.JoinAt(bob, "Bob", {1000, 0, 5});
        ASSERT_TRUE(a && b);
        Drain();
    }
    // Replaces both lists, so each holds what arrived since the previous call. A second call
    // without a check in between loses the first call's messages.
    void Drain()
    {
        atAlice = DrainWires(alice, a->GetId());
        atBob = DrainWires(bob, b->GetId());
    }
    // Carol, spawned there, with her view built at once; what Alice and
    // Bob hear of her arrival is dropped.
    CPlayer* JoinCarol(const CVector& position)
    {
        c = world.JoinAt(carol, "Carol", position);
        EXPECT_NE(c, nullptr);
        if (!c)
            return nullptr;
        // Her joining traffic is dropped before her view is built, so the stream-ins of that view
        // are still waiting when AtCarol reads them.
        DrainWires(carol, c->GetId());
        world.Streamer().StreamPlayerNow(c);
        Drain();
        return c;
    }
    // The object messages Carol received.
    Wires AtCarol()
    {
        // Needs a joined Carol. The range test relies on the object message ids lying together
        // between the stream-in and the position id.
        Wires objects;
        for (Wire& wire : DrainWires(carol, c->GetId())) {
            if (wire.id >= MSG_OBJECT_STREAM_IN && wire.id <= MSG_OBJECT_POSITION)
                objects.push_back(wire);
        }
        return objects;
    }

    CObjectWorld world;
    CTestClient alice, bob, carol;
    // The server's players behind the three clients. The world owns them; the fixture only borrows
    // the pointers.
    CPlayer* a = nullptr;
    CPlayer* b = nullptr;
    CPlayer* c = nullptr;
    Wires atAlice, atBob;
};

TEST_F(Objects, CreationStreamsInForThePlayersInReach)
{
    CObject* near = world.Create({10, 0, 5});
    // 230 units from Bob, inside the 240 at which an object is added to a view, and far out of
    // Alice's reach.
    CObject* nearBob = world.Create({1000, 230, 5});
    ASSERT_TRUE(near && nearBob);
    EXPECT_EQ(near->GetId(), 0);
    EXPECT_EQ(nearBob->GetId(), 1);
    Drain();
    EXPECT_EQ(atAlice, Wires{StreamIn(0, {10, 0, 5})});
    EXPECT_EQ(atBob, Wires{StreamIn(1, {1000, 230, 5})});
    EXPECT_TRUE(world.Streamer().IsObjectStreamed(a, near));
    EXPECT_FALSE(world.Streamer().IsObjectStreamed(b, near));

    // Plugin values are cut to their fields; a creation beyond the world
    // limits stays where it was put.
    int32_t id = world.Objects().Create(0x12345, 0x10001, 5000, 0, 5, 0x180);
    CObject* far = world.Objects().Get(static_cast<uint32_t>(id));
    ASSERT_NE(far, nullptr);
    // Each value keeps its low bits: 0x12345 becomes 0x2345 in 16 bits, 0x10001 becomes world 1,
    // and 0x180 becomes 0x80 in 8 bits.
    EXPECT_EQ(far->GetModel(), 0x2345);
    EXPECT_EQ(far->GetWorld(), 1);
    EXPECT_EQ(far->GetAlpha(), 0x80);
    EXPECT_EQ(far->GetFlags(), 0);
    EXPECT_EQ(far->UpdatePosition().x, 5000.0f);
    // At x 5000 the object is out of reach of both players, so its creation sends them nothing.
    Drain();
    EXPECT_EQ(atAlice, Wires{});
    EXPECT_EQ(atBob, Wires{});
}

TEST_F(Objects, SetPositionHoldsToTheWorldLimitsAndRestreams)
{
    CObject* object = world.Create({10, 0, 5});
    Drain();
    // The move takes it about 1000 units from Alice and to within 100 of Bob, so one call streams
    // it out for her and in for him.
    object->SetPosition(1000, 100, 5);
    Drain();
    EXPECT_EQ(atAlice, Wires{StreamOut(0)});
    // Who streams it in at the new place gets the placement too.
    EXPECT_EQ(atBob, (Wires{StreamIn(0, {1000, 100, 5}), Position(0, {1000, 100, 5})}));

    // NaN becomes 0. The new place is 200 units from Bob, who already has the object, so he gets
    // the position alone.
    object->SetPosition(1200, NAN, 5);
    Drain();
    EXPECT_EQ(atBob, Wires{Position(0, {1200, 0, 5})});
    // Each axis is held by itself: x to 1550, y to -1950, z to 20000. That is some 2000 units from
    // Bob, who therefore gets a stream-out and no position.
    object->SetPosition(5000, -5000, 30000);
    EXPECT_EQ(object->UpdatePosition().x, 1550.0f);
    EXPECT_EQ(object->UpdatePosition().y, -1950.0f);
    EXPECT_EQ(object->UpdatePosition().z, 20000.0f);
    Drain();
    EXPECT_EQ(atBob, Wires{StreamOut(0)});
}

TEST_F(Objects, TimedMoveAnswersWhereItIsAndEndsOnItsTarget)
{
    CObject* object = world.Create({10, 0, 5});
    Drain();
    // 100 units in 1000 ms, so the object covers 0.1 unit each millisecond and stands at x 60
    // after half the time.
    object->MoveTo(110, 0, 5, 1000);
    Drain();
    EXPECT_EQ(atAlice, Wires{MoveTo(0, 1000, {10, 0, 5}, {110, 0, 5})});

    world.Advance(500);
    ExpectNear(object->UpdatePosition(), {60, 0, 5});
    EXPECT_TRUE(object->IsMoving());
    world.Advance(500);
    // Reading the position at the due tick ends the move, so IsMoving is asked after it. The exact
    // comparison shows that the target itself is taken, not an interpolated value close to it.
    CVector end = object->UpdatePosition();
    EXPECT_EQ(end.x, 110.0f);
    EXPECT_EQ(end.y, 0.0f);
    EXPECT_FALSE(object->IsMoving());
    Drain();
    EXPECT_EQ(atAlice, Wires{});  // the clients animate it themselves
}

TEST_F(Objects, MoveWithoutDurationPlacesAtOnce)
{
    CObject* object = world.Create({10, 0, 5});
    // No time at all, and two values that are negative when taken as signed 32-bit numbers. All
    // three must place the object instead of starting an endless move.
    for (uint32_t ms : {0u, 0x80000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(ms);
        Drain();
        object->MoveTo(20, 0, 5, ms);
        Drain();
        // In the second and third round the object is already at x 20, and the placement is sent
        // all the same.
        EXPECT_EQ(atAlice, Wires{Position(0, {20, 0, 5})});
        EXPECT_FALSE(object->IsMoving());
    }
}

TEST_F(Objects, MoveTargetsAreHeldToTheWorldLimits)
{
    CObject* object = world.Create({10, 0, 5});
    Drain();
    // The target is held before it is sent, x 2000 to 1550 and NaN to 0, so the clients animate
    // towards the same point as the server.
    object->MoveTo(2000, 0, NAN, 1000);
    Drain();
    EXPECT_EQ(atAlice, Wires{MoveTo(0, 1000, {10, 0, 5}, {1550, 0, 0})});
    world.Advance(1000);
    EXPECT_EQ(object->UpdatePosition().x, 1550.0f);
}

TEST_F(Objects, RelativeMovesDuringOneMotionAddUp)
{
    CObject* object = world.Create({10, 0, 5});
    Drain();
    object->MoveBy(10, 0, 0, 2000);
    world.Advance(100);
    // After 100 of 2000 ms the object is at 10.5. The new move starts there, but its step is added
    // to the old target: 20 + 10 = 30, not 20.5.
    object->MoveBy(10, 0, 0, 2000);
    Drain();
    EXPECT_EQ(atAlice, (Wires{MoveTo(0, 2000, {10, 0, 5}, {20, 0, 5}),
                              MoveTo(0, 2000, {10.5f, 0, 5}, {30, 0, 5})}));
    world.Advance(2000);
    EXPECT_EQ(object->UpdatePosition().x, 30.0f);
    // Without a running move the base is where the object is.
    object->MoveBy(-30, 0, 0, 0);
    // The finished move left it at 30, and a step of -30 without duration places it at 0 at once.
    EXPECT_EQ(object->UpdatePosition().x, 0.0f);
}

TEST_F(Objects, TimedRotationIsSlerpedAndEndsOnItsTarget)
{
    CObject* object = world.Create({10, 0, 5});
    Drain();
    const CQuaternion quarter = AboutZ(1.5707964f);
    object->RotateTo(quarter, 1000);
    world.Advance(500);
    // Halfway through a quarter turn the angle is 0.7853982. A quaternion holds the sine and
    // cosine of half of that, 0.3926991.
    CQuaternion half = object->UpdateRotation();
    EXPECT_NEAR(half.z, std::sin(0.3926991f), 1e-5f);
    EXPECT_NEAR(half.w, std::cos(0.3926991f), 1e-5f);
    EXPECT_NEAR(object->GetRotationEuler().z, 0.7853982f, 1e-5f);

    // The pass finishes a rotation that is due without anybody reading it.
    world.Advance(500);
    // Must run before IsRotating is asked: nothing has read the rotation since it became due, so
    // it is this call that ends it.
    world.Objects().Process();
    EXPECT_FALSE(object->IsRotating());
    Drain();
    // Only the start was announced; reaching the target sends nothing.
    EXPECT_EQ(atAlice, (Wires{RotateTo(0, 1000, CQuaternion(), quarter)}));
    EXPECT_EQ(object->UpdateRotation().z, quarter.z);

    object->RotateTo(CQuaternion(), 0);
    Drain();
    EXPECT_EQ(atAlice, Wires{Rotation(0, CQuaternion())});
}

TEST_F(Objects, RotationStepsAddUpAndAreNormalised)
{
    CObject* object = world.Create({10, 0, 5});
    Drain();
    // A rotation that is set is kept as given; a step of none normalises it.
    object->SetRotation(CQuaternion(0, 0, 2, 0));
    // The quaternion has length 2, and the empty step scales it to length 1. With a duration of 0
    // this goes out as a plain rotation message.
    object->RotateBy(CQuaternion(), 0);
    Drain();
    EXPECT_EQ(atAlice, (Wires{Rotation(0, CQuaternion(0, 0, 2, 0)),
                              Rotation(0, CQuaternion(0, 0, 1, 0))}));

    // The two targets are built with the same multiplications in the same order as the steps,
    // since the wires are compared byte for byte.
    const CQuaternion step = AboutZ(0.5f);
    CQuaternion start = object->UpdateRotation();
    CQuaternion once = start;
    once.Multiply(step);
    CQuaternion twice = once;
    twice.Multiply(step);
    object->RotateByEuler(CVector(0, 0, 0.5f), 1000);
    world.Advance(100);
    CQuaternion reached = object->UpdateRotation();
    // This step is added to the target of the running rotation, which gives twice, while the
    // message starts from the angle reached after 100 ms.
    object->RotateBy(step, 1000);
    Drain();
    EXPECT_EQ(atAlice, (Wires{RotateTo(0, 1000, start, once), RotateTo(0, 1000, reached, twice)}));
}

TEST_F(Objects, PlayersWhoStreamItInDuringMotionsGetTheTimeLeft)
{
    CObject* object = world.Create({10, 0, 5});
    Drain();
    // 70000 ms travel as their low 16 bits in 211.
    object->MoveTo(110, 0, 5, 70000);
    object->RotateTo(AboutZ(1.0f), 3000);
    Drain();
    ASSERT_EQ(atAlice.size(), 2u);
    // 70000 - 65536 = 4464 is what this message carries. The server still runs the full 70000 ms,
    // as the times left below show.
    EXPECT_EQ(atAlice[0], MoveTo(0, 70000 & 0xFFFF, {10, 0, 5}, {110, 0, 5}));

    world.Advance(1000);
    ASSERT_TRUE(JoinCarol({60, 0, 5}));
    // Read at the same tick at which Carol's view was built, so the bytes must match exactly.
    CQuaternion turned = object->UpdateRotation();
    Wires atCarol = AtCarol();
    ASSERT_EQ(atCarol.size(), 1u);
    // The 35 bytes of an object at rest, 16 for the move (time left and target) and 20 for the
    // rotation. The times left have 32 bits, so 69000 arrives whole.
    ASSERT_EQ(atCarol[0].payload.size(), 71u);
    CVector at = object->UpdatePosition();
    EXPECT_EQ(atCarol[0].payload,
              Concat({U16(0), U16(kModel), {255}, Vec(at), Quat(turned), {0, 3}, U32(69000),
                      Vec(110, 0, 5), U32(2000), Quat(AboutZ(1.0f))}));

    // Each motion alone: 51 bytes with the move, 55 with the rotation.
    world.Advance(2000);
    // By now 3000 ms have passed and the rotation is over. Taking the object from Carol and
    // rebuilding her view forces a new stream-in, so she gets two messages.
    world.Streamer().StreamOut(c, STREAM_KIND_OBJECT, object);
    world.Streamer().StreamPlayerNow(c);
    atCarol = AtCarol();
    ASSERT_EQ(atCarol.size(), 2u);
    MsgObjectStreamIn moving = Decode(atCarol[1]);
    EXPECT_EQ(atCarol[1].payload.size(), 51u);
    EXPECT_EQ(moving.m_nMotion, MsgObjectStreamIn::kMoving);
    // 70000 - 3000 ms.
    EXPECT_EQ(moving.m_nMoveTimeLeft, 67000u);

    // Placing the object ends its move, so only the new rotation is left for the next stream-in.
    object->SetPosition(60, 0, 5);
    object->RotateTo(CQuaternion(), 1000);
    world.Streamer().StreamOut(c, STREAM_KIND_OBJECT, object);
    world.Streamer().StreamPlayerNow(c);
    atCarol = AtCarol();
    ASSERT_FALSE(atCarol.empty());
    // Carol still held the object during the two calls above and may hear of them first, so the
    // stream-in is taken from the end.
    MsgObjectStreamIn rotating = Decode(atCarol.back());
    EXPECT_EQ(atCarol.back().payload.size(), 55u);
    EXPECT_EQ(rotating.m_nMotion, MsgObjectStreamIn::kRotating);
    EXPECT_EQ(rotating.m_nRotateTimeLeft, 1000u);
}

TEST_F(Objects, AlphaIsAlwaysSentFlagsOnlyWhenTheyChange)
{
    CObject* object = world.Create({10, 0, 5});
    Drain();
    // The flags are 0 already and the second 2 changes nothing, so three calls give one flags
    // message.
    object->SetFlags(0);
    object->SetFlags(2);
    object->SetFlags(2);
    // The alpha is 255 already, yet both calls are sent. The second value keeps 16 bits, high byte
    // first: 0x12345 travels as 0x23, 0x45.
    object->SetAlpha(255, 0x12345);
    object->SetAlpha(255, 7);
    Drain();
    EXPECT_EQ(atAlice,
              (Wires{{MSG_OBJECT_FLAGS, {0, 0, 2}},
                     {MSG_OBJECT_ALPHA, {0, 0, 255, 0x23, 0x45}},
                     {MSG_OBJECT_ALPHA, {0, 0, 255, 0, 7}}}));
    EXPECT_EQ(atBob, Wires{});
    // A later viewer sees the flags and alpha in its 206.
    ASSERT_TRUE(JoinCarol({20, 0, 5}));
    EXPECT_EQ(AtCarol(), Wires{StreamIn(0, {10, 0, 5}, 255, CQuaternion(), 2)});
}

TEST_F(Objects, WorldChangesRestreamAtOnce)
{
    CObject* object = world.Create({10, 0, 5});
    Drain();
    object->SetWorld(7);
    // Setting the same world again must not stream anything a second time.
    object->SetWorld(7);
    Drain();
    EXPECT_EQ(atAlice, Wires{StreamOut(0)});
    object->SetWorld(0);  // every player sees world 0
    // Alice sees her own unique world as well, so going there from world 0 keeps the object in her
    // view. The two calls give one stream-in.
    object->SetWorld(static_cast<uint16_t>(a->GetUniqueWorld()));
    Drain();
    EXPECT_EQ(atAlice, Wires{StreamIn(0, {10, 0, 5})});
}

// The streamer's pass follows a moving object: Alice loses it beyond 260,
// Bob, waiting at its target, gets it within 240, with the motion's rest.
TEST_F(Objects, ThePassFollowsAMovingObject)
{
    b->MovePosition(10, 600, 5);
    CObject* object = world.Create({10, 0, 5});
    // 600 units in 6000 ms, or 10 units in each frame of 100 ms. The 70 frames cover 7000 ms,
    // enough for the move to end.
    object->MoveTo(10, 600, 5, 6000);
    Drain();
    for (uint32_t frame = 0; frame < 70; ++frame) {
        world.Advance(100);
        world.Frame();
    }
    EXPECT_FALSE(object->IsMoving());
    Drain();
    EXPECT_EQ(atAlice, Wires{StreamOut(0)});
    ASSERT_EQ(atBob.size(), 1u);
    MsgObjectStreamIn arrived = Decode(atBob[0]);
    EXPECT_EQ(arrived.m_nMotion, MsgObjectStreamIn::kMoving);
    // Within reach at y 360; a cycle passes Bob once a second, 100 units.
    EXPECT_GE(arrived.m_vecPosition.y, 360.0f);
    // 360 is 600 less the add radius of 240. The upper bound adds the 100 units of a cycle and 10
    // more, the distance of one frame.
    EXPECT_LE(arrived.m_vecPosition.y, 470.0f);
    EXPECT_EQ(arrived.m_vecMoveTarget.y, 600.0f);
    // The distance left over 0.1 unit per millisecond, rounded: from y 400 it would be 2000 ms.
    EXPECT_EQ(arrived.m_nMoveTimeLeft, static_cast<uint32_t>(
                                           (600.0f - arrived.m_vecPosition.y) / 0.1f + 0.5f));
}

// The frame's object pass keeps a moving object's grid cell current and
// ends its motions without anybody reading them.
TEST_F(Objects, TheFramesObjectPassEndsDueMotions)
{
    CObject* object = world.Create({10, 0, 5});
    object->MoveTo(110, 0, 5, 1000);
    object->RotateTo(AboutZ(1), 1000);
    world.Server().SetRunning(true);
    // One millisecond short of both ends, so this frame must leave the motions running and the
    // next one, at 1000 ms exactly, must end them.
    world.Advance(999);
    world.Server().Process();
    EXPECT_TRUE(object->IsMoving());
    EXPECT_TRUE(object->IsRotating());
    world.Advance(1);
    world.Server().Process();
    EXPECT_FALSE(object->IsMoving());
    EXPECT_FALSE(object->IsRotating());
}

TEST_F(Objects, DeletionStreamsOutAndFreesTheId)
{
    CObject* object = world.Create({10, 0, 5});
    // Keeps id 1 in use, so the creation after the deletion shows that the freed id 0 is taken and
    // not the next number.
    world.Create({20, 0, 5});
    Drain();
    EXPECT_TRUE(world.Objects().Delete(0));
    EXPECT_EQ(world.Objects().Get(0), nullptr);
    // The id is empty now, so there is nothing to delete and no second stream-out.
    EXPECT_FALSE(world.Objects().Delete(0));
    Drain();
    EXPECT_EQ(atAlice, Wires{StreamOut(0)});
    object = world.Create({30, 0, 5});
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetId(), 0);
}

// While an outer holder keeps it, a deleted object answers its getters and
// changes, sends and streams nothing; the holder's unlock destroys it.
TEST_F(Objects, PendingObjectAnswersButDoesNothing)
{
    CObject* object = world.Create({10, 0, 5});
    object->MoveTo(50, 0, 5, 1000);
    Drain();
    {
        ScopedEntityLock hold(object);
        // False because the lock turns the deletion into a mark. The id stays taken and Get still
        // finds the object.
        EXPECT_FALSE(world.Objects().Delete(0));
        EXPECT_TRUE(object->IsPendingDelete());
        EXPECT_EQ(world.Objects().Get(0), object);
        // A running move would have reached x 30 by now, 10 plus half of the 40 units.
        world.Advance(500);
        object->Process();
        EXPECT_EQ(object->UpdatePosition().x, 10.0f);  // no longer advanced
        object->SetPosition(1000, 0, 5);
        object->MoveTo(1, 2, 3, 100);
        object->MoveBy(1, 2, 3, 0);
        object->SetRotation(AboutZ(1));
        object->RotateTo(AboutZ(1), 100);
        object->SetAlpha(1, 0);
        object->SetFlags(3);
        object->SetWorld(9);
        EXPECT_EQ(object->GetAlpha(), 255);
        EXPECT_EQ(object->GetFlags(), 0);
        EXPECT_EQ(object->GetWorld(), 1);
        ASSERT_TRUE(JoinCarol({20, 0, 5}));
        // Id 0 still belongs to the pending object, so the new one gets 1.
        EXPECT_EQ(world.Create({40, 0, 5})->GetId(), 1);
        Drain();
        EXPECT_EQ(atAlice, Wires{StreamIn(1, {40, 0, 5})});
        // This was the last lock, so letting go of it carries out the deletion, and the answer is
        // true. The object pointer must not be used after this.
        EXPECT_TRUE(hold.Release());
    }
    EXPECT_EQ(world.Objects().Get(0), nullptr);
    Drain();
    // The stream-out comes with the destruction, not with the Delete call that only marked the
    // object.
    EXPECT_EQ(atAlice, Wires{StreamOut(0)});
}

TEST(ObjectPool, TakesTheLowestFreeIdUntilFullAndReportsEachChange)
{
    ProbeLog probe;
    CObjectWorld world;
    CObjectPool& pool = world.Objects();
    for (int32_t id = 0; id < 3; ++id)
        EXPECT_EQ(pool.Create(1, 1, 0, 0, 0, 255), id);
    EXPECT_TRUE(pool.Delete(1));
    // Id 3 has not been used yet, but the gap at 1 is lower and is filled first.
    EXPECT_EQ(pool.Create(1, 1, 0, 0, 0, 255), 1);
    EXPECT_EQ(probe.PoolChanges(), (std::vector<PoolChange>{
                                       {2, 0, 0}, {2, 1, 0}, {2, 2, 0}, {2, 1, 1}, {2, 1, 0}}));
    // Fills the pool up to its 3000 objects. The assertion stops at the first wrong id instead of
    // failing thousands of times.
    for (int32_t id = 3; id < 3000; ++id)
        ASSERT_EQ(pool.Create(1, 1, 0, 0, 0, 255), id);
    probe.Clear();
    // A full pool answers -1 and reports no change, because nothing was created.
    EXPECT_EQ(pool.Create(1, 1, 0, 0, 0, 255), -1);
    EXPECT_EQ(probe.PoolChanges(), std::vector<PoolChange>{});
    EXPECT_EQ(pool.Get(3000), nullptr);
    EXPECT_EQ(pool.Get(static_cast<uint32_t>(-1)), nullptr);

    // The newest object is walked first.
    const EntityLink* head = pool.GetList();
    // The head itself holds no object, so the walk begins at the link after it.
    EXPECT_EQ(static_cast<CObject*>(head->m_pNext->m_pOwner)->GetId(), 2999);
}

// The core deletes its object pool at shutdown before the players leave.
TEST(ObjectPool, DestructionStreamsEveryObjectOutAndReportsItsDeletion)
{
    ProbeLog probe;
    CObjectWorld world;
    CTestClient alice;
    ASSERT_TRUE(world.Started());
    CPlayer* a = world.JoinAt(alice, "Alice", {0, 0, 5});
    ASSERT_NE(a, nullptr);
    DrainWires(alice, a->GetId());
    // A pool of its own beside the world's, so the test can destroy it while the world and Alice's
    // connection live on. Its ids start at 0 again.
    auto pool = std::make_unique<CObjectPool>();
    pool->Create(1, 1, 10, 0, 5, 255);
    pool->Create(1, 1, 20, 0, 5, 255);
    EXPECT_EQ(DrainIds(alice, a->GetId()),
              (std::vector<int32_t>{MSG_OBJECT_STREAM_IN, MSG_OBJECT_STREAM_IN}));
    // Drops the two creation reports, leaving only what the destruction raises.
    probe.Clear();
    pool.reset();
    // Objects go in the order of their ids, and each is reported as deleted and streamed out for
    // Alice.
    EXPECT_EQ(probe.PoolChanges(), (std::vector<PoolChange>{{2, 0, 1}, {2, 1, 1}}));
    EXPECT_EQ(DrainWires(alice, a->GetId()), (Wires{StreamOut(0), StreamOut(1)}));
}

}  // namespace
