// Vehicle entry: the door and seat rules by model class as a table, then
// requests, completions and releases end to end with real clients, the
// bookkeeping of both sides checked after each step.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "entities/player.h"
#include "entities/vehicle.h"
#include "entities/vehicle_entry.h"
#include "shared/message_ids.h"
#include "support/vehicle_world.h"

namespace {

using Wires = std::vector<Wire>;

// The driver and passenger kinds are shortened to keep the rows narrow. Both differ from 0, the
// kind that class 2 expects.
constexpr uint8_t P = VEHICLE_ENTRY_KIND_PASSENGER;
constexpr uint8_t D = VEHICLE_ENTRY_KIND_DRIVER;

TEST(VehicleEntryRules, ClaimsAndRefusalsByModelClass)
{
    // Result 0 means accepted. Refused rows leave out door, seat and limit, because the loop does
    // not look at the claim after a refusal.
    const struct {
        int32_t modelClass;
        uint8_t model;
        EntryCodes codes;
        bool placed;
        int32_t result;
        uint8_t door = 0;
        // 255 marks the driver and passengers count from 0. The loop derives the expected driver
        // flag from this value.
        uint8_t seat = 0;
        // Milliseconds added to the current tick to form the entry's deadline. It depends on the
        // codes and on the model: {15, 1, D} gives 4000 for model 130 but 7000 for 167.
        uint32_t limit = 0;
    } cases[] = {
        // Class 0 drivers.
        {0, 130, {0, 255, D}, false, 0, 0, 255, 2000},
        {0, 130, {15, 1, D}, false, 0, 0, 255, 4000},
        {0, 155, {15, 3, D}, false, 0, 0, 255, 4000},
        {0, 171, {15, 3, D}, false, 0, 0, 255, 4000},
        {0, 130, {15, 3, D}, false, ENTRY_CLASS0_NO_PAIR},
        {0, 130, {11, 4, D}, false, 0, 2, 255, 5000},
        {0, 130, {11, 2, D}, false, ENTRY_CLASS0_NO_PAIR},
        {0, 130, {16, 2, D}, false, ENTRY_CLASS0_DRIVER_CODE},
        {0, 167, {15, 1, D}, false, 0, 0, 255, 7000},
        {0, 130, {0, 255, 5}, false, ENTRY_CLASS0_BAD_KIND},
        // Class 0 passengers: the direct forms only when placed.
        {0, 130, {1, 255, P}, false, ENTRY_CLASS0_PASSENGER_CODE},
        {0, 130, {1, 255, P}, true, 0, 2, 0, 2000},
        {0, 130, {2, 255, P}, true, 0, 1, 1, 2000},
        {0, 130, {3, 255, P}, true, 0, 3, 2, 2000},
        {0, 130, {4, 255, P}, true, ENTRY_CLASS0_PASSENGER_CODE},
        {0, 130, {11, 4, P}, false, 0, 2, 0, 4000},
        {0, 130, {16, 2, P}, false, 0, 1, 1, 4000},
        {0, 143, {16, 2, P}, false, 0, 1, 1, 6000},
        {0, 146, {12, 8, P}, false, 0, 3, 2, 6000},
        {0, 146, {11, 4, P}, false, 0, 2, 0, 4000},
        {0, 130, {12, 4, P}, false, ENTRY_CLASS0_NO_PAIR},
        {0, 130, {13, 4, P}, false, ENTRY_CLASS0_PASSENGER_CODE},
        // Class 1.
        {1, 198, {0, 255, D}, false, 0, 100, 255, 2500},
        {1, 198, {1, 255, D}, false, ENTRY_CLASS1_DRIVER_CODE_B},
        {1, 198, {11, 7, D}, false, ENTRY_CLASS1_DRIVER_CODE_B},
        {1, 198, {12, 5, D}, false, ENTRY_CLASS1_DRIVER_CODE_A},
        {1, 198, {19, 5, D}, false, 0, 100, 255, 2500},
        {1, 198, {1, 255, P}, false, ENTRY_CLASS1_PASSENGER_CODE_B},
        {1, 198, {1, 255, P}, true, 0, 100, 0, 2500},
        {1, 198, {12, 10, P}, false, 0, 100, 0, 2500},
        {1, 198, {11, 10, P}, false, ENTRY_CLASS1_PASSENGER_CODE_A},
        {1, 198, {12, 9, P}, false, ENTRY_CLASS1_PASSENGER_CODE_B},
        {1, 198, {0, 255, 0}, false, ENTRY_CLASS1_BAD_KIND},
        // Class 2, and a class no model has.
        {2, 190, {0, 0, 0}, false, 0, 100, 255, 2000},
        {2, 190, {0, 0, D}, false, ENTRY_CLASS2_CODES},
        {2, 190, {0, 1, 0}, false, ENTRY_CLASS2_CODES},
        {3, 130, {0, 0, 0}, false, ENTRY_UNKNOWN_CLASS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.modelClass << " model " << int(c.model)
                                        << " (" << int(c.codes.a) << ", " << int(c.codes.b)
                                        << ", " << int(c.codes.kind) << ") placed " << c.placed);
        EntryClaim claim{};
        // A wrong result ends the whole test here, since the claim compared below means something
        // only after the expected answer.
        ASSERT_EQ(DecideEntryClaim(c.modelClass, c.model, c.codes, c.placed, &claim), c.result);
        if (c.result != 0)
            continue;
        EXPECT_EQ(claim.driver, c.seat == 255);
        EXPECT_EQ(claim.door, c.door);
        EXPECT_EQ(claim.seat, c.seat);
        EXPECT_EQ(claim.timeLimit, c.limit);
    }
}

TEST(VehicleEntryRules, PlacementCodesBySeat)
{
    // Seats count differently here than in a claim: 0 is the driver and passengers start at 1.
    // Seat 1 of class 0 gives {1, 255, P} when direct, which the rules above turn into claim seat
    // 0 through door 2.
    const struct {
        int32_t modelClass;
        int32_t seat;
        // Chooses between two forms for the same seat: for the class 0 driver {0, 255, D} when
        // direct and {15, 1, D} when not.
        bool direct;
        bool offered;
        EntryCodes codes;
    } cases[] = {
        {0, 0, true, true, {0, 255, D}},   {0, 0, false, true, {15, 1, D}},
        {0, 1, true, true, {1, 255, P}},   {0, 1, false, true, {11, 4, P}},
        {0, 2, false, true, {16, 2, P}},   {0, 3, true, true, {3, 255, P}},
        {0, 3, false, true, {12, 8, P}},   {0, 4, true, false, {}},
        {0, -1, true, true, {255, 255, P}}, {0, -1, false, false, {}},
        {1, 0, true, true, {0, 255, D}},   {1, 0, false, true, {11, 5, D}},
        {1, 1, true, true, {1, 255, P}},   {1, 1, false, true, {12, 10, P}},
        {1, 2, true, false, {}},           {2, 0, false, true, {0, 0, 0}},
        {2, 1, true, false, {}},           {2, -1, true, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.modelClass << " seat " << c.seat
                                        << " direct " << c.direct);
        EntryCodes codes{};
        // An offer is not yet an accepted claim: class 0 offers a direct form for seat -1, with
        // 255 as its first code, which the rules then refuse.
        ASSERT_EQ(GetPlacementCodes(c.modelClass, c.seat, c.direct, &codes), c.offered);
        if (!c.offered)
            continue;
        EXPECT_EQ(codes.a, c.codes.a);
        EXPECT_EQ(codes.b, c.codes.b);
        EXPECT_EQ(codes.kind, c.codes.kind);
        // What each placement asks is accepted by its class, but a negative
        // seat.
        EntryClaim claim{};
        // Placed must be true, because the direct passenger forms are refused without it. Model
        // 130 serves all classes here, as the class is passed separately and only the result is
        // compared.
        EXPECT_EQ(DecideEntryClaim(c.modelClass, 130, codes, true, &claim),
                  c.seat < 0 ? ENTRY_CLASS0_PASSENGER_CODE : ENTRY_ACCEPTED);
    }
}

// A class-0 vehicle 30 units from Alice; Bob has Alice streamed in.
class VehicleEntry : public VehicleWorld {
protected:
    // The base class has to build the world and its players first. The clock is set to 1000 before
    // any request, so the deadlines in the tests count from there. What the setup itself sent and
    // raised is dropped, so that a test sees only its own messages and events.
    void SetUp() override
    {
        VehicleWorld::SetUp();
        At(1000);
        v = Create(130, CVector(30, 0, 10));
        ASSERT_NE(v, nullptr);
        world.Streamer().StreamInPlayer(b, a);
        DrainAll();
        plugin.Clear();
    }
    // The message for the entering player herself carries two more bytes, the radio and a zero;
    // the others get it without them. The vehicle id is fixed at 1, so this fits entries into v
    // only.
    Wire Entered(const CPlayer* player, EntryCodes codes, bool withRadio) const
    {
        Bytes payload = Concat({U32(player->GetKey()), U16(1), {codes.a, codes.b, codes.kind}});
        if (withRadio)
            payload.insert(payload.end(), {v->GetRadio(), 0x00});
        return {MSG_PLAYER_ENTER_VEHICLE, payload};
    }
    Wire Refused(const CPlayer* player, uint16_t id, EntryCodes codes, uint8_t result) const
    {
        return {MSG_ENTER_VEHICLE_REFUSED,
                Concat({U32(player->GetKey()), U16(id), {codes.a, codes.b, codes.kind, result}})};
    }
    // Returns the result of the request, which the tests compare with the code in the refusal
    // message. Without an id it asks for v.
    int32_t Request(CPlayer* player, EntryCodes codes, uint16_t id = 1)
    {
        return player->RequestEnterVehicle(id, codes.a, codes.b, codes.kind, 0);
    }

