// Pickups end to end: created in the core of a server whose clients joined
// through the handshake; the tests read the bytes the clients receive,
// claim pickups as the game client does (message 177) and watch the probe
// plugin's events, acting inside them.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/disconnect_reason.h"
#include "entities/pickup_pool.h"
#include "shared/msg_pickup.h"
#include "support/placed_players.h"

namespace {

using testclient::CTestClient;
using Wires = std::vector<Wire>;

// Slot numbers of the probe's events. The attempt's number also picks the entry of the probe's
// results that answers it.
constexpr int32_t kPickAttemptEvent = 21;
constexpr int32_t kPickedUpEvent = 22;
constexpr int32_t kAwayEvent = 37;

// The count sits above the id bits, so a serial names both a pickup and its incarnation, and an
// outdated one no longer matches.
uint32_t Serial(uint32_t count, uint32_t id) { return (count << kPickupSerialIdBits) | id; }

// The model takes two bytes, high byte first; the casts drop anything above them.
Wire StreamIn(uint32_t serial, uint16_t model, uint32_t quantity, const CVector& at,
              uint8_t alpha)
{
    return {MSG_PICKUP_STREAM_IN,
            Concat({U32(serial), {uint8_t(model >> 8), uint8_t(model)}, U32(quantity),
                    Vec(at.x, at.y, at.z), {alpha}})};
}

// The ammunition is sent high byte first: 50000 is 0xC350 and goes out as 0xC3, 0x50.
Wire Granted(uint32_t sequence, uint8_t weapon, uint16_t ammo)
{
    return {MSG_GIVE_WEAPON,
            Concat({U32(sequence), {weapon, uint8_t(ammo >> 8), uint8_t(ammo), 1}})};
}

class Pickups : public PlacedPlayers {
protected:
    CPickupPool& Pool() { return *Server().GetPickupPool(); }

    // A pickup of the model in world 1, offset from Alice.
    int32_t Make(uint32_t model, uint32_t quantity, const CVector& offset, bool automatic = true,
                 uint8_t alpha = 255)
    {
        // Hands on the pool's answer, the new id or -1 when the pool is full; the full-pool test
        // checks that -1.
        return Pool().Create({model, 1, quantity, kAliceAt + offset, alpha, automatic});
    }
    // Made and drained from Alice's client.
    CPickup* MakeShown(uint32_t model, uint32_t quantity, bool automatic = true)
    {
        // One unit from Alice, so the pickup is in her view and close enough to claim. Its
        // stream-in and creation event are dropped, and a test sees only what follows.
        int32_t id = Make(model, quantity, CVector(1.0f, 0.0f, 0.0f), automatic);
        Drain(aliceClient, a);
        events.clear();
        return Pool().Get(static_cast<uint32_t>(id));
    }

