// A connected, joined player: the server's authoritative copy of his
// identity, position, health, weapons, options and vehicle claims, and the
// sender of every message that describes him to the clients.
//
// Players are created only by CPlayerPool::Create when a join is accepted
// (the constructor runs the join sequence) and destroyed only through the
// pool's deletion (the destructor runs the leave sequence). A player pending
// delete still answers his getters; the setters marked "pending: no effect"
// then return at once.
#pragma once

#include <cstdint>

#include "core/disconnect_reason.h"
#include "entities/entity_link.h"
#include "entities/entity_pool.h"
#include "entities/quaternion.h"
#include "entities/refcounter.h"
#include "entities/vector.h"
#include "world/player_worlds.h"

namespace RakNet {
class BitStream;
}

// The records of his synchronisation.
struct AimSyncData;
struct InCarSyncData;
struct OnFootSyncData;
struct PassengerSyncData;
struct PlayerSyncRelay;
struct VehicleSyncData;

class CObject;
class CPlayer;
class CPlayerPool;
class CSpatialGrid;
class CVehicle;
struct EntryCodes;
struct SpawnClass;

enum PlayerState : uint8_t {
    PLAYER_STATE_ON_FOOT = 1,
    PLAYER_STATE_AIM = 2,
    PLAYER_STATE_DRIVER = 3,
    PLAYER_STATE_PASSENGER = 4,
    PLAYER_STATE_NONE = 8,  // new player, after death, after forced class selection
};

enum PendingRemoval : uint8_t {
    REMOVAL_NONE = 0,
    REMOVAL_KICK = 1,  // carried out by the next player pass
};

// The record to relay in the next player pass (messages 147 to 150).
enum SyncKind : uint8_t {
    SYNC_KIND_NONE = 0,
    SYNC_KIND_ON_FOOT = 1,
    SYNC_KIND_AIM = 2,
    SYNC_KIND_DRIVER = 3,
    SYNC_KIND_PASSENGER = 4,
};

// The server changes whose messages carry a change sequence.
enum ServerChangeKind : uint8_t {
    SERVER_CHANGE_HEALTH = 0,
    SERVER_CHANGE_ARMOUR = 1,
    SERVER_CHANGE_WEAPONS = 2,
};
constexpr uint32_t kServerChangeKinds = 3;

enum VehicleEntryState : uint8_t {
    VEHICLE_ENTRY_NONE = 0,
    VEHICLE_ENTRY_ENTERING = 1,
    VEHICLE_ENTRY_INSIDE = 3,
};

// Option bits (m_nOptions): other players see only the public ones.
constexpr uint16_t kPublicOptionMask = 0xFC00;
constexpr uint16_t kNewPlayerOptions = 0x1063;
// Travels as the one-bit field of chat and private messages.
constexpr uint16_t kOptionBit8 = 0x0100;

constexpr uint32_t kMaxPlayerNameSize = 25;  // 24 characters and the terminator
constexpr uint32_t kUniqueIdSize = 41;
constexpr uint32_t kWeaponSlots = 10;
constexpr uint32_t kProjectileSlots = 4;
constexpr uint32_t kSpeedSamples = 5;
constexpr uint8_t kNoSpectateTarget = 255;
// The entry seat of a driver, and of a player who enters nothing.
constexpr uint8_t kDriverOrNoSeat = 255;

using PlayerSlots = CEntityPool<CPlayer, 0, 99>;

class CPlayer : public IRefCounter {
public:
    // Runs the join sequence. Only CPlayerPool::Create constructs players,
    // after its tests of the slot and the name (through PlayerSlots).
    CPlayer(PlayerSlots& slots, uint32_t id, CPlayerPool& pool, uint32_t key, const char* name,
            const char* uniqueId1, const char* uniqueId2);

    // Every position change goes through here: stored clamped to the world
    // and moved in the player grid; nothing is sent. Pending: no effect.
    void MovePosition(float x, float y, float z);

    // Message 152 describing this player, to the receiver.
    void SendInfo(const CPlayer* receiver) const;
    // Message 152 describing this player to every connection but his own.
    void BroadcastInfo() const;
    // Message 156 (stream-in) about this player, to the receiver.
    void SendCreate(const CPlayer* receiver) const;
    // Message 157 (stream-out) with this player's key, to the receiver.
    void SendDestroy(const CPlayer* receiver) const;

