/*
 * Turns the codes of a vehicle entry request into a door, a seat and a time limit, then reserves
 * them on the vehicle. DecideEntryClaim picks the rules by model class and fills the claim without
 * touching the vehicle; ClaimEntrySeat then tests that claim against the current doors and seats
 * and writes it in. The claim must have been decided for the class of the same vehicle, because
 * claims of classes 1 and 2 carry no real door. GetPlacementCodes works the other way, from a seat
 * to codes that the decision understands.
 */
#include "entities/vehicle_entry.h"

#include <initializer_list>

#include "entities/player.h"
#include "entities/vehicle.h"

namespace {

// As code b this marks the direct form, in which code a is the seat number itself (0 the driver)
// and not a door code.
constexpr uint8_t kNoCode = 255;
constexpr uint8_t kDriverSeat = 255;

// Class 0: the code pairs of entries through a door other than the
// driver's, each with its passenger seat; code b is 1 shifted left by the
// door. The direct passenger form a = k takes the pair k - 1.
struct DoorPair {
    uint8_t a;
    uint8_t b;
    uint8_t door;
    uint8_t seat;
};
// The entries must stay in the order of their seats, since a direct request indexes the table by
// its seat number less one.
constexpr DoorPair kDoorPairs[] = {{11, 4, 2, 0}, {16, 2, 1, 1}, {12, 8, 3, 2}};

const DoorPair* FindDoorPair(uint8_t a, uint8_t b)
{
    for (const DoorPair& pair : kDoorPairs) {
        if (pair.a == a && pair.b == b)
            return &pair;
    }
    return nullptr;
}

constexpr uint32_t kDirectLimit = 2000;
constexpr uint32_t kClass1Limit = 2500;
constexpr uint32_t kClass2Limit = 2000;
constexpr uint8_t kSlowModel = 167;

bool IsOneOf(uint8_t value, std::initializer_list<uint8_t> values)
{
    for (uint8_t candidate : values) {
        if (candidate == value)
            return true;
    }
    return false;
}

// The claim is written only on acceptance; every refusal leaves it as the caller passed it.
int32_t DecideClass0(uint8_t model, const EntryCodes& c, bool placed, EntryClaim* claim)
{
    bool direct = false;
    uint8_t door = 0;
    uint8_t seat = kDriverSeat;
    if (c.kind == VEHICLE_ENTRY_KIND_DRIVER) {
        if (c.a == 0 && c.b == kNoCode) {
            direct = true;
        } else if (!(c.a == 15 && (c.b == 1 || (c.b == 3 && IsOneOf(model, {155, 171}))))) {
            // A driver code a of 15 with an unlisted b passes this test but is in no pair, so it
            // ends as ENTRY_CLASS0_NO_PAIR. The pair left to a driver is 11 with 4: he goes in
            // through door 2, and only the pair's door is taken, so his seat stays 255.
            if (c.a != 15 && c.a != 11)
                return ENTRY_CLASS0_DRIVER_CODE;
            const DoorPair* pair = FindDoorPair(c.a, c.b);
            if (!pair)
                return ENTRY_CLASS0_NO_PAIR;
            door = pair->door;
        }
    } else if (c.kind == VEHICLE_ENTRY_KIND_PASSENGER) {
        const DoorPair* pair;
        // Without placed, the codes 1 to 3 drop to the other branch and are refused there as
        // passenger codes. With it, a = 2 takes the second pair: door 1 and passenger seat 1.
        if (c.b == kNoCode && c.a >= 1 && c.a <= 3 && placed) {
            direct = true;
            pair = &kDoorPairs[c.a - 1];
        } else {
            if (!IsOneOf(c.a, {11, 12, 16}))
                return ENTRY_CLASS0_PASSENGER_CODE;
            pair = FindDoorPair(c.a, c.b);
            if (!pair)
                return ENTRY_CLASS0_NO_PAIR;
        }
        door = pair->door;
        seat = pair->seat;
    } else {
        return ENTRY_CLASS0_BAD_KIND;
    }
    bool driver = c.kind == VEHICLE_ENTRY_KIND_DRIVER;
    *claim = {driver, door, seat, GetVehicleEntryTimeLimit(model, door, driver, direct)};
    return ENTRY_ACCEPTED;
}

int32_t DecideClass1(const EntryCodes& c, bool placed, EntryClaim* claim)
{
    if (c.kind == VEHICLE_ENTRY_KIND_DRIVER) {
        // Two forms get past this: b of 255 with a of 0, and b of 5, whose a is tested next. So
        // {0, 255} is accepted, while {11, 255} is refused here although 11 is a valid a beside 5.
        if (c.b == kNoCode ? c.a != 0 : c.b != 5)
            return ENTRY_CLASS1_DRIVER_CODE_B;
        if (c.b == 5 && !IsOneOf(c.a, {11, 15, 19}))
            return ENTRY_CLASS1_DRIVER_CODE_A;
        *claim = {true, kEntryWithoutDoor, kDriverSeat, kClass1Limit};
        return ENTRY_ACCEPTED;
    }
    if (c.kind == VEHICLE_ENTRY_KIND_PASSENGER) {
        if (c.b == kNoCode ? !(c.a == 1 && placed) : c.b != 10)
            return ENTRY_CLASS1_PASSENGER_CODE_B;
        if (c.b == 10 && !IsOneOf(c.a, {12, 16}))
            return ENTRY_CLASS1_PASSENGER_CODE_A;
        *claim = {false, kEntryWithoutDoor, 0, kClass1Limit};
        return ENTRY_ACCEPTED;
    }
    return ENTRY_CLASS1_BAD_KIND;
}

int32_t DecideClass2(const EntryCodes& c, EntryClaim* claim)
{
    if (c.kind != VEHICLE_ENTRY_KIND_NONE || c.a != 0 || c.b != 0)
        return ENTRY_CLASS2_CODES;
    *claim = {true, kEntryWithoutDoor, kDriverSeat, kClass2Limit};
    return ENTRY_ACCEPTED;
}

int32_t ClaimDriverSeat(CVehicle& vehicle, const EntryClaim& claim, uint8_t playerId)
{
    int32_t modelClass = vehicle.GetModelClass();
    if (modelClass == 0) {
        // Door 2 also leads to passenger seat 0, so a driver coming that way needs that seat free
        // as well as his own.
        if (claim.door == 2 && vehicle.GetPassengerState(0) != VEHICLE_ENTRY_NONE)
            return ENTRY_CLASS0_DOOR2_SEAT0_TAKEN;
        if (vehicle.GetDoorState(claim.door) != kDoorFree)
            return ENTRY_CLASS0_DRIVER_DOOR_TAKEN;
        if (vehicle.GetDriverState() != VEHICLE_ENTRY_NONE)
            return ENTRY_CLASS0_DRIVER_SEAT_TAKEN;
        // The lock is tested last, so a taken door or seat of a locked vehicle still answers with
        // its own code. All tests precede the first write, so a refusal leaves no half-made claim.
        if (vehicle.IsLocked())
            return ENTRY_LOCKED;
        vehicle.SetDoor(claim.door, kDoorClaimed, playerId);
    } else if (vehicle.GetDriverState() != VEHICLE_ENTRY_NONE) {
        return modelClass == 1 ? ENTRY_CLASS1_DRIVER_SEAT_TAKEN : ENTRY_CLASS2_SEAT_TAKEN;
    }
    vehicle.SetDriverSeat(playerId, VEHICLE_ENTRY_ENTERING);
    return ENTRY_ACCEPTED;
}

int32_t ClaimPassengerSeat(CVehicle& vehicle, const EntryClaim& claim, uint8_t playerId)
{
    // Only class 0 has doors to claim and a lock to respect; elsewhere claim.door is 100 and must
    // not be used as an index. Class 2 makes no passenger claims, so the other branch can answer
    // with the class 1 code.
    if (vehicle.GetModelClass() == 0) {
        if (vehicle.GetDoorState(claim.door) != kDoorFree)
            return ENTRY_CLASS0_PASSENGER_DOOR_TAKEN;
        if (vehicle.GetPassengerState(claim.seat) != VEHICLE_ENTRY_NONE)
            return ENTRY_CLASS0_PASSENGER_SEAT_TAKEN;
        if (vehicle.IsLocked())
            return ENTRY_LOCKED;
        vehicle.SetDoor(claim.door, kDoorClaimed, playerId);
    } else if (vehicle.GetPassengerState(claim.seat) != VEHICLE_ENTRY_NONE) {
        return ENTRY_CLASS1_SEAT_TAKEN;
    }
    vehicle.SetPassengerSeat(claim.seat, playerId, VEHICLE_ENTRY_ENTERING);
    return ENTRY_ACCEPTED;
}

}  // namespace

