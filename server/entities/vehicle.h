// A vehicle: a drivable model that plugins create at a spawn position and
// players enter as driver or passenger. The server does not move vehicles
// itself: one player's client, the vehicle's sync source, reports its state
// in vehicle records, which the vehicle takes only from him and which the
// vehicle pass relays to the other players who see it. The sync source is
// the seated driver, else the first seated passenger, else a nearby player
// made responsible for the empty vehicle.
//
// Vehicles are created only by CVehiclePool::Create and destroyed only
// through the pool's deletion. While a vehicle is pending delete its
// getters answer, and every operation that changes it, sends about it or
// raises an event returns at once; the radio setters and the one-player
// senders are the exceptions, as marked.
#pragma once

#include <cstdint>

#include "entities/entity_link.h"
#include "entities/entity_pool.h"
#include "entities/handling_rule_map.h"
#include "entities/quaternion.h"
#include "entities/refcounter.h"
#include "entities/vector.h"
#include "shared/vehicle_sync_data.h"
#include "streaming/stream_kind.h"

namespace RakNet {
class BitStream;
}

class CPlayer;
class CSpatialGrid;
class CVehicle;

// How the sync source was chosen; 2 is not used.
enum VehicleSyncType : uint32_t {
    VEHICLE_SYNC_NONE = 0,
    VEHICLE_SYNC_DRIVER = 1,
    VEHICLE_SYNC_PASSENGER = 3,
    VEHICLE_SYNC_NEARBY = 4,
};

// The second argument of OnVehicleUpdate; 3 is not raised.
enum VehicleUpdateType : int32_t {
    VEHICLE_UPDATE_DRIVER_SYNC = 0,
    VEHICLE_UPDATE_UNOCCUPIED_SYNC = 1,
    VEHICLE_UPDATE_POSITION = 2,
    VEHICLE_UPDATE_HEALTH = 4,
    VEHICLE_UPDATE_COLOURS = 5,
    VEHICLE_UPDATE_ROTATION = 6,
};

constexpr uint32_t kFirstVehicleId = 1;
constexpr uint32_t kLastVehicleId = 1000;
constexpr uint32_t kVehicleDoors = 4;
constexpr uint32_t kPassengerSeats = 8;
// The driver seat and the passenger seats 1 to 8, as walked: driver first.
constexpr uint32_t kVehicleSeats = 1 + kPassengerSeats;
// A seat, door or sync source without a player.
constexpr uint8_t kNoVehiclePlayer = 255;
// Door claim states.
constexpr uint8_t kDoorFree = 0;
constexpr uint8_t kDoorClaimed = 2;
constexpr float kVehicleFullHealth = 1000.0f;

using VehicleSlots = CEntityPool<CVehicle, kFirstVehicleId, kLastVehicleId>;

class CVehicle : public IRefCounter {
public:
    static constexpr StreamKind kStreamKind = STREAM_KIND_VEHICLE;

    // Only from CVehiclePool::Create: placed at its spawn position and
    // streamed in for every player near it before the slot holds it.
    CVehicle(VehicleSlots& slots, uint32_t id, uint8_t model, int32_t world, float x, float y,
             float z, float angle, uint8_t colour1, uint8_t colour2);

    // The model class of the entry rules: 0, 1 or 2.
    static int32_t GetModelClassOf(uint8_t model);

    // Getters; they answer also while pending delete.
    uint16_t GetId() const { return m_nId; }
    uint8_t GetModel() const { return m_nModel; }
    uint16_t GetWorld() const { return m_nWorld; }
    int32_t GetModelClass() const { return m_nModelClass; }
    void GetColours(uint8_t* colour1, uint8_t* colour2) const;
    uint8_t GetRadio() const { return m_nRadio; }
    uint8_t IsRadioLocked() const { return m_bRadioLocked; }
    const CVector& GetPosition() const { return m_vecPosition; }
    const CQuaternion& GetRotation() const { return m_quatRotation; }
    const CVector& GetSpeed() const { return m_vecSpeed; }
    const CVector& GetTurnSpeed() const { return m_vecTurnSpeed; }
    const CVector& GetSpawnPosition() const { return m_vecSpawnPosition; }
    const CQuaternion& GetSpawnRotation() const { return m_quatSpawnRotation; }
    float GetHealth() const { return m_fHealth; }
    uint32_t GetDamageData() const { return m_nDamageData; }
    // The 2-bit field at bit 2i, or at bit 22 + 2i, the position taken
    // modulo 32.
    uint32_t GetDamageField(uint32_t index) const;
    uint32_t GetDamageFieldAt22(uint32_t index) const;
    uint8_t IsLocked() const { return m_bLocked; }
    uint8_t IsWrecked() const { return m_bWrecked; }
    uint8_t GetStatusByte() const { return m_nStatusByte; }
    bool GetFlagBit0() const { return (m_nFlags & 0x01) != 0; }
    bool GetFlagBit1() const { return (m_nFlags & 0x02) != 0; }
    bool GetFlagBit2() const { return (m_nFlags & 0x04) != 0; }
    bool GetFlagBit3() const { return (m_nFlags & 0x08) != 0; }
    uint32_t GetIdleRespawnTime() const { return m_nIdleRespawnTime; }
    uint16_t GetSpawnCount() const { return m_nSpawnCount; }
    uint8_t GetSyncSource() const { return m_nSyncSource; }
    uint32_t GetSyncType() const { return m_nSyncType; }
    HandlingRuleMap& GetHandlingRules() { return m_HandlingRules; }
    const HandlingRuleMap& GetHandlingRules() const { return m_HandlingRules; }
    // The two values of the last accepted record.
    float GetSyncFloat(uint32_t index) const { return index < 2 ? m_afSyncFloats[index] : 0.0f; }
    uint32_t GetLastUsed() const { return m_nLastUsed; }
    bool HasRespawnFlag() const { return m_bRespawnFlag != 0; }

