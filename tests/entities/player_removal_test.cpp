// A plugin may kick a player from inside any event of his life. Alice's
// client plays a whole life end to end (class, spawn, records on foot and
// aiming, the client flag, a vehicle entered, driven and left, death) while
// a plugin kicks her in the first event of one kind; whatever that event,
// she leaves once, her claims on the vehicle go with her, and the server
// goes on serving the others (the sanitiser build checks that nothing she
// left behind is touched). The same for her vehicle, and for the player
// who watches her.
#include <gtest/gtest.h>

#include <BitStream.h>

#include <functional>

#include "core/spawn_class.h"
#include "entities/vehicle.h"
#include "entities/vehicle_entry.h"
#include "entities/vehicle_pool.h"
#include "shared/msg_player_sync.h"
#include "support/joining_world.h"

namespace {

using testclient::CTestClient;

const CVector kSpawnAt(10, 20, 30);
const SpawnClass kClass = {3, 40, 0x11223344, kSpawnAt, 90.0f, {22, 0, 0}, {70, 0, 0}};

// The events of her life, by the probe's slot.
struct LifeEvent {
    const char* name;
    int32_t slot;
};
void PrintTo(const LifeEvent& e, std::ostream* os) { *os << e.name; }

const LifeEvent kLifeEvents[] = {
    {"ClientFlagSet", 5},   {"ClientFlagCleared", 6}, {"RequestClass", 7},
    {"RequestSpawn", 8},    {"Spawn", 9},             {"Death", 10},
    {"Update", 11},         {"RequestEnter", 12},     {"EnterVehicle", 13},
    {"ExitVehicle", 14},    {"StateChange", 16},      {"ActionChange", 17},
    {"SyncFlag0", 18},      {"SyncFlag1", 19},        {"KeysChange", 20},
};

class PlayerRemoval : public JoiningWorld, public testing::WithParamInterface<LifeEvent> {
protected:
    void SetUp() override
    {
        JoiningWorld::SetUp();
        alice = JoinAs(aliceClient, "Alice");
        bob = JoinAs(bobClient, "Bob");
        ASSERT_TRUE(alice && bob);
        aliceId = alice->GetId();
        aliceKey = alice->GetKey();
        Server().SetRunning(true);
        ASSERT_EQ(Server().AddSpawnClass(&kClass), 0);
        bob->SetSpawned();
        bob->MovePosition(kSpawnAt.x + 20, kSpawnAt.y, kSpawnAt.z);
        world->Streamer().StreamPlayerNow(bob);
        CVehiclePool& pool = *Server().GetVehiclePool();
        ASSERT_EQ(pool.Create(130, 1, kSpawnAt.x + 3, kSpawnAt.y, kSpawnAt.z, 0, 1, 2), 1);
        events.clear();
    }

    bool AliceHere() { return Pool().Get(aliceId) != nullptr; }

    // Sends the message and waits for the answer to a player-list request
    // behind it, unless she is gone by then (or was before).
    void Step(int32_t id, const Bytes& payload)
    {
        if (!AliceHere())
            return;
        aliceClient.Send(id, payload);
        aliceClient.Send(MSG_PLAYER_LIST_REQUEST, Bytes{});
        for (int turn = 0; turn < 300; ++turn) {
            if (aliceClient.Received(MSG_PLAYER_LIST, 10)) {
                aliceClient.WaitFor(MSG_PLAYER_LIST, 0);
                return;
            }
            if (!AliceHere())
                return;
        }
        ADD_FAILURE() << "message " << id << " was not handled";
    }

    static OnFootSyncData OnFoot(uint16_t keys, uint8_t action, uint8_t flags)
    {
        OnFootSyncData record{};
        record.m_vecPosition = kSpawnAt + CVector(1, 0, 0);
        record.m_nKeys = keys;
        record.m_nHealth = 100;
        record.m_nAction = action;
        record.m_nFlags = flags;
        return record;
    }

    void PlayHerLife()
    {
        Step(MSG_CLASS_SELECT, {1});
        Step(MSG_SPAWN_REQUEST, {});
        Step(MSG_SPAWN, {});
        Step(MSG_ONFOOT_SYNC, Payload(MsgOnFootSync{0, OnFoot(0x11, 3, 0x03)}));
        Step(MSG_AIM_SYNC, Payload(MsgAimSync{0, OnFoot(0x12, 4, 0x00), {}}));
        Step(MSG_CLIENT_FLAG_ON, {});
        Step(MSG_CLIENT_FLAG_OFF, {});
        Step(MSG_ENTER_VEHICLE_REQUEST, {0, 1, 0, 255, VEHICLE_ENTRY_KIND_DRIVER});
        Step(MSG_ENTRY_ACK, {});
        MsgDriverSync driver{};
        driver.m_InCar = {0x0004, 1, 0, 100, 0, 0};
        driver.m_Vehicle.m_vecPosition = kSpawnAt + CVector(4, 0, 0);
        driver.m_Vehicle.m_quatRotation = CQuaternion();
        driver.m_Vehicle.m_fHealth = 900.0f;
        Step(MSG_DRIVER_SYNC, Payload(driver));
        Step(MSG_ONFOOT_SYNC, Payload(MsgOnFootSync{0, OnFoot(0x21, 5, 0x01)}));
        Step(MSG_DEATH_REPORT, {0, 255, 3});
    }

    int32_t Count(int32_t slot) const { return static_cast<int32_t>(EventsOf(slot).size()); }