    void Claim(CTestClient& client, uint32_t serial)
    {
        // Tests look at the events right after this call, so the claim has to be handled by the
        // time it returns.
        SendSettled(client, MSG_PICKUP_CLAIM, U32(serial));
    }
    // The player pass's far-player blips are no pickup's business.
    Wires AtAlice()
    {
        Wires wires = DrainWires(aliceClient, a);
        std::erase_if(wires, [](const Wire& w) { return w.id == MSG_FAR_PLAYERS; });
        return wires;
    }
    Wires AtBob() { return DrainWires(bobClient, b); }
};

TEST_F(Pickups, ItsMessagesReachThePlayersThatStreamIt)
{
    const CVector at = kAliceAt + CVector(1.0f, 0.0f, 0.0f);
    int32_t id = Pool().Create({0x10123, 1, 50, at, 200, true});
    ASSERT_EQ(id, 0);
    CPickup* pickup = Pool().Get(0);
    // The first incarnation of id 0 counts as 1. The model was given as 0x10123, of which the
    // stream-in carries the low 16 bits, 0x0123.
    const uint32_t first = Serial(1, 0);
    EXPECT_EQ(pickup->GetSerial(), first);

    // The same alpha twice gives two messages, as the alpha is sent without regard to the old
    // value.
    pickup->SetAlpha(7);
    pickup->SetAlpha(7);
    pickup->SetPosition(105.0f, 100.0f, 10.0f);
    // Gives the pickup its next serial, which every later message has to use. The messages above
    // still carry the first one.
    pickup->Refresh();
    // It is in world 1 already, and the next two settings matter only to the server, so these
    // three calls send nothing.
    pickup->SetWorld(1);
    pickup->SetAutomatic(false);
    pickup->SetRespawnDelay(3000);
    const uint32_t second = Serial(2, 0);
    EXPECT_EQ(AtAlice(), (Wires{StreamIn(first, 0x0123, 50, at, 200),
                                {MSG_PICKUP_ALPHA, Concat({U32(first), {7}})},
                                {MSG_PICKUP_ALPHA, Concat({U32(first), {7}})},
                                {MSG_PICKUP_POSITION,
                                 Concat({U32(first), F32(105.0f), F32(100.0f), F32(10.0f)})},
                                {MSG_PICKUP_SERIAL, U32(second)}}));

    // A world Alice does not see takes it from her at once.
    pickup->SetWorld(7);
    EXPECT_EQ(AtAlice(), (Wires{{MSG_PICKUP_STREAM_OUT, U32(second)}}));
    // Alice lost the pickup with the world change, so the deletion has nobody left to tell.
    EXPECT_TRUE(Pool().Delete(0));
    EXPECT_EQ(AtAlice(), Wires{});
    EXPECT_EQ(AtBob(), Wires{});
    // The values are kind 3 for pickups, the id, and 0 for a creation or 1 for a deletion.
    EXPECT_EQ(PoolChanges(), (std::vector<std::vector<int32_t>>{{3, 0, 0}, {3, 0, 1}}));
}

// The keep radius is 170, the add radius 150; the position is held to the
// world before anything else sees it.
TEST_F(Pickups, StreamingByDistanceAndWorld)
{
    // At 100 units this one streams in when it is created, and the other, at 500, does not.
    CPickup* near = Pool().Get(Make(337, 1, CVector(100.0f, 0.0f, 0.0f)));
    CPickup* far = Pool().Get(Make(337, 1, CVector(500.0f, 0.0f, 0.0f)));
    // 160 lies between the two radii: the pickup Alice already has stays in her view, while the
    // one she lacks is not added.
    near->SetPosition(kAliceAt.x + 160.0f, kAliceAt.y, kAliceAt.z);
    far->SetPosition(kAliceAt.x + 160.0f, kAliceAt.y, kAliceAt.z);
    const CVector nearAt = kAliceAt + CVector(100.0f, 0.0f, 0.0f);
    EXPECT_EQ(AtAlice(),
              (Wires{StreamIn(near->GetSerial(), 337, 1, nearAt, 255),
                     {MSG_PICKUP_POSITION, Concat({U32(near->GetSerial()), F32(260.0f),
                                                   F32(100.0f), F32(10.0f)})}}));
    EXPECT_TRUE(world->Streamer().IsPickupStreamed(alice, near));
    EXPECT_FALSE(world->Streamer().IsPickupStreamed(alice, far));

    // Her pass streams in what lies within 150 of her new place.
    Place(alice, kAliceAt + CVector(150.0f, 0.0f, 0.0f));
    // She now stands at x 250, 10 units from both pickups. Only the one she did not have is sent.
    EXPECT_EQ(AtAlice(), (Wires{StreamIn(far->GetSerial(), 337, 1, far->GetPosition(), 255)}));
    // Held to 1550 and 1950, which is far beyond the keep radius, so Alice gets a stream-out
    // without a position.
    far->SetPosition(5000.0f, 5000.0f, 0.0f);
    EXPECT_EQ(far->GetPosition().x, 1550.0f);
    EXPECT_EQ(far->GetPosition().y, 1950.0f);
    EXPECT_EQ(AtAlice(), (Wires{{MSG_PICKUP_STREAM_OUT, U32(far->GetSerial())}}));
    // Bob in world 1 sees world 0 too.
    far->SetWorld(0);
    // Moving it to Bob streams it in for him, and then the position goes to everyone who has it,
    // so he gets both.
    far->SetPosition(kBobAt.x, kBobAt.y, kBobAt.z);
    EXPECT_EQ(AtBob(), (Wires{StreamIn(far->GetSerial(), 337, 1, kBobAt, 255),
                              {MSG_PICKUP_POSITION, Concat({U32(far->GetSerial()), F32(1000.0f),
                                                            F32(1000.0f), F32(10.0f)})}}));
}

// Each id counts its incarnations, so serials of refreshed pickups and of
// reused ids are new; the pool holds ids 0 to 1999.
TEST_F(Pickups, IdsSerialsAndAFullPool)
{
    // Make adds Alice's position, so it is taken off here. The pickups land at -2000, -1900, far
    // from both players, and creating 2000 of them sends nothing.
    const CVector nowhere(-2000.0f - kAliceAt.x, -1900.0f - kAliceAt.y, 0.0f);
    for (int32_t i = 0; i < 2000; ++i)
        ASSERT_EQ(Make(259, 1, nowhere), i);
    EXPECT_EQ(Make(259, 1, nowhere), -1);
    EXPECT_EQ(Pool().Get(2000), nullptr);
    // An id outside the pool has no count; 0 cannot be mistaken for a real one, since counts start
    // at 1.
    EXPECT_EQ(Pool().NextSerialCount(2000), 0u);

    CPickup* seven = Pool().Get(7);
    seven->Refresh();
    EXPECT_EQ(seven->GetSerial(), Serial(2, 7));
    seven->Refresh();
    EXPECT_EQ(seven->GetSerial(), Serial(3, 7));
    // The claim carries the count of the first incarnation, while the pickup is at its third.
    EXPECT_FALSE(Pool().HandleClaim(*alice, Serial(1, 7)));

    EXPECT_TRUE(Pool().Delete(1));
    EXPECT_EQ(Pool().Get(1), nullptr);
    EXPECT_EQ(Make(259, 1, nowhere), 1);
    // The id's count outlives the pickup, so the new one under id 1 gets count 2 and a late claim
    // of the old one cannot match it.
    EXPECT_EQ(Pool().Get(1)->GetSerial(), Serial(2, 1));
    EXPECT_EQ(AtAlice(), Wires{});
}

TEST_F(Pickups, AClaimCountsFromTenUnitsAwayAndNoFurther)
{
    struct Case {
        float distance;
        bool taken;
    };
    // The limit itself still counts, a hundredth beyond it does not, and standing on the pickup is
    // fine.
    for (const Case& c : {Case{10.0f, true}, Case{10.01f, false}, Case{0.0f, true}}) {
        SCOPED_TRACE(c.distance);
        // Model 300 hands out nothing, so the two events alone tell whether the claim was taken.
        CPickup* pickup = Pool().Get(Make(300, 1, CVector(0.0f, c.distance, 0.0f)));
        events.clear();
        Claim(aliceClient, pickup->GetSerial());
        std::vector<int32_t> taken = {kPickAttemptEvent, kPickedUpEvent};
        EXPECT_EQ(EventSlots(), c.taken ? taken : std::vector<int32_t>{});
        // Each round starts without the pickup of the round before.
        ASSERT_TRUE(Pool().Delete(pickup->GetId()));
    }
}

TEST_F(Pickups, ClaimsOfAnyOtherSerialAreIgnored)
{
    CPickup* pickup = MakeShown(366, 10);
    uint32_t old = pickup->GetSerial();
    pickup->Refresh();
    Drain(aliceClient, a);
    // The valid serial is count 2, id 0. These are its previous count, an unused id, an id beyond
    // the pool, and the right id with the top bit of the count flipped.
    for (uint32_t serial : {old, Serial(2, 1), Serial(2, 2047), pickup->GetSerial() ^ 0x80000000u})
        Claim(aliceClient, serial);
    EXPECT_EQ(EventSlots(), std::vector<int32_t>{});
    Claim(bobClient, pickup->GetSerial());
    EXPECT_EQ(EventSlots(), std::vector<int32_t>{}) << "Bob stands too far away";
    // The same serial that Bob failed with still works for Alice, so a refused claim does not use
    // it up.
    Claim(aliceClient, pickup->GetSerial());
    EXPECT_EQ(EventSlots(), (std::vector<int32_t>{kPickAttemptEvent, kPickedUpEvent}));
}

// What an automatic pickup hands Alice by its model: weapons through the
// weapon grant (191), money, health and armour with their messages; health
// and armour never fall and never rise beyond 100.
TEST_F(Pickups, AutomaticItemsByModel)
{
    // One row of the table: the state to set up before the claim, and the messages expected after
    // it. The sequence number is known only when the row runs, so the expectation is a function of
    // it.
    struct Case {
        const char* what;
        uint32_t model, quantity;
        std::function<void(CPlayer*)> before;
        std::function<Wires(uint32_t sequence)> sent;
    };
    auto none = [](CPlayer*) {};
    auto nothing = [](uint32_t) { return Wires{}; };
    // The limits in numbers: 90 + 25 stops at 100; 120 stays since it is above 100 already; 50 +
    // 0xFFFFFFFF wraps to 49 and is dropped as a loss. Setting weapon 27 to 30 takes number s
    // itself, so the pickup's grant of 30 + 100 = 130 has s + 1.
    const Case cases[] = {
        {"weapon 27 with the quantity", 276, 50, none,
         [](uint32_t s) { return Wires{Granted(s, 27, 50)}; }},
        {"weapon 7 with ammunition 1", 265, 99, none,
         [](uint32_t s) { return Wires{Granted(s, 7, 1)}; }},
        {"weapon 1", 259, 5, none, [](uint32_t s) { return Wires{Granted(s, 1, 1)}; }},
        {"weapon 33, held to 50000", 290, 60000, none,
         [](uint32_t s) { return Wires{Granted(s, 33, 50000)}; }},
        {"weapon 27 added to what he holds", 276, 100,
         [](CPlayer* p) { p->SetWeapon(27, 30, 1); },
         [](uint32_t s) { return Wires{Granted(s, 27, 30), Granted(s + 1, 27, 130)}; }},
        {"money", 337, 250, [](CPlayer* p) { p->SetMoney(100, false); },
         [](uint32_t) { return Wires{{MSG_SET_MONEY, U32(350)}}; }},
        {"health up to 100", 366, 25, [](CPlayer* p) { p->SetHealth(90, false); },
         [](uint32_t s) { return Wires{{MSG_SET_HEALTH, Concat({U32(s), {100}})}}; }},
        {"health raised", 366, 10, [](CPlayer* p) { p->SetHealth(50, false); },
         [](uint32_t s) { return Wires{{MSG_SET_HEALTH, Concat({U32(s), {60}})}}; }},
        {"health above 100 kept", 366, 5, [](CPlayer* p) { p->SetHealth(120, false); }, nothing},
        {"health not lowered", 366, 0xFFFFFFFF, [](CPlayer* p) { p->SetHealth(50, false); },
         nothing},
        {"armour up to 100", 368, 25, [](CPlayer* p) { p->SetArmour(90, false); },
         [](uint32_t s) { return Wires{{MSG_SET_ARMOUR, Concat({U32(s), {100}})}}; }},
        {"another model", 300, 10, none, nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPickup* pickup = MakeShown(c.model, c.quantity);
        // Weapon, health and armour messages share one counter. The stamp uses up a number, so the
        // next of these messages must carry the one after it.
        uint32_t next = alice->StampServerChange(SERVER_CHANGE_HEALTH) + 1;
        // Runs after the stamp, so a message sent by the setup takes the first expected number.
        c.before(alice);
        Claim(aliceClient, pickup->GetSerial());
        EXPECT_EQ(AtAlice(), c.sent(next));
        ASSERT_TRUE(Pool().Delete(pickup->GetId()));
        Drain(aliceClient, a);
    }
    // What the row that added to weapon 27 left behind; the rows after it do not touch it.
    EXPECT_EQ(alice->GetSlotWeapon(6), 27);
    EXPECT_EQ(alice->GetSlotAmmo(6), 130);
}

// A pickup with a respawn delay hides under a new serial when it is picked
// up and is shown again by the first pickup pass after the delay; one
// without stays as it is and can be claimed again at once.
TEST_F(Pickups, ARespawnDelayHidesItUntilItHasPassed)
{
    Server().SetRunning(true);
    CPickup* pickup = MakeShown(276, 50, false);
    pickup->SetRespawnDelay(5000);
    uint32_t old = pickup->GetSerial();
    Claim(aliceClient, old);
    // Hiding starts a new incarnation, so a second claim sent before the client learned of the
    // first no longer matches.
    uint32_t hidden = Serial(2, pickup->GetId());
    EXPECT_EQ(AtAlice(), (Wires{{MSG_PICKUP_SERIAL, U32(hidden)},
                                {MSG_PICKUP_ALPHA, Concat({U32(hidden), {0}})}}));
    EXPECT_EQ(EventSlots(), (std::vector<int32_t>{kPickAttemptEvent, kPickedUpEvent}));
    events.clear();
    Claim(aliceClient, old);
    EXPECT_EQ(EventSlots(), std::vector<int32_t>{});

    // Sets the clock, runs one server frame and returns what Alice received in it.
    auto frameAt = [&](uint32_t tick) {
        SetTick(tick);
        Server().Process();
        return AtAlice();
    };
    const uint32_t pickedAt = Tick();
    // The delay must have passed completely: at exactly 5000 ms the pickup stays hidden, and one
    // millisecond later it is shown.
    EXPECT_EQ(frameAt(pickedAt + 5000), Wires{});
    EXPECT_EQ(frameAt(pickedAt + 5001), (Wires{{MSG_PICKUP_ALPHA, Concat({U32(hidden), {255}})}}));
    // It is shown once; later frames do not send the alpha again.
    EXPECT_EQ(frameAt(pickedAt + 9000), Wires{});
    EXPECT_EQ(pickup->GetAlpha(), 255);

    pickup->SetRespawnDelay(0);
    // Without a delay the serial stays the same, so the second identical claim counts as well.
    Claim(aliceClient, hidden);
    Claim(aliceClient, hidden);
    // Frames seconds apart make both players away meanwhile.
    std::vector<int32_t> slots = EventSlots();
    std::erase(slots, kAwayEvent);
    EXPECT_EQ(slots, (std::vector<int32_t>{kPickAttemptEvent, kPickedUpEvent, kPickAttemptEvent,
                                           kPickedUpEvent}));
    EXPECT_EQ(AtAlice(), Wires{}) << "not automatic: nothing given, nothing hidden";
}

TEST_F(Pickups, ARefusalGivesNothing)
{
    CPickup* pickup = MakeShown(366, 10);
    pickup->SetRespawnDelay(1000);
    alice->SetHealth(50, false);
    // The probe answers the attempt with 0, which refuses it.
    Probe().results[kPickAttemptEvent] = 0;
    Claim(aliceClient, pickup->GetSerial());
    EXPECT_EQ(EventSlots(), (std::vector<int32_t>{kPickAttemptEvent}));
    // A refused pickup is not hidden either, although it has a respawn delay.
    EXPECT_EQ(AtAlice(), Wires{});
    EXPECT_EQ(alice->GetHealth(), 50);
}

TEST_F(Pickups, RemovingTheClaimantInTheAttemptGivesNothing)
{
    CPickup* pickup = MakeShown(366, 10);
    action = [&](ProbeControl& probe) {
        if (probe.last.slot == kPickAttemptEvent) {
            EXPECT_FALSE(world->Pool().Delete(a, DISCONNECT_KICKED)) << "held by the claim";
        }
    };
    // Claim is not used here because Alice is removed while her message is handled; the server
    // runs until her player is gone.
    aliceClient.Send(MSG_PICKUP_CLAIM, U32(pickup->GetSerial()));
    EXPECT_TRUE(RunUntil([&] { return world->Pool().Get(a) == nullptr; }));
    EXPECT_EQ(EventSlots(), (std::vector<int32_t>{kPickAttemptEvent, kDisconnectEvent}));
    // Her removal may send other messages, so only the health that the pickup would have given is
    // ruled out.
    for (const Wire& wire : AtAlice())
        EXPECT_NE(wire.id, MSG_SET_HEALTH);
}

// The claim holds the pickup: a plugin that deletes it in the attempt and
// lets the attempt pass still gives the item and gets the picked-up event;
// the pickup goes when the claim's handling ends.
TEST_F(Pickups, DeletingThePickupInTheAttemptTakesEffectAfterTheClaim)
{
    CPickup* pickup = MakeShown(366, 10);
    // Kept for the checks at the end, when the pickup is destroyed and its pointer must not be
    // used.
    const int32_t id = static_cast<int32_t>(pickup->GetId());
    // With a delay the claim would normally hide the pickup under a new serial. The stream-out
    // below still has count 1, so a pickup marked for deletion is not hidden.
    pickup->SetRespawnDelay(1000);
    alice->SetHealth(50, false);
    uint32_t next = alice->StampServerChange(SERVER_CHANGE_HEALTH) + 1;
    PluginFunctionTable& fn = *Probe().functions;
    action = [&](ProbeControl& probe) {
        if (probe.last.slot != kPickAttemptEvent)
            return;
        // 0 because the claim's lock allows only a mark. From here the getters still answer, and
        // the setter answers 1 without changing the alpha.
        EXPECT_EQ(fn.DeletePickup(id), 0u);
        EXPECT_EQ(fn.GetPickupWorld(id), 1);
        EXPECT_EQ(fn.SetPickupAlpha(id, 9), 1u);
        EXPECT_EQ(fn.GetPickupAlpha(id), 255u);
    };
    Claim(aliceClient, pickup->GetSerial());
    // The pool change comes last, since the pickup is destroyed only when the claim lets go of it.
    EXPECT_EQ(EventSlots(),
              (std::vector<int32_t>{kPickAttemptEvent, kPickedUpEvent, kPoolChangeEvent}));
    EXPECT_EQ(PoolChanges(), (std::vector<std::vector<int32_t>>{{3, id, 1}}));
    // Health 50 + 10 is sent before the pickup leaves her view.
    EXPECT_EQ(AtAlice(), (Wires{{MSG_SET_HEALTH, Concat({U32(next), {60}})},
                                {MSG_PICKUP_STREAM_OUT, U32(Serial(1, id))}}));
    EXPECT_EQ(Pool().Get(id), nullptr);
}

}  // namespace