    // The first vehicle created in each test, and so number 1 in the helpers and expectations.
    CVehicle* v = nullptr;
};

TEST_F(VehicleEntry, AnAcceptedRequestClaimsAndIsShown)
{
    // By the rules table these codes claim the driver seat through door 2 with a limit of 5000.
    const EntryCodes codes{11, 4, D};
    ASSERT_EQ(Request(a, codes), ENTRY_ACCEPTED);
    EXPECT_EQ(a->GetVehicleEntryState(), VEHICLE_ENTRY_ENTERING);
    EXPECT_EQ(a->GetEntryVehicleId(), 1);
    EXPECT_EQ(a->GetEntryVehicle(), v);
    EXPECT_EQ(a->GetEntrySeat(), 255);
    EXPECT_EQ(a->GetVehicleId(), 0) << "not in it yet";
    EXPECT_EQ(CPlayerTestAccess::EntryDoor(a), 2);
    // The request was made at tick 1000, so the limit of 5000 ends at 6000.
    EXPECT_EQ(CPlayerTestAccess::EntryDeadline(a), 1000u + 5000u);
    EXPECT_TRUE(a->IsEntryAckPending());
    EXPECT_EQ(v->GetDriver(), a->GetId());
    EXPECT_EQ(v->GetDriverState(), VEHICLE_ENTRY_ENTERING);
    // A claim is kept on both sides: the player knows the vehicle, seat and door, and the vehicle
    // knows who holds the seat and the door. Releasing has to undo both.
    EXPECT_EQ(v->GetDoorState(2), kDoorClaimed);
    EXPECT_EQ(v->GetDoorPlayer(2), a->GetId());
    std::vector<ProbeEvent> asked = Events(PROBE_REQUEST_ENTER);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].args[1], 1);
    // The event counts the driver as 0, while GetEntrySeat above reports 255 for the same seat.
    EXPECT_EQ(asked[0].args[2], 0) << "the driver seat";
    DrainAll();
    // Bob has Alice streamed in and is told. Carol does not, so she receives nothing.
    EXPECT_EQ(atBob, (Wires{Entered(a, codes, false)}));
    EXPECT_EQ(atAlice, (Wires{Entered(a, codes, true)}));
    EXPECT_EQ(atCarol, Wires{});

    // Until the entry completes, her stream-in shows no vehicle and the
    // driver's seat.
    world.Streamer().StreamOutPlayer(b, a);
    // She is streamed out first so that streaming her in again produces a new message to look at.
    world.Streamer().StreamInPlayer(b, a);
    DrainAll();
    Wires shown = Only(atBob, MSG_PLAYER_STREAM_IN);
    ASSERT_EQ(shown.size(), 1u);
    // These three bytes are the vehicle id and the seat. The id stays 0 although the claim exists,
    // because only a completed entry puts her in the vehicle.
    EXPECT_EQ(Bytes(shown[0].payload.begin() + 23, shown[0].payload.begin() + 26),
              (Bytes{0, 0, 0}));
}