    // State setters. "Pending: no effect" marks those that do nothing while
    // the player is pending delete; send false changes only the field.
    // Renames after the name rule and the name test (both may refuse:
    // false, nothing changed); 154 to every connection, then
    // OnPlayerNameChange. Also acts while pending.
    bool SetName(const char* name);
    void SetSkin(uint8_t skin, bool send);    // 158 to observers, then himself; pending: no effect
    void SetTeam(uint8_t team, bool send);    // 159 likewise; pending: no effect
    void SetColour(uint32_t colour, bool send);  // low 24 bits, 160 to all; pending: no effect
    // Alpha held to 0..255, fade time to 0..50000 (not stored); 161 to
    // observers, then himself. Pending: no effect.
    void SetAlpha(int32_t alpha, int32_t fadeTime);
    void SetHealth(uint8_t health, bool send);  // 179 with a change sequence; pending: no effect
    void SetArmour(uint8_t armour, bool send);  // 180 likewise; pending: no effect
    void SetMoney(int32_t money, bool send);    // 183; pending: no effect
    // Stores the weapon with its ammunition (held to 50000, its low 16 bits
    // kept) in the weapon's slot, leaving the current weapon as it is, and
    // sends 191 with a change sequence. Nothing for a weapon without a
    // slot; pending: no effect.
    void SetWeapon(uint32_t weapon, int32_t ammo, uint8_t flag);
    // As SetWeapon, after slots 0 and 1 take ammunition 1 and a slot that
    // holds the same weapon adds its stored ammunition to the given one.
    void GiveWeapon(uint32_t weapon, uint32_t ammo, uint8_t flag);
    void SetScore(int32_t score);               // no message; pending: no effect
    // Moves him; with send he is taken out of a vehicle, receives 184 and
    // is put on foot. Pending: no effect.
    void SetPosition(float x, float y, float z, bool send);
    void SetPositionVec(const CVector& position, bool send);
    void SetSpeed(float x, float y, float z, bool send);  // 185; pending: no effect
    // Adds to the speed; 186 carries the added vector. Pending: no effect.
    void AddSpeed(float x, float y, float z, bool send);
    void SetHeading(float heading, bool send);  // 187; pending: no effect
    void SetClientByte(uint8_t value);          // 188; pending: no effect
    void SetOptionByte(uint8_t value);          // 193; pending: no effect
    // Sets (on non-zero) or clears the mask's bits; nothing when the first
    // bit already has that value, else 193 to himself and, for public
    // bits, 166 to his observers. Also acts while pending.
    void SetOption(uint16_t mask, uint8_t on);
    void SetOptionBit0(uint8_t on) { SetOption(0x0001, on); }
    void SetOptionBit1(uint8_t on) { SetOption(0x0002, on); }
    void SetOptionBit2(uint8_t on) { SetOption(0x0004, on); }
    void SetOptionBit3(uint8_t on) { SetOption(0x0008, on); }
    void SetOptionBit4(uint8_t on) { SetOption(0x0010, on); }
    void SetOptionBit5(uint8_t on) { SetOption(0x0020, on); }
    void SetOptionBit6(uint8_t on) { SetOption(0x0040, on); }
    void SetOptionBit12(uint8_t on) { SetOption(0x1000, on); }
    // 193 to himself; with toObservers, 166 to each observer.
    void SendOptions(bool toObservers);
    // The position is clamped in place (the caller's vector changes too);
    // 194 and the camera locked. Pending: no effect.
    void SetCamera(CVector& position, const CVector& lookAt);
    void RestoreCamera();  // 195, the camera unlocked; pending: no effect
    // World below 1 becomes 1, otherwise its low 16 bits; a change
    // re-sends his markers, streams him at once and forces the next
    // far-player blips. Pending: no effect.
    void SetWorld(int32_t world);
    void SetSecondaryWorld(uint16_t world);  // pending: no effect
    // From client messages 155 (on) and 156 (off): the set or cleared
    // event while the flag still holds its old value, then the flag.
    void SetClientFlag(uint8_t on);
    void SetAdmin(uint8_t flag) { m_bAdmin = flag != 0 ? 1 : 0; }
    void SetReportedNumber(double value) { m_fReportedNumber = value; }
    void SetDownloading(uint8_t value) { m_bDownloading = value; }
    // The window after an accepted vehicle entry, in which his on-foot and
    // aim records are ignored; client message 171 ends it.
    void SetEntryAckPending(bool pending) { m_bEntryAckPending = pending ? 1 : 0; }
    void SetPendingRemoval(uint8_t value) { m_nPendingRemoval = value; }
    // Keeps the reason of the first removal: pending: no effect.
    void SetDisconnectReason(uint8_t reason);
    // The spawned flag alone; spawning and death do the rest.
    void SetSpawned() { m_bSpawned = 1; }
    void ClearSpawned() { m_bSpawned = 0; }
    // The target id alone (255 for none); spectating does the rest.
    void SetSpectateTargetId(uint8_t target) { m_nSpectateTarget = target; }
    // Raises OnPlayerStateChange (old, new), also when they are equal, then
    // stores the state. False when a plugin removed him meanwhile: the
    // caller must not touch him again.
    bool SetState(uint8_t state);
    // Slot 0 becomes current with its weapon and ammunition. Pending: no
    // effect.
    void SelectFist();
    // Shifts the speed samples, oldest out, and takes their mean, along
    // which the streamer looks ahead.
    void PushSpeedSample(const CVector& speed);
    // Every sample and the mean zero.
    void ResetSpeedHistory();
    // The next server change sequence for a change of that kind, stamped
    // with the frame tick; 0, with nothing recorded, for an unknown kind.
    uint32_t StampServerChange(uint8_t kind);

