// A plugin that deletes a vehicle from inside the events about it: the
// deletion waits for the event's locks, the operation that raised the event
// ends there, and nothing touches the destroyed vehicle (the sanitizer
// build checks that).
#include <gtest/gtest.h>

#include "entities/player.h"
#include "entities/vehicle.h"
#include "entities/vehicle_entry.h"
#include "shared/message_ids.h"
#include "support/vehicle_world.h"

namespace {

using Wires = std::vector<Wire>;

class VehicleDeletion : public VehicleWorld {
protected:
    void SetUp() override
    {
        VehicleWorld::SetUp();
        v = Create(130, CVector(30, 0, 10));
        ASSERT_NE(v, nullptr);
        DrainAll();
        plugin.Clear();
    }

    // The plugin deletes the vehicle in the first event of the slot, and
    // notes what DeleteVehicle answered there.
    void DeleteIn(int32_t slot, int32_t vehicleId = 1)
    {
        plugin.SetAction([this, slot, vehicleId](const ProbeEvent& event) {
            if (event.slot != slot || deleted)
                return;
            deleted = true;
            answered = fn.DeleteVehicle(vehicleId);
        });
    }
    // The vehicle is gone, after its deleted event, which followed the
    // event in which it was deleted.
    void ExpectGone(int32_t slot)
    {
        EXPECT_TRUE(deleted);
        EXPECT_EQ(answered, 0u) << "held by the event";
        EXPECT_EQ(Vehicles().Get(1), nullptr);
        v = nullptr;
        int32_t deletedAt = -1, eventAt = -1;
        const std::vector<ProbeEvent>& events = plugin.Events();
        for (size_t i = 0; i < events.size(); ++i) {
            if (events[i].slot == slot && eventAt < 0)
                eventAt = static_cast<int32_t>(i);
            if (events[i].slot == PROBE_POOL_CHANGE && events[i].args[2] == 1)
                deletedAt = static_cast<int32_t>(i);
        }
        EXPECT_GE(eventAt, 0);
        EXPECT_GT(deletedAt, eventAt);
    }
    void Drive(CPlayer* player)
    {
        ASSERT_EQ(player->PutInVehicle(*v, 0, 0, 1), 0);
        ASSERT_TRUE(player->ValidateDriverSync(v));
    }