// A passenger request for a vehicle the player does not hold streams it
// in for him first; his seat shows in the events as seat + 1.
TEST_F(VehicleEntry, APassengerRequestStreamsTheVehicleInForHim)
{
    // Carol stands 30 units from the vehicle and has not been sent it, which is the case this test
    // needs.
    Place(c, CVector(60, 0, 10));
    const EntryCodes codes{12, 8, P};
    ASSERT_EQ(Request(c, codes), ENTRY_ACCEPTED);
    EXPECT_EQ(c->GetEntrySeat(), 2);
    EXPECT_EQ(Events(PROBE_REQUEST_ENTER)[0].args[2], 3);
    DrainAll();
    // The order of the two messages matters: her client must have the vehicle before it is told
    // that someone enters it.
    EXPECT_EQ(atCarol, (Wires{{MSG_VEHICLE_STREAM_IN, StreamIn(1, 130, CVector(30, 0, 10))},
                              Entered(c, codes, true)}));
    // Her stream-in shows no vehicle yet, and seat 3.
    world.Streamer().StreamInPlayer(a, c);
    DrainAll();
    Wires shown = Only(atAlice, MSG_PLAYER_STREAM_IN);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(Bytes(shown[0].payload.begin() + 23, shown[0].payload.begin() + 26),
              (Bytes{0, 0, 3}));
}

