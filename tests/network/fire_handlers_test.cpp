// Projectiles and sniper shots end to end: Alice reports them as the game
// client does, Bob stands next to her and observes her; the frame tick is
// the test's.
#include <gtest/gtest.h>

#include <cmath>

#include "entities/vehicle.h"
#include "entities/vehicle_pool.h"
#include "support/placed_players.h"

namespace {

using Wires = std::vector<Wire>;

constexpr uint8_t kGrenade = 12;
constexpr uint8_t kSniper = 28;

class FireHandlers : public PlacedPlayers {
protected:
    void SetUp() override
    {
        PlacedPlayers::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        Place(bob, kAliceAt + CVector(5, 0, 0));
        alice->GiveWeapon(kGrenade, 5, 0);
        alice->SetWeaponSlot(2);
        ASSERT_EQ(alice->GetWeapon(), kGrenade);
        ASSERT_TRUE(world->Streamer().IsPlayerStreamed(bob, alice));
        Settle();
    }
    void Settle()
    {
        DrainWires(aliceClient, a);
        DrainWires(bobClient, b);
    }
    Wires AtBob(int32_t id) { return Only(DrainWires(bobClient, b), id); }
    Wires AtAlice(int32_t id) { return Only(DrainWires(aliceClient, a), id); }

    static Bytes Launch(uint8_t weapon, const CVector& origin, float secondX = 1.0f)
    {
        return Concat({{weapon}, Vec(origin.x, origin.y, origin.z), Vec(secondX, 2, 3), Quat(0, 0, 0, 1)});
    }
    void SendLaunch(uint8_t weapon, const CVector& origin, float secondX = 1.0f)
    {
        SendSettled(aliceClient, MSG_PROJECTILE_LAUNCH, Launch(weapon, origin, secondX));
    }
    void SendExplode(uint16_t projectileId)
    {
        SendSettled(aliceClient, MSG_PROJECTILE_EXPLODE,
                    Concat({U16(projectileId), Vec(101, 102, 103), U16(0)}));
    }
    Wire Projectile(uint16_t projectileId, const CVector& origin) const
    {
        return Wire{MSG_PLAYER_PROJECTILE,
                    Concat({U32(alice->GetKey()), {kGrenade}, U16(projectileId),
                            Vec(origin.x, origin.y, origin.z), Vec(1, 2, 3), Quat(0, 0, 0, 1)})};
    }
};

// Four live launches fill the slots; a fifth is dropped; an explosion
// frees its slot and shows its effect once; expiry frees them all.
TEST_F(FireHandlers, ProjectilesTakeFourSlotsUntilTheyExplodeOrExpire)
{
    const CVector at = kAliceAt + CVector(3, 0, 0);
    for (int i = 0; i < 5; ++i)
        SendLaunch(kGrenade, at);
    const Wires four = {Projectile(1, at), Projectile(2, at), Projectile(3, at), Projectile(4, at)};
    EXPECT_EQ(AtBob(MSG_PLAYER_PROJECTILE), four);
    EXPECT_EQ(AtAlice(MSG_PLAYER_PROJECTILE), four);
    EXPECT_EQ(alice->FindProjectileSlot(1), 3) << "the last free slot is taken first";

    SendExplode(99);
    EXPECT_EQ(AtBob(MSG_POINT_EFFECT), Wires{});
    SendExplode(2);
    const Wire effect{MSG_POINT_EFFECT, Concat({{0}, F32(101), F32(102), F32(103),
                                                U32(alice->GetKey()), {0}, U16(0)})};
    EXPECT_EQ(AtBob(MSG_POINT_EFFECT), Wires{effect});
    EXPECT_EQ(AtAlice(MSG_POINT_EFFECT), Wires{effect});
    SendExplode(2);
    EXPECT_EQ(AtBob(MSG_POINT_EFFECT), Wires{}) << "the slot is free";

    SendLaunch(kGrenade, at);
    EXPECT_EQ(AtBob(MSG_PLAYER_PROJECTILE), Wires{Projectile(5, at)});
    EXPECT_EQ(alice->FindProjectileSlot(5), 2);

    // A grenade lives 6000 ms: live at its expiry, free 1 ms later.
    SetTick(Tick() + 6000);
    SendExplode(1);
    EXPECT_EQ(AtBob(MSG_POINT_EFFECT), Wires{effect}) << "still live";
    SetTick(Tick() + 1);
    SendExplode(3);
    EXPECT_EQ(AtBob(MSG_POINT_EFFECT), Wires{}) << "expired";
    SendLaunch(kGrenade, at);
    EXPECT_EQ(AtBob(MSG_PLAYER_PROJECTILE), Wires{Projectile(6, at)});
}

TEST_F(FireHandlers, LaunchesThatBreakARuleAreDropped)
{
    const CVector near = kAliceAt + CVector(3, 0, 0);
    const struct {
        const char* why;
        Bytes launch;
    } refused[] = {
        {"more than 10 units away", Launch(kGrenade, kAliceAt + CVector(10.5f, 0, 0))},
        {"a weapon she does not hold", Launch(13, near)},
        {"a rocket on foot without holding it", Launch(30, near)},
        {"a weapon that launches nothing", Launch(22, near)},
        {"a second vector that is not a number", Launch(kGrenade, near, std::nanf(""))},
    };
    for (const auto& row : refused) {
        SCOPED_TRACE(row.why);
        SendSettled(aliceClient, MSG_PROJECTILE_LAUNCH, row.launch);
        EXPECT_EQ(AtBob(MSG_PLAYER_PROJECTILE), Wires{});
    }
    // Not spawned: nothing either.
    alice->ClearSpawned();
    SendLaunch(kGrenade, near);
    EXPECT_EQ(AtBob(MSG_PLAYER_PROJECTILE), Wires{});
    alice->SetSpawned();
    SendLaunch(kGrenade, near);
    EXPECT_EQ(AtBob(MSG_PLAYER_PROJECTILE), Wires{Projectile(1, near)});
}

// Rockets count from the launcher vehicle whatever she holds, from no other
// vehicle; their explosion on a vehicle is shown in its frame to those who
// see it and at its place in the world to the others.
TEST_F(FireHandlers, RocketsFromTheLauncherVehicleAndTheirEffectOnIt)
{
    CVehiclePool& vehicles = *Server().GetVehiclePool();
    const CVector at = kAliceAt + CVector(3, 0, 0);
    auto launchFrom = [&](int32_t model) {
        int32_t id = vehicles.Create(model, 1, at.x, at.y, at.z, 0, 1, 1);
        EXPECT_GT(id, 0);
        CVehicle* vehicle = vehicles.Get(id);
        alice->PutInVehicle(*vehicle, 0, 0, 1);
        EXPECT_TRUE(alice->ValidateDriverSync(vehicle));
        EXPECT_EQ(alice->GetVehicleId(), id);
        Settle();
        SendLaunch(16, at);
        SendLaunch(kGrenade, at);
        return vehicle;
    };
    CVehicle* other = launchFrom(130);
    EXPECT_EQ(AtBob(MSG_PLAYER_PROJECTILE), Wires{}) << "not the launcher, and not on foot";
    alice->ReleaseVehicle(false);
    vehicles.Delete(other->GetId());

    CVehicle* launcher = launchFrom(155);
    Wires relayed = AtBob(MSG_PLAYER_PROJECTILE);
    ASSERT_EQ(relayed.size(), 1u) << "the rocket alone";
    EXPECT_EQ(relayed[0].payload[4], 16);

    // Bob loses her first: a vehicle stays while he holds its driver.
    world->Streamer().StreamOutPlayer(bob, alice);
    world->Streamer().StreamOutVehicle(bob, launcher);
    ASSERT_FALSE(world->Streamer().IsVehicleStreamed(bob, launcher));
    Settle();
    const uint16_t vehicleId = launcher->GetId();
    SendSettled(aliceClient, MSG_PROJECTILE_EXPLODE, Concat({U16(1), Vec(1, 2, 3), U16(vehicleId)}));
    const CVector& place = launcher->GetPosition();
    const Bytes key = U32(alice->GetKey());
    EXPECT_EQ(AtAlice(MSG_POINT_EFFECT),
              (Wires{{MSG_POINT_EFFECT,
                      Concat({{2}, F32(1), F32(2), F32(3), key, {0}, U16(vehicleId)})}}));
    EXPECT_EQ(AtBob(MSG_POINT_EFFECT),
              (Wires{{MSG_POINT_EFFECT, Concat({{2}, F32(place.x + 1), F32(place.y + 2),
                                                F32(place.z + 3), key, {0}, U16(0)})}}));
    EXPECT_EQ(alice->FindProjectileSlot(1), -1);
}

// Sniper shots need 500 ms between them, whatever she holds; the origin is
// held to the world.
TEST_F(FireHandlers, SniperShotsAreRelayedAtMostEvery500Ms)
{
    auto shot = [&](uint8_t weapon) {
        SendSettled(aliceClient, MSG_WEAPON_SHOT, Concat({{weapon}, Vec(5000, 0, 1), Vec(1, 2, 3)}));
        return AtBob(MSG_PLAYER_WEAPON_SHOT);
    };
    const Wires relayed = {{MSG_PLAYER_WEAPON_SHOT,
                            Concat({U32(alice->GetKey()), {kSniper}, Vec(1550, 0, 1), Vec(1, 2, 3)})}};
    EXPECT_EQ(shot(22), Wires{}) << "not a sniper weapon";
    EXPECT_EQ(shot(kSniper), relayed);
    EXPECT_EQ(AtAlice(MSG_PLAYER_WEAPON_SHOT), relayed);
    SetTick(Tick() + 500);
    EXPECT_EQ(shot(kSniper), Wires{});
    SetTick(Tick() + 1);
    EXPECT_EQ(shot(kSniper), relayed);
}

}  // namespace