    // Class selection, spawning, death (player_spawn.cpp). Plugins may
    // remove him in the events raised here; the client's requests hold him
    // (the handlers lock him), and each step stops once he is removed.
    //
    // Class 1 next, -1 previous, 0 the same: with classes in use he is
    // shown the class at the class-selection place; OnPlayerRequestClass,
    // then 177 unless he was removed.
    void RequestClass(int32_t direction);
    // The number of spawn classes, adding the default class when there is
    // none.
    uint32_t EnsureSpawnClass();
    // OnPlayerRequestSpawn may grant the spawn; 177 unless he was removed.
    void RequestSpawn();
    // The spawn grant (181), unless he is downloading or already spawned.
    // Pending: no effect.
    void AllowSpawn();
    // The client's spawn after a grant: his class (when classes are in
    // use), into the player grid and the streamer, OnPlayerSpawn.
    void Spawn();
    // A death report; ignored while he is in state none. Relayed to all
    // as 155 with the client's bytes; OnPlayerDeath.
    void Die(uint8_t killerId, uint8_t reason, uint8_t bodyPart);
    // Back to class selection (182). Pending: no effect.
    void ForceClassSelection();

    // Weapons (player_weapons.cpp). A weapon without a slot never touches
    // the slot arrays.
    //
    // With send, 192 follows also when the slot did not hold the weapon.
    void RemoveWeapon(uint32_t weapon, bool send);
    // Every slot empty, the fist current; with send, 189. Pending: no
    // effect.
    void ClearWeapons(bool send);
    // Slot 0..9 becomes current (190); another slot does nothing. Pending:
    // no effect.
    void SetWeaponSlot(int32_t slot);

    // Projectiles and sniper shots (player_projectiles.cpp): what the
    // client reports is checked and relayed to his observers and himself
    // (199, 198); refused reports are dropped without a reply.
    void FireProjectile(uint8_t weapon, const CVector& origin, const CVector& second,
                        const CQuaternion& rotation);
    void ExplodeProjectile(uint16_t projectileId, float x, float y, float z, int32_t vehicleId);
    // The first live slot with the id, or -1.
    int32_t FindProjectileSlot(uint16_t projectileId) const;
    void ClearProjectiles();
    void FireShot(uint8_t weapon, const CVector& origin, const CVector& second);

    // Spectating (player_spectate.cpp). Another player in his world, or
    // null for none; a change streams him at once, raises
    // OnPlayerSpectate and sends 176.
    void Spectate(CPlayer* target);
    // Every player who spectates him is released (at his destruction), or
    // only those in another world (at his world change).
    void StopSpectators();
    void StopSpectatorsFromOtherWorlds();