TEST_F(VehicleEntry, RefusalsAnswerWithTheirCode)
{
    // Bob is entering as passenger of seat 0, through door 2.
    ASSERT_EQ(Request(b, {11, 4, P}), ENTRY_ACCEPTED);
    // This one takes id 2, so that the wreck created next is the id 3 the table asks for.
    Create(130, CVector(500, 0, 10));
    CVehicle* wreck = Create(130, CVector(40, 0, 10));
    ASSERT_NE(wreck, nullptr);
    wreck->Explode(-1, true);
    DrainAll();
    plugin.Clear();

    // The last two rows send the same codes as driver and as passenger. Both lead through door 2,
    // which Bob's claim holds, but each kind has its own code for it. The row {1, 255, P} fails
    // because the direct form is accepted only for a placement.
    const struct {
        EntryCodes codes;
        uint16_t id;
        uint8_t result;
    } cases[] = {
        {{0, 255, D}, 99, ENTRY_NO_VEHICLE},
        {{0, 255, D}, 3, ENTRY_NO_VEHICLE},  // wrecked
        {{1, 255, P}, 1, ENTRY_CLASS0_PASSENGER_CODE},
        {{11, 4, D}, 1, ENTRY_CLASS0_DOOR2_SEAT0_TAKEN},
        {{11, 4, P}, 1, ENTRY_CLASS0_PASSENGER_DOOR_TAKEN},
    };
    for (const auto& step : cases) {
        SCOPED_TRACE(static_cast<int>(step.result));
        // A refusal leaves Alice without a claim, so each row starts from the same state and the
        // order of the rows does not matter.
        EXPECT_EQ(Request(a, step.codes, step.id), step.result);
        EXPECT_EQ(a->GetVehicleEntryState(), VEHICLE_ENTRY_NONE);
        DrainAll();
        EXPECT_EQ(atAlice, (Wires{Refused(a, step.id, step.codes, step.result)}));
        // Only the player who asked learns of a refusal.
        EXPECT_EQ(atBob, Wires{});
    }
    // Locked, and not spawned.
    v->SetLocked(1);
    EXPECT_EQ(Request(a, {0, 255, D}), ENTRY_LOCKED);
    // Unlocked again so that the next refusal can come only from her not being spawned.
    v->SetLocked(0);
    a->ClearSpawned();
    EXPECT_EQ(Request(a, {0, 255, D}), ENTRY_NOT_SPAWNED);
    DrainAll();
    EXPECT_EQ(atAlice, (Wires{Refused(a, 1, {0, 255, D}, ENTRY_LOCKED),
                              Refused(a, 1, {0, 255, D}, ENTRY_NOT_SPAWNED)}));
    // All these refusals are decided before the plugins are asked. Bob's own request was cleared
    // from the log above.
    EXPECT_TRUE(Events(PROBE_REQUEST_ENTER).empty());
    EXPECT_EQ(v->GetDriverState(), VEHICLE_ENTRY_NONE);
    EXPECT_EQ(v->GetDoorState(0), kDoorFree);
}

