// Table slots 233-306, 347 and 348: vehicles and handling rules.
//
// Each slot looks the vehicle up by id and calls one vehicle or pool
// operation. Id 0, an id above 1000, a free slot, or a call before the core
// exists (inside an entry point) names no vehicle: the slot changes nothing
// and answers its failure value. A vehicle pending delete is still found;
// its setters then do nothing, and the slot still answers 1.
//
// A rotation, speed or health that is not finite would reach every client
// and every later relative operation, so it is refused with 0 and nothing
// changes, as is an added speed whose sum would overflow; positions are
// held to the world limits, which turn such values into 0.
#include <cmath>
#include <type_traits>

#include "core/globals.h"
#include "core/server.h"
#include "entities/player_pool.h"
#include "entities/vehicle_pool.h"
#include "plugins/entity_slots.h"
#include "plugins/find_player.h"
#include "plugins/function_table.h"
#include "plugins/out_params.h"
#include "streaming/streamer.h"

namespace {

// Null before the core exists.
CVehiclePool* Vehicles() { return g_pServer ? g_pServer->GetVehiclePool() : nullptr; }

// Null for every id that names no vehicle.
CVehicle* FindVehicle(int32_t vehicleId)
{
    // The pool judges the id; nothing is checked here. The pointer belongs to the pool, so the
    // slots look it up afresh on each call and keep none.
    CVehiclePool* pool = Vehicles();
    return pool ? pool->Get(vehicleId) : nullptr;
}

// Ties the shared entity helper to FindVehicle, so that a slot only has to supply the action to
// run on the vehicle it found.
template <typename Act>
uint32_t WithVehicle(int32_t vehicleId, Act act)
{
    return WithEntity<FindVehicle>(vehicleId, act);
}

// Result is not named where the table is filled: the compiler takes it from the type of the slot
// the instance is assigned to. kNone is the answer for an id that names no vehicle.
template <auto kRead, auto kNone = 0, typename Result>
Result VehicleValue(int32_t vehicleId)
{
    return EntityValue<FindVehicle, kRead, kNone, Result>(vehicleId);
}

// One NaN or infinite component is enough to fail the whole vector.
bool IsFinite(const CVector& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool IsFinite(const CQuaternion& q)
{
    // Wrapping x, y and z in a CVector selects the overload above; only w is left to test by
    // itself.
    return IsFinite(CVector(q.x, q.y, q.z)) && std::isfinite(q.w);
}

// An action that takes a value the vehicle must not hold unless finite: 0
// for no vehicle and for a refused value. An action that answers a bool may
// refuse the value itself.
template <typename Value, typename Act>
uint32_t WithFinite(int32_t vehicleId, const Value& value, Act act)
{
    CVehicle* vehicle = FindVehicle(vehicleId);
    // The value is tested before the action runs, so a refused call has no partial effect.
    if (!vehicle || !IsFinite(value))
        return 0;
    // decltype only inspects the type and does not run the action, so it happens once, in the
    // chosen branch. An action that returns nothing counts as done and gives 1; one that returns a
    // bool decides the answer.
    if constexpr (std::is_same_v<decltype(act(*vehicle, value)), bool>) {
        return act(*vehicle, value) ? 1 : 0;
    } else {
        act(*vehicle, value);
        return 1;
    }
}

// Slots 233-246: creation, identity, seats and state.

int32_t CreateVehicle(int32_t model, int32_t world, float x, float y, float z, float angle,
                      int32_t colour1, int32_t colour2)
{
    // A bad angle does not fail the call, unlike a bad value in the setters: the vehicle is still
    // created, with heading 0. The coordinates go to the pool as given.
    CVehiclePool* pool = Vehicles();
    // The heading becomes the spawn rotation every respawn returns to.
    if (!std::isfinite(angle))
        angle = 0.0f;
    // 0 is never a vehicle's id, so it can stand for failure.
    return pool ? pool->Create(model, world, x, y, z, angle, colour1, colour2) : 0;
}

uint32_t DeleteVehicle(int32_t vehicleId)
{
    CVehiclePool* pool = Vehicles();
    // The pool does the deletion by id and its result is the answer, so no separate lookup is
    // needed first.
    return pool && pool->Delete(vehicleId) ? 1 : 0;
}

int32_t GetVehicleSyncSource(int32_t vehicleId)
{
    const CVehicle* vehicle = FindVehicle(vehicleId);
    // The internal marker for no player is translated to -1, so a plugin sees the same answer for
    // a vehicle without a sync source and for an id that names no vehicle.
    if (!vehicle || vehicle->GetSyncSource() == kNoVehiclePlayer)
        return -1;
    return vehicle->GetSyncSource();
}

uint32_t IsVehicleStreamedForPlayer(int32_t vehicleId, int32_t playerId)
{
    const CVehicle* vehicle = FindVehicle(vehicleId);
    const CPlayer* player = FindPlayer(playerId);
    const CStreamer* streamer = g_pServer ? g_pServer->GetStreamer() : nullptr;
    // Each pointer is tested before the streamer is asked, and one null is enough for 0. The
    // streamer takes the player first, the reverse of the slot's own parameter order.
    return vehicle && player && streamer && streamer->IsVehicleStreamed(player, vehicle) ? 1 : 0;
}

// The world is cut to 16 bits: 65536 arrives as 0 and -1 as 65535.
uint32_t SetVehicleWorld(int32_t vehicleId, int32_t world)
{
    return WithVehicle(vehicleId,
                       [world](CVehicle& v) { v.SetWorld(static_cast<uint16_t>(world)); });
}

int32_t GetVehicleOccupant(int32_t vehicleId, int32_t seat)
{
    const CVehicle* vehicle = FindVehicle(vehicleId);
    // The seat is compared as a signed number before the cast below, which would turn -1 into
    // 4294967295. Valid seats run from 0 to kVehicleSeats - 1.
    if (!vehicle || seat < 0 || seat >= static_cast<int32_t>(kVehicleSeats))
        return -1;
    return vehicle->GetOccupant(static_cast<uint32_t>(seat));
}

uint32_t RespawnVehicle(int32_t vehicleId)
{
    return WithVehicle(vehicleId, [](CVehicle& v) { v.Respawn(); });
}

uint32_t SetVehicleStatusByte(int32_t vehicleId, uint8_t value)
{
    return WithVehicle(vehicleId, [value](CVehicle& v) { v.SetStatusByte(value); });
}

// A wrecked vehicle stays as it is; the slot answers 1 all the same.
uint32_t ExplodeVehicle(int32_t vehicleId)
{
    return WithVehicle(vehicleId, [](CVehicle& v) { v.Explode(-1, true); });
}

// Slots 247-252: position and rotation.

uint32_t SetVehiclePosition(int32_t vehicleId, float x, float y, float z, int32_t removeOccupants)
{
    // Goes through WithVehicle and not WithFinite, because a position is limited rather than
    // refused.
    return WithVehicle(vehicleId, [=](CVehicle& v) {
        v.SetPosition(x, y, z, removeOccupants != 0, true);
    });
}

// The getters of vectors write nothing for an id that names no vehicle.
template <auto kVector>
uint32_t VehicleVector(int32_t vehicleId, float* x, float* y, float* z)
{
    // The getter is a template argument, so one body serves position, speed and turn speed. The
    // lambda copies the three output pointers, not the values behind them.
    return WithVehicle(vehicleId,
                       [=](const CVehicle& v) { WriteVector((v.*kVector)(), x, y, z); });
}

template <auto kRotation>
uint32_t VehicleRotation(int32_t vehicleId, float* x, float* y, float* z, float* w)
{
    return WithVehicle(vehicleId,
                       [=](const CVehicle& v) { WriteQuaternion((v.*kRotation)(), x, y, z, w); });
}

template <auto kRotation>
uint32_t VehicleRotationEuler(int32_t vehicleId, float* x, float* y, float* z)
{
    // The angles are worked out from the stored quaternion on each call. One rotation can be
    // written as several sets of Euler angles, so the numbers read need not be the ones given to
    // the Euler setter, although they describe the same rotation.
    return WithVehicle(vehicleId, [=](const CVehicle& v) {
        WriteVector((v.*kRotation)().GetEuler(), x, y, z);
    });
}

// Gives SetRotationQuat, which takes an extra flag, the same two-parameter form as
// ApplySpawnRotation, so that either can be the kApply of the rotation slots below.
void ApplyRotation(CVehicle& vehicle, const CQuaternion& rotation)
{
    vehicle.SetRotationQuat(rotation, true);
}

// Changes only the rotation used at the next respawn, not the way the vehicle stands now.
void ApplySpawnRotation(CVehicle& vehicle, const CQuaternion& rotation)
{
    vehicle.SetSpawnRotation(rotation);
}

template <auto kApply>
uint32_t SetRotationSlot(int32_t vehicleId, float x, float y, float z, float w)
{
    return WithFinite(vehicleId, CQuaternion(x, y, z, w), kApply);
}

template <auto kApply>
uint32_t SetRotationEulerSlot(int32_t vehicleId, float x, float y, float z)
{
    // The conversion happens first, so the finite test looks at the resulting quaternion and not
    // at the three angles.
    return WithFinite(vehicleId, CQuaternion(CVector(x, y, z)), kApply);
}

// Slots 253-264: speeds and turn speeds, told to the sync source. The
// relative setters turn the vector into world space first; the relative
// adders send it as given.

template <void (CVehicle::*kApply)(const CVector&, bool)>
uint32_t WorldVectorSlot(int32_t vehicleId, float x, float y, float z)
{
    return WithFinite(vehicleId, CVector(x, y, z),
                      [](CVehicle& v, const CVector& vector) { (v.*kApply)(vector, true); });
}

template <void (CVehicle::*kApply)(const CVector&, bool)>
uint32_t RelativeVectorSlot(int32_t vehicleId, float x, float y, float z)
{
    // The turn uses the vehicle's rotation at the moment of the call. What is stored is a world
    // vector, so turning the vehicle afterwards does not turn its speed. With no rotation the
    // vector passes through unchanged.
    return WithFinite(vehicleId, CVector(x, y, z), [](CVehicle& v, const CVector& vector) {
        (v.*kApply)(v.GetRotation().Rotated(vector), true);
    });
}

// The adders also refuse a vector whose sum with the vehicle's would no
// longer be finite. kTurned: the vector is added in the vehicle's frame.
template <void (CVehicle::*kAdd)(const CVector&, bool),
          const CVector& (CVehicle::*kCurrent)() const, bool kTurned>
uint32_t AddVectorSlot(int32_t vehicleId, float x, float y, float z)
{
    return WithFinite(vehicleId, CVector(x, y, z), [](CVehicle& v, const CVector& vector) {
        // This turned copy is only for the test below. The adder gets the vector as given, because
        // with kTurned set it is one of the relative adders, which expect the vehicle's own frame.
        CVector added = kTurned ? v.GetRotation().Rotated(vector) : vector;
        // Two finite values can still overflow: a float ends at about 3.4e38, so a speed of 3e38
        // with 3e38 added would become infinite, and the call is refused.
        if (!IsFinite((v.*kCurrent)() + added))
            return false;
        (v.*kAdd)(vector, true);
        // Returning a bool makes WithFinite pass this verdict on: true becomes 1 and false becomes
        // 0.
        return true;
    });
}

template <auto kVector>
uint32_t RelativeVector(int32_t vehicleId, float* x, float* y, float* z)
{
    // Undoes the turn made by RelativeVectorSlot: the stored world vector is brought back into the
    // vehicle's frame. While the rotation stays the same, a relative vector that was stored reads
    // back equal apart from rounding.
    return WithVehicle(vehicleId, [=](const CVehicle& v) {
        WriteVector(v.GetRotation().InverseRotated((v.*kVector)()), x, y, z);
    });
}

// Slots 265-272: where and when it respawns.

uint32_t SetVehicleSpawnPosition(int32_t vehicleId, float x, float y, float z)
{
    return WithVehicle(vehicleId, [=](CVehicle& v) { v.SetSpawnPosition(x, y, z); });
}

uint32_t GetVehicleSpawnPosition(int32_t vehicleId, float* x, float* y, float* z, float* fourth)
{
    return WithVehicle(vehicleId, [=](const CVehicle& v) {
        WriteVector(v.GetSpawnPosition(), x, y, z);
        // There is no fourth value to report, so a fixed 0 is written to give the caller's
        // variable a defined content. The spawn rotation has getters of its own.
        WriteThrough(fourth, 0.0f);
    });
}

uint32_t SetVehicleIdleRespawnTimer(int32_t vehicleId, uint32_t ms)
{
    return WithVehicle(vehicleId, [ms](CVehicle& v) { v.SetIdleRespawnTime(ms); });
}

// Slots 273-295: health, colours, lock, damage, flags, radio.

uint32_t SetVehicleHealth(int32_t vehicleId, float health)
{
    CVehicle* vehicle = FindVehicle(vehicleId);
    // Tested by hand because the IsFinite helpers take vectors and quaternions, not a single
    // float. A negative or very large health is finite and goes on to SetHealth.
    if (!vehicle || !std::isfinite(health))
        return 0;
    vehicle->SetHealth(health, true);
    return 1;
}

uint32_t SetVehicleColour(int32_t vehicleId, uint8_t colour1, uint8_t colour2)
{
    return WithVehicle(vehicleId, [=](CVehicle& v) { v.SetColours(colour1, colour2); });
}

uint32_t GetVehicleColour(int32_t vehicleId, int32_t* colour1, int32_t* colour2)
{
    return WithVehicle(vehicleId, [=](const CVehicle& v) {
        // GetColours writes bytes while the plugin passes 32-bit integers. The two locals bridge
        // the difference, so that the whole integer is written and not just one byte of it.
        uint8_t first = 0, second = 0;
        v.GetColours(&first, &second);
        WriteThrough(colour1, first);
        WriteThrough(colour2, second);
    });
}

uint32_t SetVehicleLocked(int32_t vehicleId, int32_t locked)
{
    // Brings the argument to 0 or 1, so a locked value of 5 is passed on as 1.
    return WithVehicle(vehicleId, [locked](CVehicle& v) { v.SetLocked(locked != 0 ? 1 : 0); });
}

template <void (CVehicle::*kSet)(uint32_t, int32_t)>
uint32_t SetDamageFieldSlot(int32_t vehicleId, int32_t index, int32_t value)
{
    // The index is not tested here; a negative one reaches the CVehicle member as a large unsigned
    // number, -1 as 4294967295.
    return WithVehicle(vehicleId, [=](CVehicle& v) {
        (v.*kSet)(static_cast<uint32_t>(index), value);
    });
}

// VehicleValue cannot serve here because these getters need an index. A 0 may be the field's value
// or mean that there is no such vehicle.
template <uint32_t (CVehicle::*kGet)(uint32_t) const>
uint32_t GetDamageFieldSlot(int32_t vehicleId, int32_t index)
{
    const CVehicle* vehicle = FindVehicle(vehicleId);
    return vehicle ? (vehicle->*kGet)(static_cast<uint32_t>(index)) : 0;
}

uint32_t SetVehicleDamageData(int32_t vehicleId, uint32_t data)
{
    return WithVehicle(vehicleId, [data](CVehicle& v) { v.SetDamageData(data); });
}

template <void (CVehicle::*kSet)(bool)>
uint32_t SetFlagSlot(int32_t vehicleId, int32_t enable)
{
    // The comparison turns the plugin's integer into a real bool, so flag bits 0 to 3 can share
    // this one body.
    return WithVehicle(vehicleId, [enable](CVehicle& v) { (v.*kSet)(enable != 0); });
}

uint32_t SetVehicleRadio(int32_t vehicleId, uint8_t station)
{
    return WithVehicle(vehicleId, [station](CVehicle& v) { v.SetRadio(station, nullptr); });
}

uint32_t SetVehicleRadioLocked(int32_t vehicleId, int32_t locked)
{
    return WithVehicle(vehicleId,
                       [locked](CVehicle& v) { v.SetRadioLocked(locked != 0 ? 1 : 0); });
}

uint32_t GetVehicleSyncFloats(int32_t vehicleId, float* value1, float* value2)
{
    return WithVehicle(vehicleId, [=](const CVehicle& v) {
        WriteThrough(value1, v.GetSyncFloat(0));
        WriteThrough(value2, v.GetSyncFloat(1));
    });
}

// Slots 296-306: handling rules. The model slots answer 1 once the core
// exists, a refused model or rule included; the vehicle slots answer 0 for
// an id that names no vehicle.

template <typename Act>
uint32_t WithPool(Act act)
{
    CVehiclePool* pool = Vehicles();
    if (!pool)
        return 0;
    act(*pool);
    return 1;
}

uint32_t ResetAllVehicleHandlings()
{
    return WithPool([](CVehiclePool& pool) { pool.ResetAllHandling(); });
}

// The way for a plugin to find out whether a model has a rule, since SetHandlingRule and
// GetHandlingRule do not report it.
uint32_t ExistsHandlingRule(int32_t model, int32_t rule)
{
    const CVehiclePool* pool = Vehicles();
    return pool && pool->HasModelHandlingRule(model, rule) ? 1 : 0;
}

uint32_t SetHandlingRule(int32_t model, int32_t rule, double value)
{
    return WithPool([=](CVehiclePool& pool) { pool.SetModelHandlingRule(model, rule, value); });
}

// Without a pool the answer is 0.0, which looks the same as a rule whose value is 0.
double GetHandlingRule(int32_t model, int32_t rule)
{
    const CVehiclePool* pool = Vehicles();
    return pool ? pool->GetModelHandlingRule(model, rule) : 0.0;
}

uint32_t ResetHandlingRule(int32_t model, int32_t rule)
{
    return WithPool([=](CVehiclePool& pool) { pool.ResetModelHandlingRule(model, rule); });
}

uint32_t ResetHandling(int32_t model)
{
    // Covers all rules of one model, where ResetHandlingRule takes back a single one and
    // ResetAllVehicleHandlings goes over the whole pool.
    return WithPool([=](CVehiclePool& pool) { pool.ResetModelHandling(model); });
}

uint32_t ExistsInstHandlingRule(int32_t vehicleId, int32_t rule)
{
    const CVehicle* vehicle = FindVehicle(vehicleId);
    // Vehicles() needs no null test here: a vehicle was found, and FindVehicle can only find one
    // through that same pool.
    return vehicle && Vehicles()->HasVehicleHandlingRule(*vehicle, rule) ? 1 : 0;
}

uint32_t SetInstHandlingRule(int32_t vehicleId, int32_t rule, double value)
{
    // The rules of a single vehicle are reached through the pool, not through CVehicle, so the
    // action goes back to the pool with the vehicle it was handed. The value is a double and is
    // not tested for being finite here.
    return WithVehicle(vehicleId, [=](CVehicle& v) {
        Vehicles()->SetVehicleHandlingRule(v, rule, value);
    });
}

double GetInstHandlingRule(int32_t vehicleId, int32_t rule)
{
    const CVehicle* vehicle = FindVehicle(vehicleId);
    // An unknown vehicle gives 0.0, so ExistsInstHandlingRule is needed to tell that from a real
    // value.
    return vehicle ? Vehicles()->GetVehicleHandlingRule(*vehicle, rule) : 0.0;
}

uint32_t ResetInstHandlingRule(int32_t vehicleId, int32_t rule)
{
    return WithVehicle(vehicleId,
                       [rule](CVehicle& v) { Vehicles()->ResetVehicleHandlingRule(v, rule); });
}

uint32_t ResetInstHandling(int32_t vehicleId)
{
    // Addresses one vehicle's own rules; those set for its model have their own reset slots.
    return WithVehicle(vehicleId, [](CVehicle& v) { Vehicles()->ResetVehicleHandling(v); });
}

}  // namespace

// Assigns each slot by name, so the order of these lines does not matter. A function whose
// signature differs from its slot's does not compile.
void FillVehicleFunctions(PluginFunctionTable& t)
{
    t.CreateVehicle = CreateVehicle;
    t.DeleteVehicle = DeleteVehicle;
    t.GetVehicleSyncSource = GetVehicleSyncSource;
    t.GetVehicleSyncType = VehicleValue<&CVehicle::GetSyncType, -1>;
    t.IsVehicleStreamedForPlayer = IsVehicleStreamedForPlayer;
    t.SetVehicleWorld = SetVehicleWorld;
    // -1 lies outside the 16-bit range that SetVehicleWorld passes on, so a missing vehicle cannot
    // be confused with world 0.
    t.GetVehicleWorld = VehicleValue<&CVehicle::GetWorld, -1>;
    // With no second argument the answer for a missing vehicle is 0.
    t.GetVehicleModel = VehicleValue<&CVehicle::GetModel>;
    t.GetVehicleOccupant = GetVehicleOccupant;
    t.RespawnVehicle = RespawnVehicle;
    t.SetVehicleStatusByte = SetVehicleStatusByte;
    t.GetVehicleStatusByte = VehicleValue<&CVehicle::GetStatusByte>;
    t.ExplodeVehicle = ExplodeVehicle;
    t.IsVehicleWrecked = VehicleValue<&CVehicle::IsWrecked>;
    t.SetVehiclePosition = SetVehiclePosition;
    t.GetVehiclePosition = VehicleVector<&CVehicle::GetPosition>;
    // The two rotation setters and the two spawn rotation setters further down share their
    // templates; only the Apply function decides which rotation changes.
    t.SetVehicleRotation = SetRotationSlot<ApplyRotation>;
    t.SetVehicleRotationEuler = SetRotationEulerSlot<ApplyRotation>;
    t.GetVehicleRotation = VehicleRotation<&CVehicle::GetRotation>;
    t.GetVehicleRotationEuler = VehicleRotationEuler<&CVehicle::GetRotation>;
    t.SetVehicleSpeed = WorldVectorSlot<&CVehicle::SetSpeed>;
    t.GetVehicleSpeed = VehicleVector<&CVehicle::GetSpeed>;
    // The getter named here has to read the same vector that the adder changes, or the overflow
    // test would look at the wrong sum.
    t.AddVehicleSpeed = AddVectorSlot<&CVehicle::AddSpeed, &CVehicle::GetSpeed, false>;
    t.SetVehicleRelativeSpeed = RelativeVectorSlot<&CVehicle::SetSpeed>;
    t.GetVehicleRelativeSpeed = RelativeVector<&CVehicle::GetSpeed>;
    // The getter is still the world-space GetSpeed: the relative vector is turned into world space
    // before it is summed for the test.
    t.AddVehicleRelativeSpeed =
        AddVectorSlot<&CVehicle::AddRelativeSpeed, &CVehicle::GetSpeed, true>;
    t.SetVehicleTurnSpeed = WorldVectorSlot<&CVehicle::SetTurnSpeed>;
    t.GetVehicleTurnSpeed = VehicleVector<&CVehicle::GetTurnSpeed>;
    t.AddVehicleTurnSpeed = AddVectorSlot<&CVehicle::AddTurnSpeed, &CVehicle::GetTurnSpeed, false>;
    t.SetVehicleRelativeTurnSpeed = RelativeVectorSlot<&CVehicle::SetTurnSpeed>;
    t.GetVehicleRelativeTurnSpeed = RelativeVector<&CVehicle::GetTurnSpeed>;
    t.AddVehicleRelativeTurnSpeed =
        AddVectorSlot<&CVehicle::AddRelativeTurnSpeed, &CVehicle::GetTurnSpeed, true>;
    t.SetVehicleSpawnPosition = SetVehicleSpawnPosition;
    t.GetVehicleSpawnPosition = GetVehicleSpawnPosition;
    t.SetVehicleSpawnRotation = SetRotationSlot<ApplySpawnRotation>;
    t.SetVehicleSpawnRotationEuler = SetRotationEulerSlot<ApplySpawnRotation>;
    t.GetVehicleSpawnRotation = VehicleRotation<&CVehicle::GetSpawnRotation>;
    t.GetVehicleSpawnRotationEuler = VehicleRotationEuler<&CVehicle::GetSpawnRotation>;
    t.SetVehicleIdleRespawnTimer = SetVehicleIdleRespawnTimer;
    t.GetVehicleIdleRespawnTimer = VehicleValue<&CVehicle::GetIdleRespawnTime>;
    t.SetVehicleHealth = SetVehicleHealth;
    // A missing vehicle answers 0 here, the same as a vehicle whose health is 0.
    t.GetVehicleHealth = VehicleValue<&CVehicle::GetHealth>;
    t.SetVehicleColour = SetVehicleColour;
    t.GetVehicleColour = GetVehicleColour;
    t.SetVehicleLocked = SetVehicleLocked;
    t.IsVehicleLocked = VehicleValue<&CVehicle::IsLocked>;
    t.SetVehicleDamageField = SetDamageFieldSlot<&CVehicle::SetDamageField>;
    t.GetVehicleDamageField = GetDamageFieldSlot<&CVehicle::GetDamageField>;
    t.SetVehicleDamageFieldAt22 = SetDamageFieldSlot<&CVehicle::SetDamageFieldAt22>;
    t.GetVehicleDamageFieldAt22 = GetDamageFieldSlot<&CVehicle::GetDamageFieldAt22>;
    t.SetVehicleDamageData = SetVehicleDamageData;
    t.GetVehicleDamageData = VehicleValue<&CVehicle::GetDamageData>;
    t.SetVehicleFlagBit1 = SetFlagSlot<&CVehicle::SetFlagBit1>;
    t.GetVehicleFlagBit1 = VehicleValue<&CVehicle::GetFlagBit1>;
    t.SetVehicleFlagBit0 = SetFlagSlot<&CVehicle::SetFlagBit0>;
    t.GetVehicleFlagBit0 = VehicleValue<&CVehicle::GetFlagBit0>;
    t.SetVehicleRadio = SetVehicleRadio;
    // A station is set as a byte, 0 to 255, so -1 is free to mean that there is no such vehicle.
    t.GetVehicleRadio = VehicleValue<&CVehicle::GetRadio, -1>;
    t.SetVehicleRadioLocked = SetVehicleRadioLocked;
    t.IsVehicleRadioLocked = VehicleValue<&CVehicle::IsRadioLocked>;
    // Answers -1 for a missing vehicle where the getters of bits 0, 1 and 3 answer 0. A plugin
    // that only tests for non-zero would take a missing vehicle for one with the bit set.
    t.GetVehicleFlagBit2 = VehicleValue<&CVehicle::GetFlagBit2, -1>;
    t.SetVehicleFlagBit2 = SetFlagSlot<&CVehicle::SetFlagBit2>;
    t.GetVehicleSyncFloats = GetVehicleSyncFloats;
    t.ResetAllVehicleHandlings = ResetAllVehicleHandlings;
    t.ExistsHandlingRule = ExistsHandlingRule;
    t.SetHandlingRule = SetHandlingRule;
    t.GetHandlingRule = GetHandlingRule;
    t.ResetHandlingRule = ResetHandlingRule;
    t.ResetHandling = ResetHandling;
    t.ExistsInstHandlingRule = ExistsInstHandlingRule;
    t.SetInstHandlingRule = SetInstHandlingRule;
    t.GetInstHandlingRule = GetInstHandlingRule;
    t.ResetInstHandlingRule = ResetInstHandlingRule;
    t.ResetInstHandling = ResetInstHandling;
    t.SetVehicleFlagBit3 = SetFlagSlot<&CVehicle::SetFlagBit3>;
    t.GetVehicleFlagBit3 = VehicleValue<&CVehicle::GetFlagBit3>;
}