    // Vehicle entry (player_vehicle.cpp). Each operation that raises an
    // event answers false, or ENTRY_PLAYER_LEAVING, when a plugin removed
    // him meanwhile: the caller must not touch him again.
    //
    // A request to enter (client message 170 with placed 0, a plugin's
    // placement with placed 1): any claim he holds is given up, the door
    // and seat are claimed by the rules of the vehicle's model class, the
    // plugins asked, and his observers and he told (162); a refusal is
    // answered with 163 and its VehicleEntryResult.
    int32_t RequestEnterVehicle(uint16_t vehicleId, uint8_t codeA, uint8_t codeB, uint8_t kind,
                                uint8_t placed);
    // A plugin's placement in a seat (0 the driver), making room in the
    // driver seat when asked; minus the request's result, or 0 when the
    // class offers no such seat or the driver seat stays taken.
    int32_t PutInVehicle(CVehicle& vehicle, int32_t seat, int32_t makeRoom, int32_t direct);
    // His first driver or passenger record for the vehicle he claimed
    // completes the entry (OnPlayerEnterVehicle; he may become its sync
    // source); a record that does not match his claims puts him on foot
    // with a position message. True when the record may be applied: hold
    // the vehicle across this and the record's application, since a
    // plugin may delete it in the event, and then false is answered.
    bool ValidateDriverSync(CVehicle* vehicle);
    bool ValidatePassengerSync(CVehicle* vehicle, int32_t seat);
    // Frees his door, seat and driver claims; when he sat in the vehicle,
    // it chooses a new sync source if he was it, and with notify
    // OnPlayerExitVehicle is raised. Bookkeeping that does not match is
    // reported to every player and left as it is.
    bool ReleaseVehicle(bool notify);
    // Out of his vehicle and on foot where he is, raised by height: the
    // fist, no speed, an on-foot relay pending, state on foot and
    // OnPlayerUpdate. Pending: no effect.
    bool ResetToOnFoot(float height);
    // Message 162 about his entry to the receiver; to himself with the
    // vehicle's radio.
    void SendVehicleEntry(const CPlayer* receiver, const CVehicle& vehicle, uint8_t codeA,
                          uint8_t codeB, uint8_t kind) const;
    // The entry steps of his update: an entry not completed by its
    // deadline is given up, and the entry window closes after 2000 ms.
    void ProcessVehicleEntry();
    // The vehicle he is entering or sits in, and the one he stands on;
    // null for none.
    CVehicle* GetEntryVehicle() const;
    CVehicle* GetStandingOnVehicle() const;

    // Synchronisation (player_sync.cpp). Client records are accepted with
    // the player held by the caller; a plugin that removes him in one of
    // the events raised on the way ends the operation there.
    //
    // The acknowledged change sequence only grows.
    void AcknowledgeSequence(uint32_t sequence);
    // True for an unknown kind, once the client has echoed the last change
    // of the kind, or 3000 ms after it was made.
    bool IsServerChangeSettled(uint8_t kind) const;
    // One client record each. Values that are not finite are taken as 0;
    // the vehicle record is clamped to the world in place.
    void ApplyOnFootSync(const OnFootSyncData& record, bool fireUpdate);
    void ApplyAimSync(const OnFootSyncData& record, const AimSyncData& aim);
    void ApplyDriverSync(const InCarSyncData& record, VehicleSyncData& vehicleRecord);
    void ApplyPassengerSync(const PassengerSyncData& record);
    // The weapon and ammunition rule, after a record set the current
    // weapon and ammunition.
    void CheckWeaponSync();
    // A record arrived: not away any more.
    void MarkActive();
    // Away after 4000 ms without a record.
    void UpdateAwayTimer();
    // His synchronisation to each observer, unreliable; nothing while
    // pending delete.
    void RelaySync();
    // One observer's copy of the relay RelaySync built.
    void SendSync(CPlayer* receiver, const PlayerSyncRelay& relay) const;
    // 197 with the spawned players of his world he does not see.
    void SendFarPlayerBlips();
    // The per-frame update of the player pass.
    void Process();