TEST_F(VehicleEntry, APluginRefusalFreesTheClaims)
{
    // The action runs inside RequestEnterVehicle, while the plugins are being asked. By then the
    // seat must be claimed, so a plugin that looks at the vehicle sees who is about to enter.
    plugin.SetAction([&](const ProbeEvent& event) {
        if (event.slot == PROBE_REQUEST_ENTER) {
            EXPECT_EQ(v->GetDriver(), a->GetId()) << "claimed while the plugins are asked";
        }
    });
    // A plugin answers 0 to refuse. The claims made before asking must then be taken back on both
    // sides, seat and door.
    plugin.Probe().results[PROBE_REQUEST_ENTER] = 0;
    EXPECT_EQ(Request(a, {15, 1, D}), ENTRY_REFUSED_BY_PLUGIN);
    EXPECT_EQ(a->GetVehicleEntryState(), VEHICLE_ENTRY_NONE);
    EXPECT_EQ(v->GetDriverState(), VEHICLE_ENTRY_NONE);
    EXPECT_EQ(v->GetDoorState(0), kDoorFree);
    EXPECT_TRUE(Events(PROBE_EXIT_VEHICLE).empty());
    DrainAll();
    EXPECT_EQ(atAlice, (Wires{Refused(a, 1, {15, 1, D}, ENTRY_REFUSED_BY_PLUGIN)}));
    // Others are shown an entry only after the plugins agree, so there is nothing to withdraw from
    // Bob.
    EXPECT_EQ(atBob, Wires{});
}

// An entry that does not complete by its deadline is given up by the
// player pass, without an exit event; the entry window closes after 2000.
TEST_F(VehicleEntry, ThePlayerPassGivesUpALateEntry)
{
    // Made at tick 1000 with a limit of 4000. The window of 2000 is still open at 3000 and closed
    // at 3001; the entry still stands at 5000 and is given up at 5001. Both limits include their
    // last millisecond.
    ASSERT_EQ(Request(a, {15, 1, D}), ENTRY_ACCEPTED);
    At(3000);
    world.Pool().Process();
    EXPECT_TRUE(a->IsEntryAckPending());
    At(3001);
    world.Pool().Process();
    // Closing the window does not end the entry, which goes on until its own deadline.
    EXPECT_FALSE(a->IsEntryAckPending());
    At(5000);
    world.Pool().Process();
    EXPECT_EQ(a->GetVehicleEntryState(), VEHICLE_ENTRY_ENTERING);
    At(5001);
    world.Pool().Process();
    EXPECT_EQ(a->GetVehicleEntryState(), VEHICLE_ENTRY_NONE);
    EXPECT_EQ(v->GetDriverState(), VEHICLE_ENTRY_NONE);
    EXPECT_EQ(v->GetDoorState(0), kDoorFree);
    EXPECT_TRUE(Events(PROBE_EXIT_VEHICLE).empty());
}

// 0 stands for no deadline, so a deadline that falls on the tick's wrap is
// kept a millisecond later rather than never.
TEST_F(VehicleEntry, ALateEntryWhoseDeadlineFallsOnTheWrapIsGivenUp)
{
    // Unsigned arithmetic gives the tick 4000 before the wrap, so adding the limit of 4000 yields
    // exactly 0. The deadline is stored as 1 instead.
    At(0u - 4000u);
    ASSERT_EQ(Request(a, {15, 1, D}), ENTRY_ACCEPTED);
    // The deadline of 1 has been reached but not passed, so the entry still stands; it goes at 2.
    // The comparison must hold across the wrap, as the request was made at a tick near the top of
    // the range.
    At(1);
    world.Pool().Process();
    EXPECT_EQ(a->GetVehicleEntryState(), VEHICLE_ENTRY_ENTERING);
    At(2);
    world.Pool().Process();
    EXPECT_EQ(a->GetVehicleEntryState(), VEHICLE_ENTRY_NONE);
    EXPECT_EQ(v->GetDoorState(0), kDoorFree);
}

