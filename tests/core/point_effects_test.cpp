// Point effects and cues as the players' clients receive them: Alice at the
// origin, Bob 100 units east of her, Carol 1000 away. The receivers are the
// players in the player-grid cells (80 units wide) that cover the square
// around the point, with no distance test, whose world test accepts the
// world.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/server.h"
#include "entities/player.h"
#include "shared/message_ids.h"
#include "support/vehicle_world.h"

namespace {

using Wires = std::vector<Wire>;

Wire Effect(uint8_t type, const CVector& at, uint32_t sourceKey, uint8_t flag, uint16_t vehicle)
{
    return {MSG_POINT_EFFECT, Concat({{type}, F32(at.x), F32(at.y), F32(at.z), U32(sourceKey),
                                      {flag}, U16(vehicle)})};
}

Wire Cue(uint16_t cueId, const CVector& at)
{
    return {MSG_POINT_CUE, Concat({U16(cueId), F32(at.x), F32(at.y), F32(at.z)})};
}

class PointEffects : public VehicleWorld {};

TEST_F(PointEffects, ReachThePlayersInTheCellsAroundThePoint)
{
    const CVector at(10, 0, 5);
    EXPECT_EQ(fn.SendPointEffect(1, 0x103, at.x, at.y, at.z, b->GetId(), 0x1FF), 1u);
    EXPECT_EQ(fn.SendPointEffect(1, 4, at.x, at.y, at.z, 99, 2), 1u) << "no such source";
    DrainAll();
    const Wires both = {Effect(3, at, b->GetKey(), 0xFF, 0), Effect(4, at, 0xFFFFFFFF, 2, 0)};
    EXPECT_EQ(atAlice, both);
    EXPECT_EQ(atBob, both);
    EXPECT_EQ(atCarol, Wires{});

    // 160 units west of Bob, but his cell still touches the square.
    const CVector west(-60, 0, 5);
    fn.SendPointEffect(1, 1, west.x, west.y, west.z, -1, 0);
    // 200 units west of Bob: outside the effect's cells, inside the cue's.
    const CVector far(-100, 0, 5);
    fn.SendPointEffect(1, 1, far.x, far.y, far.z, -1, 0);
    EXPECT_EQ(fn.SendPointCue(1, 0x10102, far.x, far.y, far.z), 1u);
    DrainAll();
    EXPECT_EQ(atAlice, (Wires{Effect(1, west, 0xFFFFFFFF, 0, 0), Effect(1, far, 0xFFFFFFFF, 0, 0),
                              Cue(0x0102, far)}));
    EXPECT_EQ(atBob, (Wires{Effect(1, west, 0xFFFFFFFF, 0, 0), Cue(0x0102, far)}));
    EXPECT_EQ(atCarol, Wires{});
}

TEST_F(PointEffects, OnlyPlayersWhoseWorldMatches)
{
    ASSERT_EQ(fn.SetPlayerWorld(b->GetId(), 5), 1u);
    DrainAll();
    const CVector at(50, 0, 5);
    fn.SendPointEffect(1, 1, at.x, at.y, at.z, -1, 0);
    fn.SendPointCue(5, 7, at.x, at.y, at.z);
    fn.SendPointCue(0, 8, at.x, at.y, at.z);
    fn.SendPointCue(10000 + b->GetId(), 9, at.x, at.y, at.z);
    DrainAll();
    EXPECT_EQ(atAlice, (Wires{Effect(1, at, 0xFFFFFFFF, 0, 0), Cue(8, at)}));
    EXPECT_EQ(atBob, (Wires{Cue(7, at), Cue(8, at), Cue(9, at)}));
}

// A point that is not finite names no place: nothing is sent, and the
// slots still answer 1.
TEST_F(PointEffects, APointThatIsNotFiniteSendsNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(fn.SendPointEffect(1, 1, nan, 0, 5, -1, 0), 1u);
    EXPECT_EQ(fn.SendPointEffect(1, 1, 0, -inf, 5, -1, 0), 1u);
    EXPECT_EQ(fn.SendPointEffect(1, 1, 0, 0, inf, -1, 0), 1u);
    EXPECT_EQ(fn.SendPointCue(1, 1, 0, 0, nan), 1u);
    DrainAll();
    EXPECT_EQ(atAlice, Wires{});
}

// Players who see the vehicle get the offset and its id; Carol, moved next
// to it without streaming it in, gets the absolute point.
TEST_F(PointEffects, FixedToAVehicle)
{
    CVehicle* v = Create(130, CVector(30, 0, 10));
    ASSERT_NE(v, nullptr);
    const CQuaternion quarterTurn(CVector(0, 0, static_cast<float>(M_PI / 2)));
    v->SetRotationQuat(quarterTurn, false);
    Place(c, CVector(40, 0, 10));
    DrainAll();
    const CVector offset(1, 0, 0);
    world.Server().SendVehiclePointEffect(v, 2, offset.x, offset.y, offset.z, a);
    DrainAll();
    const CVector absolute = v->GetPosition() + quarterTurn.Rotated(offset);
    EXPECT_NEAR(absolute.y, 1.0f, 1e-5) << "turned north";
    const Wires relative = {Effect(2, offset, a->GetKey(), 0, 1)};
    EXPECT_EQ(atAlice, relative);
    EXPECT_EQ(atBob, relative);
    EXPECT_EQ(atCarol, (Wires{Effect(2, absolute, a->GetKey(), 0, 0)}));

    // Another world than the vehicle's: nobody.
    ASSERT_EQ(fn.SetPlayerWorld(c->GetId(), 4), 1u);
    DrainAll();
    world.Server().SendVehiclePointEffect(v, 2, 0, 0, 0, nullptr);
    world.Server().SendVehiclePointEffect(nullptr, 2, 0, 0, 0, nullptr);
    DrainAll();
    EXPECT_EQ(atCarol, Wires{});
    EXPECT_EQ(atAlice.size(), 1u);
}

}  // namespace