    // Senders and relays.
    void SendKickNotice(uint8_t value) const;  // 178: 0 kick, 1 ban
    void SendPlayerList() const;               // 196 to himself
    // 200 / 201 to this player; pending: no effect.
    void SendPointEffect(uint8_t type, float x, float y, float z, const CPlayer* source,
                         uint8_t flag, uint16_t vehicleId) const;
    void SendPointCue(uint16_t cueId, float x, float y, float z) const;
    void BroadcastCodePair(uint8_t code1, uint8_t code2);  // 167; pending: no effect
    void RelayEvent168(uint8_t a, uint8_t b);              // pending: no effect
    void RelayEvent169(uint32_t value, uint8_t a, uint8_t b);  // pending: no effect
    void RelayEvent172(uint8_t a, uint8_t b, uint8_t c);   // as message 164
    // OnPlayerMessage, then 204 to every connection unless a plugin
    // refused or removed him.
    void SendChat(const char* text);
    // A missing recipient is told to the sender; else
    // OnPlayerPrivateMessage, then 205 to the recipient only.
    void SendPrivateMessage(CPlayer* recipient, const char* text);
    void ProcessCommand(const char* text);
    // 256 with the address and three optional texts; false for a null
    // address.
    bool SendServerAddress(const char* address, uint16_t port, const char* text1,
                           const char* text2, const char* text3) const;

    // Accessors.
    uint8_t GetId() const { return m_nId; }
    uint32_t GetKey() const { return m_nKey; }
    const char* GetName() const { return m_szName; }
    const char* GetUniqueId1() const { return m_szUniqueId1; }
    const char* GetUniqueId2() const { return m_szUniqueId2; }
    uint8_t GetState() const { return m_nState; }
    uint16_t GetWorld() const { return m_nWorld; }
    uint16_t GetSecondaryWorld() const { return m_nSecondaryWorld; }
    // The world that only this player's own tests accept.
    uint32_t GetUniqueWorld() const { return m_nId + kOwnWorldBase; }
    PlayerWorlds GetWorlds() const { return {m_nId, m_nWorld, m_nSecondaryWorld}; }
    // World 0, his world, his secondary world or his unique world.
    bool IsWorldCompatible(uint32_t world) const { return GetWorlds().IsWorldCompatible(world); }
    const CVector* GetPosition() const { return &m_vecPosition; }
    const CVector* GetSpeed() const { return &m_vecSpeed; }
    CVector GetAverageSpeed() const { return m_vecAverageSpeed; }
    float GetHeading() const { return m_fHeading; }
    uint8_t GetHealth() const { return m_nHealth; }
    uint8_t GetArmour() const { return m_nArmour; }
    uint8_t GetAlpha() const { return m_nAlpha; }
    uint8_t GetSkin() const { return m_nSkin; }
    uint8_t GetTeam() const { return m_nTeam; }
    uint32_t GetColour() const { return m_nColour; }
    int32_t GetMoney() const { return m_nMoney; }
    int32_t GetScore() const { return m_nScore; }
    uint8_t GetOptionByte() const { return m_nOptionByte; }
    uint8_t GetClientByte() const { return m_nClientByte; }
    double GetReportedNumber() const { return m_fReportedNumber; }
    uint8_t GetClassIndex() const { return m_nClassIndex; }
    uint16_t GetVehicleId() const { return m_nVehicleId; }
    uint16_t GetEntryVehicleId() const { return m_nEntryVehicleId; }
    uint8_t GetVehicleEntryState() const { return m_nVehicleEntryState; }
    // Passenger seat 0..7, or kDriverOrNoSeat.
    uint8_t GetEntrySeat() const { return m_nEntrySeat; }
    uint8_t GetPendingRemoval() const { return m_nPendingRemoval; }
    uint8_t GetDisconnectReason() const { return m_nDisconnectReason; }
    uint8_t GetSpectateTarget() const { return m_nSpectateTarget; }
    // From his last on-foot or in-car record.
    uint8_t GetSyncFlags() const { return m_nSyncFlags; }
    uint8_t GetAction() const { return m_nAction; }
    uint16_t GetKeys() const { return m_nKeys; }
    const CVector* GetAim1() const { return &m_vecAim1; }
    const CVector* GetAim2() const { return &m_vecAim2; }
    uint8_t GetWeapon() const { return m_nWeapon; }
    uint8_t GetWeaponSlot() const { return m_nWeaponSlot; }
    // What he holds in a weapon slot; 0 for a slot above 9.
    uint8_t GetSlotWeapon(uint32_t slot) const
    {
        return slot < kWeaponSlots ? m_anSlotWeapon[slot] : 0;
    }
    uint16_t GetSlotAmmo(uint32_t slot) const
    {
        return slot < kWeaponSlots ? m_anSlotAmmo[slot] : 0;
    }
    bool IsStandingOn(uint32_t value) const { return m_nStandingOn == value; }
    // The existing object he stands on, or null.
    CObject* GetStandingOnObject() const;
    bool IsSpawned() const { return m_bSpawned != 0; }
    bool IsAway() const { return m_bAway != 0; }
    bool IsCameraLocked() const { return m_bCameraLocked != 0; }
    bool IsClientFlagSet() const { return m_bClientFlag != 0; }
    bool IsDownloading() const { return m_bDownloading != 0; }
    bool IsEntryAckPending() const { return m_bEntryAckPending != 0; }
    bool IsAdmin() const { return m_bAdmin == 1; }
    bool HasWorldChanged() const { return m_bWorldChanged != 0; }
    uint16_t GetOptions() const { return m_nOptions; }
    bool HasOption(uint16_t mask) const { return (m_nOptions & mask) != 0; }
    bool HasOptionBit0() const { return HasOption(0x0001); }
    bool HasOptionBit1() const { return HasOption(0x0002); }
    bool HasOptionBit2() const { return HasOption(0x0004); }
    bool HasOptionBit3() const { return HasOption(0x0008); }
    bool HasOptionBit4() const { return HasOption(0x0010); }
    bool HasOptionBit5() const { return HasOption(0x0020); }
    bool HasOptionBit6() const { return HasOption(0x0040); }
    bool HasOptionBit12() const { return HasOption(0x1000); }
    // The connection's address as "a.b.c.d", cut to the buffer.
    void GetIPText(char* buffer, uint32_t size) const;

private:
    // Tests set the fields that only later work (vehicle entry) changes.
    friend struct CPlayerTestAccess;