// The first matching driver record completes the entry: the door is freed,
// the seat and he are inside, he is the sync source (a nearby one hands it
// over) and the plugins are told.
TEST_F(VehicleEntry, ADriverRecordCompletesTheEntry)
{
    // Bob is put 5 units from the vehicle so that he becomes its sync source and there is someone
    // to take over from.
    Place(b, CVector(35, 0, 10));
    world.Streamer().FindVehicleSyncSource(v);
    ASSERT_EQ(v->GetSyncSource(), b->GetId());
    ASSERT_EQ(Request(a, {15, 1, D}), ENTRY_ACCEPTED);
    DrainAll();
    plugin.Clear();
    // This call both checks the record and, while the player is still entering, completes the
    // entry.
    ASSERT_TRUE(a->ValidateDriverSync(v));
    EXPECT_EQ(a->GetVehicleEntryState(), VEHICLE_ENTRY_INSIDE);
    EXPECT_EQ(a->GetVehicleId(), 1);
    // 255 stands for no door, and the 0 below for no deadline. With the deadline gone the player
    // pass has nothing left to give up.
    EXPECT_EQ(CPlayerTestAccess::EntryDoor(a), 255);
    EXPECT_EQ(CPlayerTestAccess::EntryDeadline(a), 0u);
    EXPECT_EQ(v->GetDriverState(), VEHICLE_ENTRY_INSIDE);
    EXPECT_EQ(v->GetDoorState(0), kDoorFree);
    EXPECT_EQ(v->GetSyncSource(), a->GetId());
    EXPECT_EQ(v->GetSyncType(), VEHICLE_SYNC_DRIVER);
    std::vector<ProbeEvent> entered = Events(PROBE_ENTER_VEHICLE);
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0].args[0], a->GetId());
    EXPECT_EQ(entered[0].args[2], 0);
    DrainAll();
    // The source changes with two messages: the old one is told to stop and the new one to start.
    // Bob's list holds nothing else, so completing an entry is not shown to him separately.
    EXPECT_EQ(atBob, (Wires{{MSG_VEHICLE_SYNC_STOP, U16(1)}}));
    EXPECT_EQ(atAlice, (Wires{{MSG_VEHICLE_SYNC_START, Concat({U16(1), U32(0)})}}));
    // Later records pass without more.
    EXPECT_TRUE(a->ValidateDriverSync(v));
    // She is inside by now, so a second record is only checked and raises no further event.
    EXPECT_EQ(Events(PROBE_ENTER_VEHICLE).size(), 1u);
}

// A passenger who completes while a driver is the source leaves the source
// alone; when the driver gets out, the passenger takes over.
TEST_F(VehicleEntry, APassengerTakesOverWhenTheDriverLeaves)
{
    ASSERT_EQ(Request(a, {15, 1, D}), ENTRY_ACCEPTED);
    ASSERT_TRUE(a->ValidateDriverSync(v));
    ASSERT_EQ(Request(b, {16, 2, P}), ENTRY_ACCEPTED);
    // The codes {16, 2, P} claimed passenger seat 1, counted from 0, and the record must name that
    // same seat. The event below reports it as 2, because it counts the driver as 0.
    ASSERT_TRUE(b->ValidatePassengerSync(v, 1));
    EXPECT_EQ(b->GetPosition()->x, 30.0f) << "moved to the vehicle";
    // A driver ranks above a passenger as source, so Bob's arrival changes nothing until she
    // leaves.
    EXPECT_EQ(v->GetSyncSource(), a->GetId());
    EXPECT_EQ(Events(PROBE_ENTER_VEHICLE).back().args[2], 2);
    DrainAll();
    plugin.Clear();
    EXPECT_TRUE(a->ReleaseVehicle(true));
    // The release chooses the next source at once, without waiting for a pass over the world.
    EXPECT_EQ(v->GetSyncSource(), b->GetId());
    EXPECT_EQ(v->GetSyncType(), VEHICLE_SYNC_PASSENGER);
    EXPECT_EQ(Firsts(PROBE_EXIT_VEHICLE), std::vector<int32_t>{a->GetId()});
    DrainAll();
    EXPECT_EQ(atAlice, (Wires{{MSG_VEHICLE_SYNC_STOP, U16(1)}}));
    EXPECT_EQ(atBob, (Wires{{MSG_VEHICLE_SYNC_START, Concat({U16(1), U32(0)})}}));
}

// A record that does not match his claims puts him on foot, raised by the
// height twice over, with a position message.
TEST_F(VehicleEntry, ARecordWithoutAClaimPutsHimOnFoot)
{
    // Without a vehicle there is no height to add, so those rows expect a raise of 0. For v a
    // driver record raises her by 2 and a passenger record by 4.
    const struct {
        const char* what;
        bool passenger;
        CVehicle* vehicle;
        int32_t seat;
        float raisedBy;
    } cases[] = {
        {"no vehicle", false, nullptr, 0, 0.0f},
        {"not its driver", false, v, 0, 2.0f},
        {"no vehicle, passenger", true, nullptr, 0, 0.0f},
        {"not in that seat", true, v, 3, 4.0f},
        {"no seat", true, v, -1, 4.0f},
    };
    for (const auto& step : cases) {
        SCOPED_TRACE(step.what);
        // Each row moves her up, so she is put back first; otherwise the raises would add up.
        Place(a, kAliceAt);
        DrainAll();
        plugin.Clear();
        bool valid = step.passenger ? a->ValidatePassengerSync(step.vehicle, step.seat)
                                 : a->ValidateDriverSync(step.vehicle);
        EXPECT_FALSE(valid);
        EXPECT_EQ(a->GetPosition()->z, kAliceAt.z + step.raisedBy);
        EXPECT_EQ(a->GetState(), PLAYER_STATE_ON_FOOT);
        EXPECT_EQ(CPlayerTestAccess::PendingSync(a), SYNC_KIND_ON_FOOT);
        DrainAll();
        // Only the position messages are compared, as putting her on foot may send others too.
        EXPECT_EQ(Only(atAlice, MSG_SET_POSITION),
                  (Wires{{MSG_SET_POSITION, Vec(0, 0, kAliceAt.z + step.raisedBy)}}));
        EXPECT_FALSE(Events(PROBE_PLAYER_UPDATE).empty());
    }
}

