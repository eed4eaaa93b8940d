// The client messages about vehicles end to end: test clients join through
// the handshake and send them as the game client does, the server's frames
// run in their waits, and the tests read what each client receives.
#include <gtest/gtest.h>

#include <BitStream.h>

#include "entities/vehicle.h"
#include "entities/vehicle_entry.h"
#include "entities/vehicle_pool.h"
#include "shared/msg_player_sync.h"
#include "support/joining_world.h"

namespace {

using testclient::CTestClient;
using Wires = std::vector<Wire>;

constexpr int32_t kVehicleExplodeEvent = 25;

// Alice and Bob joined, spawned 30 and 70 units from a vehicle that Alice
// simulates as its nearby source; the world runs.
class VehicleHandlers : public AliceAndBob {
protected:
    void SetUp() override
    {
        JoiningWorld::SetUp();
        ASSERT_TRUE(JoinAliceAndBob());
        Server().SetRunning(true);
        for (auto [player, x] : {std::pair{alice, 0.0f}, std::pair{bob, 100.0f}}) {
            player->SetSpawned();
            player->MovePosition(x, 0, 10);
        }
        ASSERT_EQ(Server().GetVehiclePool()->Create(130, 1, 30, 0, 10, 0, 1, 2), 1);
        v = Server().GetVehiclePool()->Get(1);
        world->Streamer().FindVehicleSyncSource(v);
        ASSERT_EQ(v->GetSyncSource(), alice->GetId());
        Settle();
        events.clear();
    }

    // Waits until each client has what the server sent it so far, which
    // DrainWires then returns.
    Wires At(CTestClient& client, const CPlayer* player)
    {
        return DrainWires(client, player->GetId());
    }
    void Settle()
    {
        At(aliceClient, alice);
        At(bobClient, bob);
    }
    static Bytes RecordMessage(uint16_t spawnCount, float x)
    {
        MsgUnoccupiedSync sync{};
        sync.m_nVehicleId = 1;
        sync.m_nSpawnCount = spawnCount;
        sync.m_Vehicle.m_vecPosition = CVector(x, 0, 10);
        sync.m_Vehicle.m_quatRotation = CQuaternion();
        sync.m_Vehicle.m_fHealth = 900.0f;
        RakNet::BitStream bs;
        sync.Write(bs);
        return Bytes(bs.GetData(), bs.GetData() + bs.GetNumberOfBytesUsed());
    }

    CVehicle* v = nullptr;
};

TEST_F(VehicleHandlers, AnEntryRequestIsAnsweredEitherWay)
{
    const uint8_t passenger = VEHICLE_ENTRY_KIND_PASSENGER;
    SendSettled(aliceClient, MSG_ENTER_VEHICLE_REQUEST, {0, 1, 1, 255, passenger});
    Wires refused = Only(At(aliceClient, alice), MSG_ENTER_VEHICLE_REFUSED);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].payload.back(), ENTRY_CLASS0_PASSENGER_CODE);

    SendSettled(aliceClient, MSG_ENTER_VEHICLE_REQUEST, {0, 1, 0, 255, VEHICLE_ENTRY_KIND_DRIVER});
    EXPECT_EQ(alice->GetVehicleEntryState(), VEHICLE_ENTRY_ENTERING);
    Wires entered = Only(At(aliceClient, alice), MSG_PLAYER_ENTER_VEHICLE);
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0].payload.size(), 4u + 2 + 3 + 1 + 1) << "with the radio";
    EXPECT_TRUE(alice->IsEntryAckPending());
    SendSettled(aliceClient, MSG_ENTRY_ACK, {});
    EXPECT_FALSE(alice->IsEntryAckPending());
}

