// A player's synchronisation end to end: Alice's client sends its records
// as the game client does, the server's frames run in the clients' waits,
// and Bob's client shows what the relay and the blips carry.
#include <gtest/gtest.h>

#include <BitStream.h>

#include <cmath>

#include "entities/vehicle.h"
#include "entities/vehicle_pool.h"
#include "shared/msg_player_sync.h"
#include "support/placed_players.h"

namespace {

using testclient::CTestClient;

class SyncHandlers : public PlacedPlayers {
protected:
    static constexpr int kSilenceMs = 300;

    void SetUp() override
    {
        PlacedPlayers::SetUp();
        Server().SetRunning(true);
    }
    // Bob five units from Alice (or where given), both views rebuilt.
    void PutBob(const CVector& at)
    {
        Place(bob, at);
        Place(alice, kAliceAt);
        Settle(aliceClient, a);
        Settle(bobClient, b);
    }
    // Unreliable messages may arrive after the drain's fence: they are
    // waited for a little and dropped too.
    static void Settle(CTestClient& client, uint32_t index)
    {
        Drain(client, index);
        client.Received(MSG_FAR_PLAYERS, 100);
        client.Queue().clear();
    }
    static OnFootSyncData Record(uint8_t health)
    {
        OnFootSyncData record{};
        record.m_vecPosition = kAliceAt + CVector(1.0f, 2.0f, 0.0f);
        record.m_fHeading = 0.5f;
        record.m_vecSpeed = CVector(0.25f, 0.0f, 0.0f);
        record.m_nKeys = 0x0011;
        record.m_nHealth = health;
        record.m_nAction = 3;
        record.m_nByte37 = 4;
        record.m_nFlags = 0x01;
        return record;
    }
    // Vehicle 1, three units from Alice.
    CVehicle* MakeVehicle()
    {
        CVehiclePool& pool = *Server().GetVehiclePool();
        return pool.Get(pool.Create(130, 1, kAliceAt.x + 3.0f, kAliceAt.y, kAliceAt.z, 0, 1, 2));
    }
    void SendOnFoot(const OnFootSyncData& record)
    {
        SendSettled(aliceClient, MSG_ONFOOT_SYNC, Payload(MsgOnFootSync{0, record}));
    }
};

// What Bob sees is Alice's state as the server holds it, behind her id.
TEST_F(SyncHandlers, AnOnFootRecordReachesThePlayersWhoStreamTheSender)
{
    PutBob(kAliceAt + CVector(5.0f, 0.0f, 0.0f));
    ASSERT_TRUE(world->Streamer().IsPlayerStreamed(bob, alice));
    SendOnFoot(Record(90));
    std::optional<testclient::ReceivedMessage> relay = bobClient.WaitFor(MSG_ONFOOT_SYNC, 3000);
    ASSERT_TRUE(relay);
    OnFootSyncData expected = Record(90);
    EXPECT_EQ(relay->PayloadBytes(), Payload(MsgOnFootRelay{static_cast<uint8_t>(a), expected}));
    EXPECT_EQ(alice->GetState(), PLAYER_STATE_ON_FOOT);
    EXPECT_EQ(alice->GetHealth(), 90);
    // One relay per frame at most, and none without a new record.
    EXPECT_FALSE(bobClient.Received(MSG_ONFOOT_SYNC, kSilenceMs));
}

TEST_F(SyncHandlers, NobodyFarOrInAnotherWorldHearsIt)
{
    PutBob(kBobAt);
    ASSERT_FALSE(world->Streamer().IsPlayerStreamed(bob, alice));
    SendOnFoot(Record(90));
    EXPECT_FALSE(bobClient.Received(MSG_ONFOOT_SYNC, kSilenceMs));

    bob->SetWorld(2);
    PutBob(kAliceAt + CVector(5.0f, 0.0f, 0.0f));
    ASSERT_FALSE(world->Streamer().IsPlayerStreamed(bob, alice));
    SendOnFoot(Record(80));
    EXPECT_FALSE(bobClient.Received(MSG_ONFOOT_SYNC, kSilenceMs));
    EXPECT_EQ(alice->GetHealth(), 80);
}

// The rise is logged at once; the kick follows in the next player pass.
TEST_F(SyncHandlers, ARecordThatRaisesHealthGetsTheSenderKicked)
{
    PutBob(kAliceAt + CVector(5.0f, 0.0f, 0.0f));
    std::string log = Logged([&] {
        SendOnFoot(Record(150));
        RunUntil([&] { return Pool().Get(a) == nullptr; });
    });
    EXPECT_NE(log.find("Kicking player 'Alice' (0), health increased from 100 to 150.\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(Pool().Get(a), nullptr);
    EXPECT_TRUE(aliceClient.WaitFor(MSG_KICK_NOTICE, 3000));
}

// A driver's record moves his vehicle, and the observers get his in-car
// record with the vehicle's state as the server holds it; a passenger's
// record names his seat; an on-foot record takes the driver out.
TEST_F(SyncHandlers, DriverAndPassengerRecordsGoWithTheirVehicle)
{
    CVehicle* v = MakeVehicle();
    ASSERT_TRUE(v);
    PutBob(kAliceAt + CVector(5.0f, 0.0f, 0.0f));
    ASSERT_TRUE(world->Streamer().IsVehicleStreamed(bob, v));
    ASSERT_EQ(alice->PutInVehicle(*v, 0, 0, 1), 0);
    ASSERT_EQ(bob->PutInVehicle(*v, 1, 0, 1), 0);
    Settle(aliceClient, a);
    Settle(bobClient, b);

    MsgDriverSync driver{};
    driver.m_InCar = {0x0004, 1, 0, 77, 5, 0};
    driver.m_Vehicle.m_vecPosition = kAliceAt + CVector(10.0f, 0.0f, 0.0f);
    driver.m_Vehicle.m_quatRotation = CQuaternion();
    driver.m_Vehicle.m_fHealth = 800.0f;
    SendSettled(aliceClient, MSG_DRIVER_SYNC, Payload(driver));
    std::optional<testclient::ReceivedMessage> relay = bobClient.WaitFor(MSG_DRIVER_SYNC, 3000);
    ASSERT_TRUE(relay);
    EXPECT_EQ(alice->GetState(), PLAYER_STATE_DRIVER);
    EXPECT_EQ(v->GetPosition().x, kAliceAt.x + 10.0f);
    EXPECT_EQ(v->GetHealth(), 800.0f);
    MsgDriverRelay expected{static_cast<uint8_t>(a), {0x0004, 1, 0, 77, 5, 0}, {}};
    v->FillSyncRecord(expected.m_Vehicle);
    EXPECT_EQ(relay->PayloadBytes(), Payload(expected));

    SendSettled(bobClient, MSG_PASSENGER_SYNC, Payload(MsgPassengerSync{0, {1, 60, 7, 1}}));
    relay = aliceClient.WaitFor(MSG_PASSENGER_SYNC, 3000);
    ASSERT_TRUE(relay);
    EXPECT_EQ(bob->GetState(), PLAYER_STATE_PASSENGER);
    EXPECT_EQ(relay->PayloadBytes(),
              Payload(MsgPassengerRelay{static_cast<uint8_t>(b), {1, 60, 7, 1}}));

    alice->SetEntryAckPending(false);
    SendOnFoot(Record(77));
    EXPECT_EQ(alice->GetVehicleId(), 0);
    EXPECT_EQ(alice->GetVehicleEntryState(), VEHICLE_ENTRY_NONE);
    EXPECT_EQ(alice->GetState(), PLAYER_STATE_ON_FOOT);
    EXPECT_NE(v->GetDriver(), alice->GetId());
}

// On a vehicle his position is his offset from it: the server places him
// in the world, and a viewer who holds the vehicle gets the offset back. A
// carrier that is gone leaves the record's position absolute.
TEST_F(SyncHandlers, APlayerOnAVehicleTravelsAsHisOffset)
{
    CVehicle* v = MakeVehicle();
    ASSERT_TRUE(v);
    PutBob(kAliceAt + CVector(5.0f, 0.0f, 0.0f));
    ASSERT_TRUE(world->Streamer().IsVehicleStreamed(bob, v));
    OnFootSyncData record = Record(100);
    record.m_vecPosition = CVector(0.5f, 0.0f, 1.0f);
    record.m_nStandingOn = 1;
    SendOnFoot(record);
    EXPECT_TRUE(alice->IsStandingOn(1));
    EXPECT_EQ(alice->GetPosition()->x, v->GetPosition().x + 0.5f);
    EXPECT_EQ(alice->GetPosition()->z, v->GetPosition().z + 1.0f);
    std::optional<testclient::ReceivedMessage> relay = bobClient.WaitFor(MSG_ONFOOT_SYNC, 3000);
    ASSERT_TRUE(relay);
    EXPECT_EQ(relay->PayloadBytes(), Payload(MsgOnFootRelay{static_cast<uint8_t>(a), record}));

    ASSERT_TRUE(Server().GetVehiclePool()->Delete(1));
    SendOnFoot(record);
    EXPECT_TRUE(alice->IsStandingOn(0));
    EXPECT_EQ(alice->GetPosition()->x, 0.5f);
}

// A record that is not a number anywhere leaves the vehicle where it was
// turned and as healthy as it was.
TEST_F(SyncHandlers, AVehicleRecordOfNonNumbersChangesNothingItCannotHold)
{
    CVehicle* v = MakeVehicle();
    ASSERT_TRUE(v);
    ASSERT_EQ(alice->PutInVehicle(*v, 0, 0, 1), 0);
    MsgDriverSync driver{};
    driver.m_InCar = {0, 1, 0, 100, 0, 0};
    driver.m_Vehicle.m_vecPosition = CVector(NAN, INFINITY, 5.0f);
    driver.m_Vehicle.m_vecSpeed = CVector(NAN, 1.0f, -INFINITY);
    driver.m_Vehicle.m_quatRotation = CQuaternion(NAN, 0, 0, 1);
    driver.m_Vehicle.m_fHealth = NAN;
    float health = v->GetHealth();
    SendSettled(aliceClient, MSG_DRIVER_SYNC, Payload(driver));
    EXPECT_EQ(alice->GetState(), PLAYER_STATE_DRIVER);
    EXPECT_EQ(v->GetHealth(), health);
    CQuaternion rotation = v->GetRotation();
    EXPECT_TRUE(std::isfinite(rotation.x) && std::isfinite(rotation.w));
    EXPECT_EQ(v->GetPosition().x, 0.0f);
    EXPECT_EQ(v->GetPosition().z, 5.0f);
    CVector average = alice->GetAverageSpeed();
    EXPECT_TRUE(std::isfinite(average.x) && std::isfinite(average.z));
}

// Bob far away in Alice's world is a blip of tenths; after a change of
// world with nobody to show, one empty list goes out.
TEST_F(SyncHandlers, FarPlayersAreBlipsEveryOneAndAHalfSeconds)
{
    PutBob(kBobAt);
    SetTick(Tick() + 1501);
    std::optional<testclient::ReceivedMessage> blips = [&] {
        Server().Process();
        return aliceClient.WaitFor(MSG_FAR_PLAYERS, 3000);
    }();
    ASSERT_TRUE(blips);
    MsgFarPlayers expected;
    expected.Add({static_cast<uint8_t>(b), 10000, 10000, 100});
    EXPECT_EQ(blips->PayloadBytes(), Payload(expected));
    Server().Process();
    EXPECT_FALSE(aliceClient.Received(MSG_FAR_PLAYERS, kSilenceMs)) << "not before 1500 ms";

    alice->SetWorld(3);
    Settle(aliceClient, a);
    SetTick(Tick() + 1501);
    Server().Process();
    blips = aliceClient.WaitFor(MSG_FAR_PLAYERS, 3000);
    ASSERT_TRUE(blips);
    EXPECT_EQ(blips->PayloadBytes(), Bytes{0});
    SetTick(Tick() + 1501);
    Server().Process();
    EXPECT_FALSE(aliceClient.Received(MSG_FAR_PLAYERS, kSilenceMs));
}

}  // namespace