    // Synchronisation steps (player_sync.cpp). TakeKeys,
    // TakeActionAndFlags and RaiseUpdate answer false when a plugin
    // removed him in their events, AcceptsRecord whether a record may go
    // on, BuildRelay whether there is anything to relay.
    bool AcceptsRecord();
    void TakeOnFootPosition(const OnFootSyncData& record);
    bool TakeKeys(uint16_t keys, bool keepGuardedKey);
    void TakeGuardedValue(uint8_t* field, uint8_t value, uint8_t changeKind, const char* what);
    bool TakeActionAndFlags(const OnFootSyncData& record);
    bool RaiseUpdate(int32_t kind);
    bool CanDriveInEntryWindow(uint16_t vehicleId, CVehicle* vehicle);
    bool CanRideInEntryWindow(uint16_t vehicleId, CVehicle* vehicle, uint8_t seat);
    bool BuildRelay(PlayerSyncRelay* relay);

    // Only through the virtual destructor: the leave sequence.
    ~CPlayer() override;

    void SendJoinSequence();
    // Frees the door and the seat he claimed in the vehicle; a claim that
    // does not match is reported and left.
    void ReleaseDoor(CVehicle& vehicle);
    void ReleaseSeat(CVehicle& vehicle);
    void ReportBrokenClaim(const char* code) const;
    // ResetToOnFoot (h), then his position raised by h again with its
    // message: a record that does not match his claims.
    void PutOnFoot(float height);
    // The completion of a claimed entry, once its record arrived.
    bool IsClaimStillHeld(const CVehicle& vehicle, uint8_t seatState) const;
    void CompleteEntry(CVehicle& vehicle);
    // Answers a refused request with 163.
    int32_t RefuseEntry(uint16_t vehicleId, const EntryCodes& codes, int32_t result) const;
    int32_t AcceptEntry(CVehicle& vehicle, const EntryCodes& codes);
    // His view rebuilt at once, after a teleport or a world change.
    void StreamNow();
    // Skin and team: stored; with send, to his observers and himself.
    void SetShownByte(uint8_t* field, uint8_t value, bool send, int32_t messageId);
    // Health and armour: stored; with send, to himself with a new change
    // sequence of that kind.
    void SetGuardedByte(uint8_t* field, uint8_t value, bool send, int32_t messageId,
                        uint8_t changeKind);
    void SendToSelf(const RakNet::BitStream& stream) const;
    void SendToObservers(const RakNet::BitStream& stream);
    void SendToObserversAndSelf(const RakNet::BitStream& stream);
    // A message without payload (177, 181, 182) to himself.
    void SendSignal(int32_t messageId) const;
    // Out of his vehicle, not spawned, in state none: false when a plugin
    // removed him meanwhile.
    bool LeaveLife();
    // Camera locked, no projectiles, out of the player grid and of every
    // view.
    void LeaveWorldView();
    // Gives him the spawn class's skin, team and colour with their
    // messages.
    void ShowClassLooks(const SpawnClass& spawnClass);
    // The first free projectile slot from the end, or -1.
    int32_t FindFreeProjectileSlot() const;
    bool IsProjectileLive(uint32_t slot) const;
    // How long the launch lives in ms, or 0 when it is not taken.
    uint32_t GetProjectileLifetime(uint8_t weapon) const;
    // Runs raise (a plugin event about him) with the player held. False
    // when a plugin removed him meanwhile: he may be destroyed then, and
    // the caller must not touch him again. A player who was pending
    // before stays as he was.
    template <class Raise>
    bool HoldAround(Raise&& raise)
    {
        bool wasPending = IsPendingDelete();
        ScopedEntityLock hold(this);
        raise();
        return !hold.Release() || wasPending;
    }