int32_t DecideEntryClaim(int32_t modelClass, uint8_t model, const EntryCodes& codes, bool placed,
                         EntryClaim* claim)
{
    switch (modelClass) {
    case 0:
        return DecideClass0(model, codes, placed, claim);
    case 1:
        return DecideClass1(codes, placed, claim);
    case 2:
        return DecideClass2(codes, claim);
    default:
        return ENTRY_UNKNOWN_CLASS;
    }
}

int32_t ClaimEntrySeat(CVehicle& vehicle, const EntryClaim& claim, uint8_t playerId)
{
    return claim.driver ? ClaimDriverSeat(vehicle, claim, playerId)
                        : ClaimPassengerSeat(vehicle, claim, playerId);
}

// Seats count the driver as 0 here, so seat n is passenger seat n - 1 in a claim. Class 0 seat 2,
// not direct, gives {16, 2}, which the decision turns into door 1 and passenger seat 1.
bool GetPlacementCodes(int32_t modelClass, int32_t seat, bool direct, EntryCodes* codes)
{
    // Class 0 seats 0 to 3 through their doors; seat 0 is the driver's.
    static constexpr EntryCodes kClass0[] = {{15, 1, VEHICLE_ENTRY_KIND_DRIVER},
                                             {11, 4, VEHICLE_ENTRY_KIND_PASSENGER},
                                             {16, 2, VEHICLE_ENTRY_KIND_PASSENGER},
                                             {12, 8, VEHICLE_ENTRY_KIND_PASSENGER}};
    static constexpr EntryCodes kClass1[] = {{11, 5, VEHICLE_ENTRY_KIND_DRIVER},
                                             {12, 10, VEHICLE_ENTRY_KIND_PASSENGER}};
    if (modelClass == 0 && direct && seat <= 3) {
        // A negative seat goes as its low byte, which no rule accepts.
        uint8_t kind = seat == 0 ? VEHICLE_ENTRY_KIND_DRIVER : VEHICLE_ENTRY_KIND_PASSENGER;
        *codes = {static_cast<uint8_t>(seat), kNoCode, kind};
        return true;
    }
    if (modelClass == 0 && seat >= 0 && seat <= 3) {
        *codes = kClass0[seat];
        return true;
    }
    if (modelClass == 1 && seat >= 0 && seat <= 1) {
        *codes = direct ? EntryCodes{static_cast<uint8_t>(seat), kNoCode, kClass1[seat].kind}
                        : kClass1[seat];
        return true;
    }
    if (modelClass == 2 && seat == 0) {
        *codes = {0, 0, VEHICLE_ENTRY_KIND_NONE};
        return true;
    }
    return false;
}

uint32_t GetVehicleEntryTimeLimit(uint8_t model, uint8_t door, bool driver, bool direct)
{
    // The order sets the precedence: a direct entry into model 167 gets 2000, and any other entry
    // into it 7000, whatever the door.
    if (direct)
        return kDirectLimit;
    if (model == kSlowModel)
        return 7000;
    if (driver)
        return door == 2 ? 5000 : 4000;
    // Door 2 is left out, so a passenger using it keeps 4000 even in these models.
    if ((door == 1 || door == 3) && IsOneOf(model, {143, 146, 157, 158, 170, 179, 189, 212}))
        return 6000;
    return 4000;
}