// Bookkeeping that does not match on release is told to everybody and
// left as it is.
TEST_F(VehicleEntry, BrokenClaimsAreReported)
{
    ASSERT_EQ(Request(a, {15, 1, D}), ENTRY_ACCEPTED);
    // Door and seat are handed to Bob behind her back, so her own record of the claim no longer
    // matches the vehicle's.
    v->SetDoor(0, kDoorClaimed, b->GetId());
    v->SetDriverSeat(b->GetId(), VEHICLE_ENTRY_ENTERING);
    a->ReleaseVehicle(true);
    // Her release must not free what the vehicle records for somebody else. Her own side is
    // cleared all the same, so she is not left stuck in an entry.
    EXPECT_EQ(v->GetDoorPlayer(0), b->GetId());
    EXPECT_EQ(v->GetDriver(), b->GetId());
    EXPECT_EQ(a->GetVehicleEntryState(), VEHICLE_ENTRY_NONE);
    DrainAll();
    auto line = [](const std::string& text) {
        // The text follows its length in the payload, with no terminating zero.
        return Wire{MSG_CLIENT_MESSAGE, Concat({U32(0xFFFFFFFF), U32(uint32_t(text.size())),
                                                Bytes(text.begin(), text.end())})};
    };
    // Two claims are broken, the door and the seat, and two lines are sent. The order is part of
    // the expectation.
    const Wires lines = {line("0 (Alice) 0 Broken A9514D"), line("0 (Alice) 0 Broken Z1502Q")};
    EXPECT_EQ(Only(atBob, MSG_CLIENT_MESSAGE), lines);
    EXPECT_EQ(atCarol, lines);
}

// The plugins' placements: a seat the class does not offer asks nothing;
// the driver seat is freed only when asked to make room.
TEST_F(VehicleEntry, PlacementsByThePlugins)
{
    // A model of class 2, which offers only seat 0, so the request for seat 1 below is dropped
    // before any entry is asked for.
    CVehicle* bike = Create(190, CVector(20, 0, 10));
    ASSERT_NE(bike, nullptr);
    DrainAll();
    EXPECT_EQ(fn.PutPlayerInVehicle(a->GetId(), bike->GetId(), 1, 0, 0), 0);
    // An unknown vehicle or player also returns 0, the same value as a placement that worked.
    EXPECT_EQ(fn.PutPlayerInVehicle(a->GetId(), 77, 0, 0, 0), 0);
    EXPECT_EQ(fn.PutPlayerInVehicle(99, 1, 0, 0, 0), 0);
    DrainAll();
    EXPECT_EQ(atAlice, Wires{});

    EXPECT_EQ(fn.PutPlayerInVehicle(b->GetId(), 1, 0, 0, 0), 0);
    // Bob has to be inside and not just entering, so that making room for Alice takes out a seated
    // driver and raises his exit event.
    ASSERT_TRUE(b->ValidateDriverSync(v));
    plugin.Clear();
    // The result is 0 although nothing happened, so a caller can tell a placement from a taken
    // seat only by looking at the player's entry state.
    EXPECT_EQ(fn.PutPlayerInVehicle(a->GetId(), 1, 0, 0, 1), 0);
    EXPECT_EQ(a->GetVehicleEntryState(), VEHICLE_ENTRY_NONE) << "the seat is taken";
    // The fourth argument asks to make room: Bob is taken out first, and then Alice claims the
    // seat.
    EXPECT_EQ(fn.PutPlayerInVehicle(a->GetId(), 1, 0, 1, 1), 0);
    EXPECT_EQ(a->GetVehicleEntryState(), VEHICLE_ENTRY_ENTERING);
    EXPECT_EQ(v->GetDriver(), a->GetId());
    EXPECT_EQ(Firsts(PROBE_EXIT_VEHICLE), std::vector<int32_t>{b->GetId()});
    // A refusal comes back negated.
    v->SetLocked(1);
    // The negative sign sets a refusal by the entry rules apart from the 0 of the cases above.
    EXPECT_EQ(fn.PutPlayerInVehicle(c->GetId(), 1, 1, 0, 0), -ENTRY_LOCKED);
    // The vehicle is still locked, yet the answer names the codes: they are judged before the
    // lock. Seat -1 gets this far because the last argument asks for the direct form, which class
    // 0 offers for it.
    EXPECT_EQ(fn.PutPlayerInVehicle(c->GetId(), 1, -1, 0, 1), -ENTRY_CLASS0_PASSENGER_CODE);
}