    CTestClient aliceClient, bobClient;
    CPlayer* alice = nullptr;
    CPlayer* bob = nullptr;
    uint32_t aliceId = 0;
    uint32_t aliceKey = 0;
};

// Without a kick her life raises every one of these events, so each case
// below kicks her in an event that does come.
TEST_F(PlayerRemoval, HerLifeRaisesEveryEventOfTheSweep)
{
    PlayHerLife();
    ASSERT_TRUE(AliceHere());
    for (const LifeEvent& e : kLifeEvents)
        EXPECT_GE(Count(e.slot), 1) << e.name;
    EXPECT_EQ(alice->GetState(), PLAYER_STATE_NONE) << "dead at the end";
}

// The first event of the sweep's kind that names her, with a plugin's act.
void ActInFirst(std::function<void(ProbeControl&)>* action, int32_t slot, uint32_t playerId,
                bool* done, std::function<void(PluginFunctionTable*)> act)
{
    *action = [=](ProbeControl& probe) {
        if (!*done && probe.last.slot == slot && probe.last.args[0] == static_cast<int32_t>(playerId)) {
            *done = true;
            act(probe.functions);
        }
    };
}

TEST_P(PlayerRemoval, AKickInsideTheEventEndsHerLifeCleanly)
{
    bool kicked = false;
    ActInFirst(&action, GetParam().slot, aliceId, &kicked,
               [&](PluginFunctionTable* f) { f->KickPlayer(static_cast<int32_t>(aliceId)); });
    {
        OutputCapture quiet;
        PlayHerLife();
        RunUntil([&] { return !AliceHere(); });
    }
    action = nullptr;
    ASSERT_TRUE(kicked);
    EXPECT_FALSE(AliceHere());
    std::vector<ProbeEvent> left = EventsOf(kDisconnectEvent);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].args[0], static_cast<int32_t>(aliceId));
    EXPECT_EQ(left[0].args[1], DISCONNECT_KICKED);

    // Nothing of hers stays in the vehicle.
    CVehicle* v = Server().GetVehiclePool()->Get(1);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetDriver(), kNoVehiclePlayer);
    EXPECT_EQ(v->GetDriverState(), VEHICLE_ENTRY_NONE);
    EXPECT_NE(v->GetSyncSource(), aliceId);
    for (uint32_t door = 0; door < kVehicleDoors; ++door)
        EXPECT_NE(v->GetDoorPlayer(door), aliceId) << "door " << door;

    // Bob heard of her leaving once and is still served.
    std::vector<Wire> atBob = DrainWires(bobClient, bob->GetId());
    EXPECT_EQ(Only(atBob, MSG_PLAYER_LEFT),
              (std::vector<Wire>{{MSG_PLAYER_LEFT, Concat({U32(aliceKey), {DISCONNECT_KICKED}})}}));
    SendSettled(bobClient, MSG_CLIENT_FLAG_ON, {});
}

// The vehicle deleted or respawned from inside the event: she lives on,
// out of it, and the rest of her life runs.
TEST_P(PlayerRemoval, TheVehicleGoingInsideTheEventLeavesHerOutOfIt)
{
    for (bool respawn : {false, true}) {
        SCOPED_TRACE(respawn ? "respawned" : "deleted");
        bool acted = false;
        ActInFirst(&action, GetParam().slot, aliceId, &acted, [&](PluginFunctionTable* f) {
            if (respawn)
                f->RespawnVehicle(1);
            else
                f->DeleteVehicle(1);
        });
        {
            OutputCapture quiet;
            PlayHerLife();
        }
        action = nullptr;
        ASSERT_TRUE(acted);
        ASSERT_TRUE(AliceHere());
        EXPECT_EQ(alice->GetState(), PLAYER_STATE_NONE) << "her death came";
        EXPECT_EQ(alice->GetVehicleId(), 0);
        EXPECT_EQ(alice->GetVehicleEntryState(), VEHICLE_ENTRY_NONE);
        CVehicle* v = Server().GetVehiclePool()->Get(1);
        EXPECT_EQ(v != nullptr, respawn);
        if (v) {
            EXPECT_NE(v->GetDriver(), aliceId);
            EXPECT_NE(v->GetSyncSource(), aliceId);
        } else {
            CVehiclePool& pool = *Server().GetVehiclePool();
            ASSERT_EQ(pool.Create(130, 1, kSpawnAt.x + 3, kSpawnAt.y, kSpawnAt.z, 0, 1, 2), 1);
        }
        events.clear();
    }
}

// Bob, who watches her, kicked from inside her event: her life goes on
// without him.
TEST_P(PlayerRemoval, AWatcherKickedInsideTheEventLeavesHerLifeRunning)
{
    const uint32_t bobId = bob->GetId();
    bool kicked = false;
    ActInFirst(&action, GetParam().slot, aliceId, &kicked,
               [&](PluginFunctionTable* f) { f->KickPlayer(static_cast<int32_t>(bobId)); });
    {
        OutputCapture quiet;
        PlayHerLife();
    }
    action = nullptr;
    ASSERT_TRUE(kicked);
    EXPECT_EQ(Pool().Get(bobId), nullptr);
    ASSERT_TRUE(AliceHere());
    EXPECT_EQ(alice->GetState(), PLAYER_STATE_NONE) << "her death came";
    SendSettled(aliceClient, MSG_CLIENT_FLAG_ON, {});
}

INSTANTIATE_TEST_SUITE_P(EveryEventOfHerLife, PlayerRemoval, testing::ValuesIn(kLifeEvents),
                         [](const testing::TestParamInfo<LifeEvent>& event) {
                             return std::string(event.param.name);
                         });

}  // namespace