// Records count from the source with the current spawn count alone; the
// vehicle pass of the same frame relays them to Bob.
TEST_F(VehicleHandlers, UnoccupiedRecordsReachTheVehicleFromItsSource)
{
    SendSettled(bobClient, MSG_UNOCCUPIED_SYNC, RecordMessage(0, 40));
    SendSettled(aliceClient, MSG_UNOCCUPIED_SYNC, RecordMessage(1, 41));
    EXPECT_EQ(v->GetPosition().x, 30.0f);
    SendSettled(aliceClient, MSG_UNOCCUPIED_SYNC, RecordMessage(0, 42));
    EXPECT_EQ(v->GetPosition().x, 42.0f);
    EXPECT_EQ(v->GetHealth(), 900.0f);
    ASSERT_TRUE(bobClient.WaitFor(MSG_UNOCCUPIED_SYNC));
    // A short record is dropped.
    Bytes cut = RecordMessage(0, 43);
    cut.pop_back();
    SendSettled(aliceClient, MSG_UNOCCUPIED_SYNC, cut);
    EXPECT_EQ(v->GetPosition().x, 42.0f);
}

TEST_F(VehicleHandlers, ReportsOfTheSourceAloneExplodeAndFlagIt)
{
    SendSettled(bobClient, MSG_VEHICLE_EXPLODE_REPORT, {0, 1, 1, 2, 3, 4, 5});
    SendSettled(bobClient, MSG_VEHICLE_FLAG_BIT3, {0, 1, 1});
    EXPECT_FALSE(v->IsWrecked());
    EXPECT_FALSE(v->GetFlagBit3());
    SendSettled(aliceClient, MSG_VEHICLE_FLAG_BIT3, {0, 1, 1});
    SendSettled(aliceClient, MSG_VEHICLE_EXPLODE_REPORT, {0, 1, 0, 0, 0, 0, 0});
    EXPECT_TRUE(v->GetFlagBit3());
    EXPECT_TRUE(v->IsWrecked());
    ASSERT_EQ(EventsOf(kVehicleExplodeEvent).size(), 1u);
    Wires atBob = At(bobClient, bob);
    EXPECT_EQ(Only(atBob, MSG_VEHICLE_FLAGS), (Wires{{MSG_VEHICLE_FLAGS, {0, 1, 0x08, 0}}}));
    EXPECT_EQ(Only(atBob, MSG_VEHICLE_EXPLODE), (Wires{{MSG_VEHICLE_EXPLODE, {0, 1}}}));
    // A vehicle that does not exist: nothing.
    SendSettled(aliceClient, MSG_VEHICLE_EXPLODE_REPORT, {0, 9, 0, 0, 0, 0, 0});
    SendSettled(aliceClient, MSG_VEHICLE_RADIO_CHANGE, {0, 9, 4});
}

// Only the driver who is its source changes the radio from his client,
// and his passenger hears it; a player outside it changes nothing.
TEST_F(VehicleHandlers, TheDriverChangesTheRadioForHisPassengers)
{
    uint8_t station = v->GetRadio() == 12 ? 13 : 12;
    SendSettled(aliceClient, MSG_VEHICLE_RADIO_CHANGE, {0, 1, station});
    EXPECT_NE(v->GetRadio(), station) << "she only simulates it";
    ASSERT_EQ(alice->PutInVehicle(*v, 0, 0, 1), 0);
    ASSERT_TRUE(alice->ValidateDriverSync(v));
    ASSERT_EQ(bob->PutInVehicle(*v, 1, 0, 1), 0);
    ASSERT_TRUE(bob->ValidatePassengerSync(v, 0));
    Settle();
    SendSettled(bobClient, MSG_VEHICLE_RADIO_CHANGE, {0, 1, station});
    EXPECT_NE(v->GetRadio(), station);
    SendSettled(aliceClient, MSG_VEHICLE_RADIO_CHANGE, {0, 1, 200});
    EXPECT_EQ(v->GetRadio(), 30) << "held to 30";
    EXPECT_EQ(Only(At(bobClient, bob), MSG_VEHICLE_RADIO),
              (Wires{{MSG_VEHICLE_RADIO, {0, 1, 30, 0x00}}}));
    EXPECT_EQ(Only(At(aliceClient, alice), MSG_VEHICLE_RADIO), Wires{});
}

}  // namespace