    // Seats and doors. Seat 0 is the driver's, 1 to 8 the passengers';
    // an occupant id may name a player who no longer exists. Only the
    // entry bookkeeping of CPlayer writes them.
    uint8_t GetDriver() const { return m_nDriver; }
    uint8_t GetDriverState() const { return m_nDriverState; }
    // Passenger seat index 0..7; kNoVehiclePlayer and 0 beyond.
    uint8_t GetPassenger(uint32_t index) const;
    uint8_t GetPassengerState(uint32_t index) const;
    uint8_t GetOccupant(uint32_t seat) const;
    uint8_t GetOccupantState(uint32_t seat) const;
    uint8_t GetDoorState(uint32_t door) const;
    uint8_t GetDoorPlayer(uint32_t door) const;
    void SetDriverSeat(uint8_t player, uint8_t state);
    void SetPassengerSeat(uint32_t index, uint8_t player, uint8_t state);
    void SetDoor(uint32_t door, uint8_t state, uint8_t player);

    // A player of the pool stands on it.
    bool IsStoodOn() const;
    // A seated driver or passenger is its sync source, or its nearby sync
    // source finds a player standing on it.
    bool IsInUse() const;
    // True for null; else whether the player is entering or sits in it and
    // is its sync source.
    bool IsControlledBy(const CPlayer* player) const;

    // Setters that tell the viewers. Each does nothing while pending, and
    // a plugin may delete the vehicle from an event one of them raises:
    // the setter then ends there.
    // The position is held to the world limits and the grid link moved;
    // with broadcast the occupants are first put on foot (with eject), then
    // the streamer re-decides the vehicle, 240 goes out and OnVehicleUpdate
    // follows.
    void SetPosition(float x, float y, float z, bool eject, bool broadcast);
    void SetPositionVec(const CVector& position, bool eject, bool broadcast);
    // Not normalised; with broadcast 241 and OnVehicleUpdate.
    void SetRotation(float x, float y, float z, float w, bool broadcast);
    void SetRotationQuat(const CQuaternion& rotation, bool broadcast);
    // 242 and OnVehicleUpdate, also when unchanged.
    void SetColours(uint8_t colour1, uint8_t colour2);
    void SetHealth(float health, bool broadcast);
    // 251, also when unchanged.
    void SetStatusByte(uint8_t value);
    // 251 only when the bit changes.
    void SetFlagBit0(bool on) { SetFlagBit(0x01, on); }
    void SetFlagBit1(bool on) { SetFlagBit(0x02, on); }
    void SetFlagBit2(bool on) { SetFlagBit(0x04, on); }
    void SetFlagBit3(bool on) { SetFlagBit(0x08, on); }
    // A change lets the streamer release the occupants left in another
    // world and re-decide the vehicle; nothing is sent of its own.
    void SetWorld(uint16_t world);
    // Stored only.
    void SetSpawnPosition(float x, float y, float z);
    void SetSpawnRotation(const CQuaternion& rotation);
    void SetLocked(uint8_t locked);
    void SetIdleRespawnTime(uint32_t milliseconds);
    void MarkUsed();

    // Setters that tell the sync source, when send is set and he exists;
    // the change is made also without one.
    void SetSpeed(const CVector& speed, bool send);
    void AddSpeed(const CVector& speed, bool send);
    // The vector rotated by the current rotation is added; 245 carries it
    // unrotated.
    void AddRelativeSpeed(const CVector& speed, bool send);
    void SetTurnSpeed(const CVector& speed, bool send);
    void AddTurnSpeed(const CVector& speed, bool send);
    void AddRelativeTurnSpeed(const CVector& speed, bool send);
    // Only a different word is stored and sent.
    void SetDamageData(uint32_t data);
    void SetDamageField(uint32_t index, int32_t value);
    void SetDamageFieldAt22(uint32_t index, int32_t value);
    // Starts the 2000 ms in which records do not take over the damage
    // word, and sends the word to the sync source.
    void SendDamageToSyncSource();

    // Radio; both act also while pending. A station above 30 becomes 30;
    // with a player, only his own vehicle's sync source may change it, and
    // he is not told. 255 to the occupants.
    void SetRadio(uint8_t station, const CPlayer* player);
    void SetRadioLocked(uint8_t locked);