TEST_F(VehicleEntry, TheSlotsThatTakeAPlayerOutAndTellWhatHeStandsOn)
{
    EXPECT_EQ(fn.RemovePlayerFromVehicle(a->GetId()), 0u) << "in no vehicle";
    ASSERT_EQ(fn.PutPlayerInVehicle(a->GetId(), 1, 0, 0, 1), 0);
    ASSERT_TRUE(a->ValidateDriverSync(v));
    DrainAll();
    plugin.Clear();
    // Returns 1 when there was a vehicle to leave and 0 otherwise, as the calls before and after
    // this one show.
    EXPECT_EQ(fn.RemovePlayerFromVehicle(a->GetId()), 1u);
    EXPECT_EQ(a->GetVehicleEntryState(), VEHICLE_ENTRY_NONE);
    EXPECT_EQ(a->GetState(), PLAYER_STATE_ON_FOOT);
    EXPECT_EQ(Firsts(PROBE_EXIT_VEHICLE), std::vector<int32_t>{a->GetId()});
    DrainAll();
    EXPECT_EQ(Only(atAlice, MSG_SET_POSITION), (Wires{{MSG_SET_POSITION, Vec(0, 0, 10)}}));
    EXPECT_EQ(fn.RemovePlayerFromVehicle(a->GetId()), 0u);

    EXPECT_EQ(fn.GetPlayerStandingOnVehicle(a->GetId()), -1);
    // The field is set directly, since here it matters only how the slot reads it. Its value
    // counts only when it names an existing vehicle, and 1 is v.
    CPlayerTestAccess::SetStandingOn(a, 1);
    EXPECT_EQ(fn.GetPlayerStandingOnVehicle(a->GetId()), 1);
    // A number whose vehicle does not exist gives the same -1 as standing on nothing, so a stale
    // id does not reach the plugin.
    CPlayerTestAccess::SetStandingOn(a, 2);
    EXPECT_EQ(fn.GetPlayerStandingOnVehicle(a->GetId()), -1) << "no vehicle 2";
    CPlayerTestAccess::SetStandingOn(a, 1500);
    EXPECT_EQ(fn.GetPlayerStandingOnVehicle(a->GetId()), -1) << "an object";
    EXPECT_EQ(fn.GetPlayerStandingOnVehicle(99), -1);
}

// A leaving player gives up his seat with his exit event, and the vehicle
// chooses again.
TEST_F(VehicleEntry, ALeavingDriverGetsOut)
{
    ASSERT_EQ(Request(a, {15, 1, D}), ENTRY_ACCEPTED);
    ASSERT_TRUE(a->ValidateDriverSync(v));
    plugin.Clear();
    // The id is read before the delete because a is not usable after it, yet the event and the
    // vehicle are still compared with it.
    const uint8_t aliceId = a->GetId();
    ASSERT_TRUE(world.Pool().Delete(aliceId, DISCONNECT_QUIT));
    a = nullptr;
    // The exit event is raised as part of the delete, so plugins see the player get out before he
    // is gone for good.
    EXPECT_EQ(Firsts(PROBE_EXIT_VEHICLE), std::vector<int32_t>{aliceId});
    EXPECT_EQ(v->GetDriverState(), VEHICLE_ENTRY_NONE);
    // The vehicle must not keep the id of a player who left, as nobody would then send its state.
    EXPECT_NE(v->GetSyncSource(), aliceId);
    EXPECT_EQ(v->GetSyncSource(), b->GetId()) << "Bob, 70 units away, holds it";
}

}  // namespace