    // Not part of the wire data: the pool that holds him.
    CPlayerPool* m_pPool;

    uint8_t m_nId;
    uint32_t m_nKey;
    CSpatialGrid* m_pGrid;
    EntityLink m_GridLink;
    EntityLink m_PoolLink;
    uint32_t m_nLastSyncTime;
    uint32_t m_nNextChangeSeq;
    uint32_t m_nAckedChangeSeq;
    uint32_t m_anChangeSeq[kServerChangeKinds];
    uint32_t m_anChangeTime[kServerChangeKinds];
    uint32_t m_nLastShotTime;
    uint16_t m_nNextProjectileId;
    uint8_t m_anProjectileWeapon[kProjectileSlots];
    uint16_t m_anProjectileId[kProjectileSlots];
    uint32_t m_anProjectileExpiry[kProjectileSlots];
    uint32_t m_nLastBlipTime;
    uint8_t m_nPendingSync;
    uint8_t m_nState;
    uint8_t m_bSpawned;
    uint8_t m_bAway;
    uint8_t m_bClientFlag;
    uint8_t m_nSpectateTarget;
    uint8_t m_nPendingRemoval;
    uint16_t m_nWorld;
    uint16_t m_nSecondaryWorld;
    uint16_t m_nVehicleId;
    uint16_t m_nKeys;
    CVector m_vecPosition;
    CVector m_vecSpeed;
    float m_fHeading;
    CVector m_avecSpeedHistory[kSpeedSamples];
    CVector m_vecAverageSpeed;
    uint8_t m_bCameraLocked;
    CVector m_vecAim1;
    CVector m_vecAim2;
    uint8_t m_nAlpha;
    uint8_t m_nHealth;
    uint8_t m_nArmour;
    uint8_t m_nOptionByte;
    uint8_t m_nOnFootByte37;
    uint8_t m_nSyncFlags;
    uint8_t m_nAction;
    uint8_t m_nClientByte;
    uint8_t m_nWeapon;
    uint16_t m_nAmmo;
    uint8_t m_nWeaponSlot;
    uint8_t m_anSlotWeapon[kWeaponSlots];
    uint16_t m_anSlotAmmo[kWeaponSlots];
    uint8_t m_nSkin;
    uint8_t m_nTeam;
    uint8_t m_nClassIndex;
    uint32_t m_nColour;
    int32_t m_nMoney;
    int32_t m_nScore;
    CVector m_vecStandingOffset;
    uint16_t m_nStandingOn;
    uint8_t m_nVehicleEntryState;
    uint16_t m_nEntryVehicleId;
    uint32_t m_nEntryDeadline;
    uint8_t m_nEntryDoor;
    uint8_t m_nEntrySeat;
    uint8_t m_bEntryAckPending;
    uint32_t m_nEntryAckDeadline;
    uint8_t m_nDisconnectReason;
    uint8_t m_bAdmin;
    uint16_t m_nOptions;
    uint8_t m_bWorldChanged;
    uint8_t m_bDownloading;
    char m_szName[kMaxPlayerNameSize];
    char m_szUniqueId1[kUniqueIdSize];
    char m_szUniqueId2[kUniqueIdSize];
    double m_fReportedNumber;
    uint8_t m_bSpawnPending;
};
