// The rules of a vehicle entry request: which door and seat the request's
// codes ask for by the vehicle's model class, whether they are free, and
// how long the entry may take. CPlayer::RequestEnterVehicle applies them.
#pragma once

#include <cstdint>

class CVehicle;

// The kind byte of a request; vehicles of model class 2 take kind 0.
enum VehicleEntryKind : uint8_t {
    VEHICLE_ENTRY_KIND_NONE = 0,
    VEHICLE_ENTRY_KIND_PASSENGER = 17,
    VEHICLE_ENTRY_KIND_DRIVER = 18,
};

// The result of a request and the code byte of message 163.
enum VehicleEntryResult : int32_t {
    ENTRY_ACCEPTED = 0,
    ENTRY_NOT_SPAWNED = 1,
    ENTRY_NO_VEHICLE = 2,  // or wrecked
    ENTRY_CLASS0_BAD_KIND = 3,
    ENTRY_CLASS0_DRIVER_CODE = 4,
    ENTRY_CLASS0_PASSENGER_CODE = 5,
    ENTRY_CLASS0_NO_PAIR = 6,
    ENTRY_CLASS0_DOOR2_SEAT0_TAKEN = 7,
    ENTRY_CLASS0_DRIVER_DOOR_TAKEN = 8,
    ENTRY_CLASS0_DRIVER_SEAT_TAKEN = 9,
    ENTRY_CLASS0_PASSENGER_DOOR_TAKEN = 10,
    ENTRY_CLASS0_PASSENGER_SEAT_TAKEN = 11,
    ENTRY_CLASS1_BAD_KIND = 12,
    ENTRY_CLASS1_DRIVER_CODE_B = 13,
    ENTRY_CLASS1_DRIVER_CODE_A = 14,
    ENTRY_CLASS1_DRIVER_SEAT_TAKEN = 15,
    ENTRY_CLASS1_PASSENGER_CODE_B = 16,
    ENTRY_CLASS1_PASSENGER_CODE_A = 17,
    ENTRY_CLASS1_SEAT_TAKEN = 18,
    ENTRY_CLASS2_CODES = 19,
    ENTRY_CLASS2_SEAT_TAKEN = 20,
    ENTRY_UNKNOWN_CLASS = 21,
    ENTRY_LOCKED = 50,
    ENTRY_REFUSED_BY_PLUGIN = 70,
    ENTRY_PLAYER_LEAVING = 80,  // answered without message 163
};

// The entry door of a request without door bookkeeping (classes 1 and 2).
constexpr uint8_t kEntryWithoutDoor = 100;
// The entry door of nobody.
constexpr uint8_t kNoEntryDoor = 255;

// What a request asks for.
struct EntryClaim {
    bool driver;
    uint8_t door;  // 0..3, or kEntryWithoutDoor
    uint8_t seat;  // passenger seat 0..7; 255 for the driver
    uint32_t timeLimit;
};

// The codes and kind of a request, as message 170 carries them.
struct EntryCodes {
    uint8_t a;
    uint8_t b;
    uint8_t kind;
};

// The claim the codes make on a vehicle of that class and model, or the
// refusal code; placed is the flag of requests made by the server itself
// (a plugin putting a player in), which allows the direct passenger forms.
int32_t DecideEntryClaim(int32_t modelClass, uint8_t model, const EntryCodes& codes, bool placed,
                         EntryClaim* claim);
// Refuses with a code when the door or seat is taken (or, for class 0, the
// vehicle is locked); otherwise writes the claim into the vehicle's doors
// and seats for the player and answers ENTRY_ACCEPTED.
int32_t ClaimEntrySeat(CVehicle& vehicle, const EntryClaim& claim, uint8_t playerId);
// The codes with which a plugin's placement in a seat (0 the driver) asks;
// false when the class does not offer the seat, with no request to make.
bool GetPlacementCodes(int32_t modelClass, int32_t seat, bool direct, EntryCodes* codes);
// Milliseconds an entry of class 0 may take.
uint32_t GetVehicleEntryTimeLimit(uint8_t model, uint8_t door, bool driver, bool direct);