    CVehicle* v = nullptr;
    bool deleted = false;
    uint32_t answered = 99;
};

TEST_F(VehicleDeletion, InTheUpdateEventOfASetter)
{
    DeleteIn(PROBE_VEHICLE_UPDATE);
    v->SetColours(5, 6);
    ExpectGone(PROBE_VEHICLE_UPDATE);
    DrainAll();
    EXPECT_EQ(atAlice, (Wires{{MSG_VEHICLE_COLOURS, Concat({U16(1), {5, 6}})},
                              {MSG_VEHICLE_STREAM_OUT, U16(1)}}));
}

// Alice sits in it; her exit event during an ejecting move deletes it: the
// move ends before its 240 and its update event.
TEST_F(VehicleDeletion, InAnExitEventOfAnEjectingMove)
{
    Drive(a);
    plugin.Clear();
    DrainAll();
    DeleteIn(PROBE_EXIT_VEHICLE);
    v->SetPosition(60, 0, 10, true, true);
    ExpectGone(PROBE_EXIT_VEHICLE);
    EXPECT_TRUE(Events(PROBE_VEHICLE_UPDATE).empty());
    DrainAll();
    EXPECT_EQ(Only(atBob, MSG_VEHICLE_POSITION), Wires{});
    EXPECT_EQ(a->GetVehicleEntryState(), VEHICLE_ENTRY_NONE);
}

TEST_F(VehicleDeletion, InTheUpdateEventOfAMove)
{
    DeleteIn(PROBE_VEHICLE_UPDATE);
    v->SetPosition(60, 0, 10, false, true);
    ExpectGone(PROBE_VEHICLE_UPDATE);
}

TEST_F(VehicleDeletion, InTheExplodeEvent)
{
    DeleteIn(PROBE_VEHICLE_EXPLODE);
    EXPECT_TRUE(v->Explode(-1, true));
    ExpectGone(PROBE_VEHICLE_EXPLODE);
}

// The exit events of the occupants a respawn releases: the respawn ends
// there, without its 238.
TEST_F(VehicleDeletion, InAnExitEventOfARespawn)
{
    Drive(a);
    DrainAll();
    plugin.Clear();
    DeleteIn(PROBE_EXIT_VEHICLE);
    v->Respawn();
    ExpectGone(PROBE_EXIT_VEHICLE);
    DrainAll();
    EXPECT_EQ(Only(atBob, MSG_VEHICLE_STREAM_IN), Wires{});
    EXPECT_EQ(Only(atBob, MSG_VEHICLE_STREAM_OUT).size(), 1u);
}

// The vehicle pass: the update event of a relayed record, the respawn
// event, and the exit events of a respawn the pass makes.
TEST_F(VehicleDeletion, InTheEventsOfThePass)
{
    for (int32_t slot : {PROBE_VEHICLE_UPDATE, PROBE_VEHICLE_RESPAWN, PROBE_EXIT_VEHICLE}) {
        SCOPED_TRACE(slot);
        if (!v) {
            v = Create(130, CVector(30, 0, 10));
            ASSERT_NE(v, nullptr);
        }
        deleted = false;
        plugin.Clear();
        if (slot == PROBE_VEHICLE_UPDATE) {
            world.Streamer().FindVehicleSyncSource(v);
            VehicleSyncData record{};
            record.m_vecPosition = CVector(31, 0, 10);
            record.m_quatRotation = CQuaternion();
            ASSERT_TRUE(v->ApplySync(a->GetId(), record));
        } else if (slot == PROBE_VEHICLE_RESPAWN) {
            v->Respawn();
        } else {
            Drive(a);
            v->Explode(-1, true);
            At(world.Server().GetTick() + 6000);
        }
        DeleteIn(slot);
        Pass(world.Server().GetTick());
        ExpectGone(slot);
    }
}

// The enter event of a completed entry: the record is not to be applied,
// and the vehicle goes once it has its source.
TEST_F(VehicleDeletion, InTheEnterEvent)
{
    ASSERT_EQ(a->PutInVehicle(*v, 0, 0, 1), 0);
    DeleteIn(PROBE_ENTER_VEHICLE);
    EXPECT_FALSE(a->ValidateDriverSync(v));
    ExpectGone(PROBE_ENTER_VEHICLE);
    EXPECT_EQ(a->GetVehicleEntryState(), VEHICLE_ENTRY_NONE) << "its removal took her out";
    // And a passenger's.
    v = Create(130, CVector(30, 0, 10));
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(b->PutInVehicle(*v, 1, 0, 1), 0);
    deleted = false;
    plugin.Clear();
    DeleteIn(PROBE_ENTER_VEHICLE);
    EXPECT_FALSE(b->ValidatePassengerSync(v, 0));
    ExpectGone(PROBE_ENTER_VEHICLE);
}

// A plugin that allows an entry but deletes the vehicle: the request is
// answered as for a vehicle that is gone, and nothing is claimed.
TEST_F(VehicleDeletion, InTheRequestEvent)
{
    world.Streamer().StreamInPlayer(b, a);
    DrainAll();
    DeleteIn(PROBE_REQUEST_ENTER);
    EXPECT_EQ(a->RequestEnterVehicle(1, 0, 255, VEHICLE_ENTRY_KIND_DRIVER, 0), ENTRY_NO_VEHICLE);
    ExpectGone(PROBE_REQUEST_ENTER);
    EXPECT_EQ(a->GetVehicleEntryState(), VEHICLE_ENTRY_NONE);
    EXPECT_EQ(a->GetEntryVehicleId(), 0);
    DrainAll();
    EXPECT_EQ(Only(atAlice, MSG_ENTER_VEHICLE_REFUSED).size(), 1u);
    EXPECT_EQ(Only(atBob, MSG_PLAYER_ENTER_VEHICLE), Wires{});
}

// The pass goes on when an event of one vehicle deletes the one it visits
// next (the older one).
TEST_F(VehicleDeletion, OfTheNextVehicleOfThePass)
{
    CVehicle* newer = Create(130, CVector(35, 0, 10));
    ASSERT_NE(newer, nullptr);
    newer->Respawn();
    DeleteIn(PROBE_VEHICLE_RESPAWN, 1);
    Pass(2000);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(answered, 0u) << "the pass holds the vehicle it visits next";
    EXPECT_EQ(Vehicles().Get(1), nullptr);
    EXPECT_EQ(Firsts(PROBE_VEHICLE_RESPAWN), std::vector<int32_t>{2});
    v = nullptr;
}

// From its own deleted event, and from the exit event its destruction
// raises, deleting it again changes nothing.
TEST_F(VehicleDeletion, AgainWhileItIsDestroyed)
{
    Drive(a);
    plugin.Clear();
    std::vector<uint32_t> answers;
    plugin.SetAction([&](const ProbeEvent& event) {
        if (event.slot == PROBE_EXIT_VEHICLE || event.slot == PROBE_POOL_CHANGE)
            answers.push_back(fn.DeleteVehicle(1));
    });
    EXPECT_EQ(fn.DeleteVehicle(1), 1u);
    EXPECT_EQ(answers, (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(Firsts(PROBE_EXIT_VEHICLE), std::vector<int32_t>{a->GetId()});
    EXPECT_EQ(a->GetVehicleEntryState(), VEHICLE_ENTRY_NONE);
    v = nullptr;
}

// A plugin that removes the driver in his exit event during the world
// change of his vehicle: the vehicle carries on without him.
TEST_F(VehicleDeletion, TheOccupantInHisExitEvent)
{
    Drive(a);
    const uint8_t aliceId = a->GetId();
    plugin.SetAction([&](const ProbeEvent& event) {
        if (event.slot == PROBE_EXIT_VEHICLE)
            world.Pool().Delete(aliceId, DISCONNECT_KICKED);
    });
    v->SetWorld(3);
    a = nullptr;
    EXPECT_EQ(world.Pool().Get(aliceId), nullptr);
    EXPECT_EQ(v->GetDriverState(), VEHICLE_ENTRY_NONE);
    EXPECT_EQ(v->GetWorld(), 3);
}

}  // namespace