    // The sync source.
    // From the seats (driver, then passengers in order), or none and a
    // search for a nearby player when the vehicle had one.
    void ChooseSyncSource();
    // An existing player becomes the source with the hand-over messages;
    // any other id chooses from the seats.
    void SetSyncSource(uint8_t player);
    void SetSyncType(uint32_t type);
    // No source, type none; 252 to the old one.
    void ClearSyncSource();
    // The nearby-player rule: the nearest player who holds the vehicle (255
    // for none, at 100) competes with a nearby source. True when he
    // replaced one.
    bool OfferUnoccupiedSyncSource(uint8_t candidate, float distance);
    // 252 to the old source, 253 to the new one while a type is set.
    void NotifySyncSourceChange(uint8_t oldSource, uint8_t newSource);

    // A record from the sync source; false, and nothing changed, from
    // anyone else or while pending. Nothing is relayed here.
    bool ApplySync(uint8_t player, const VehicleSyncData& record);
    // The record that a driver's relay carries.
    void FillSyncRecord(VehicleSyncData& out) const;
    // 151 to every viewer but the sync source.
    void BroadcastSync();

    // One-player senders: they build and send one message and test
    // nothing, not even the pending flag. SendCreate is 238 followed by the
    // vehicle's own handling rules; SendSync sends nothing to the sync
    // source himself.
    void SendCreate(const CPlayer* player) const;
    void SendDestroy(const CPlayer* player) const;
    void SendSync(const CPlayer* player, const VehicleSyncData& record) const;

    // The vehicle pass's step: wreck, height, idle and respawn-flag rules,
    // the pending record and the respawn event. The vehicle may be
    // destroyed by it.
    void Process();
    // Back to the spawn point, repaired, occupants out; OnVehicleRespawn
    // follows in the next vehicle pass. Nothing while pending.
    void Respawn();
    // Wrecks it: 254 to the viewers, the respawn scheduled, then
    // OnVehicleExplode. Not forced, only the sync source (player) may;
    // false when it did not explode.
    bool Explode(int32_t player, bool forced);

private:
    // Only through the virtual destructor.
    ~CVehicle() override;

    void SetFlagBit(uint8_t mask, bool on);
    void SetDamageBits(uint32_t shift, int32_t value);
    // 251 to the viewers.
    void SendFlagsToViewers();
    // A built message to the sync source when he exists.
    void SendToSyncSource(const RakNet::BitStream& stream) const;
    void SendRadioToOccupants(const CPlayer* except) const;
    void SendVectorToSyncSource(int32_t messageId, const CVector& given, bool send) const;
    // Within 2000 ms of the server's last change of the damage word.
    bool IsDamageHeld(uint32_t now) const;
    // Raises OnVehicleUpdate.
    void RaiseUpdate(VehicleUpdateType type);
    void EjectOccupants();
    VehicleSyncData BuildSyncRecord() const;
    bool HasSeatedDriver() const;

    VehicleSlots* m_pSlots;

    uint16_t m_nId;
    uint8_t m_nModel;
    uint16_t m_nWorld;
    int32_t m_nModelClass;
    uint8_t m_nColour1;
    uint8_t m_nColour2;
    uint8_t m_nRadio;
    uint8_t m_bRadioLocked;
    CVector m_vecSpawnPosition;
    CQuaternion m_quatSpawnRotation;
    uint8_t m_bWrecked;
    uint8_t m_nStatusByte;
    uint32_t m_nRespawnAt;
    uint16_t m_nSpawnCount;
    CQuaternion m_quatRotation;
    CVector m_vecPosition;
    CVector m_vecSpeed;
    CVector m_vecTurnSpeed;
    uint8_t m_bLocked;
    uint32_t m_nDamageData;
    uint32_t m_nDamageHoldUntil;
    float m_fHealth;
    CSpatialGrid* m_pGrid;
    EntityLink m_GridLink;
    EntityLink m_PoolLink;
    uint8_t m_bDriverUpdatePending;
    uint8_t m_bUnoccupiedUpdatePending;
    uint32_t m_nSyncType;
    uint8_t m_nSyncSource;
    uint8_t m_nFlags;
    uint16_t m_nSyncExtra;
    uint32_t m_nLastHeightCheck;
    uint8_t m_bJustRespawned;
    uint32_t m_nLastUsed;
    uint32_t m_nIdleRespawnTime;
    HandlingRuleMap m_HandlingRules;
    uint8_t m_bRespawnFlag;
    uint32_t m_nRespawnFlagSince;
    float m_afSyncFloats[2];
    uint8_t m_anDoorState[kVehicleDoors];
    uint8_t m_anDoorPlayer[kVehicleDoors];
    uint8_t m_nDriver;
    uint8_t m_nDriverState;
    uint8_t m_anPassengerState[kPassengerSeats];
    uint8_t m_anPassenger[kPassengerSeats];
};

// What the streamer asks of vehicles; CServer installs it.
extern const StreamKindOps g_VehicleStreamOps;
