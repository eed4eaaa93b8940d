// The player's synchronisation: the four records his client reports, the
// rules that keep health, armour, weapons and ammunition at what the server
// granted (quiet while a change of the server is still on its way), the
// relay of the accepted state to his observers, the far-player blips and
// his per-frame update.
#include <BitStream.h>

#include "core/globals.h"
#include "core/server.h"
#include "core/server_output.h"
#include "entities/object.h"
#include "entities/object_pool.h"
#include "entities/player.h"
#include "entities/player_pool.h"
#include "entities/quaternion.h"
#include "entities/sync_values.h"
#include "entities/vehicle.h"
#include "entities/vehicle_pool.h"
#include "platform/tick.h"
#include "plugins/plugin_manager.h"
#include "shared/msg_player_sync.h"
#include "shared/send_record.h"
#include "streaming/streamer.h"
#include "world/custom_weapons.h"

// Built once per relay and shared by every observer: the message as it
// stands, and for an on-foot player on a carrier the same message with his
// offset in place of his position, for observers who hold the carrier.
struct PlayerSyncRelay {
    uint8_t m_nKind = SYNC_KIND_NONE;
    RakNet::BitStream m_Message;
    RakNet::BitStream m_OffsetMessage;
    const CVehicle* m_pCarrierVehicle = nullptr;
    const CObject* m_pCarrierObject = nullptr;
    // Kinds 3 and 4: the vehicle, null when it no longer exists.
    const CVehicle* m_pVehicle = nullptr;
};

namespace {

constexpr uint32_t kChangeSettleMs = 3000;
constexpr uint32_t kAwayAfterMs = 4000;
constexpr uint32_t kBlipIntervalMs = 1500;
// A game key that a player may hold only with the server's leave.
constexpr uint16_t kGuardedKey = 0x0200;
constexpr uint16_t kOnFootKeyOption = 0x0040;
constexpr uint16_t kDrivingKeyOptions = 0x0040 | 0x0002;
// Never checked against the slots: its ammunition is the client's own.
constexpr uint8_t kUncheckedWeapon = 34;
constexpr uint8_t kFlagBit0 = 0x01;
constexpr uint8_t kFlagBit1 = 0x02;

CStreamer* Streamer() { return g_pServer->GetStreamer(); }

CVehicle* VehicleById(uint32_t id)
{
    CVehiclePool* pool = g_pServer->GetVehiclePool();
    return pool ? pool->Get(id) : nullptr;
}

CObject* CarrierObject(uint16_t carrier)
{
    CObjectPool* pool = g_pServer->GetObjectPool();
    if (!pool || carrier < kFirstCarrierObject || carrier > kLastCarrierObject)
        return nullptr;
    return pool->Get(carrier - kFirstCarrierObject);
}

CVehicle* CarrierVehicle(uint16_t carrier)
{
    if (carrier < kFirstCarrierVehicle || carrier > kLastCarrierVehicle)
        return nullptr;
    return VehicleById(carrier);
}

OnFootSyncData FiniteOnFoot(const OnFootSyncData& record)
{
    OnFootSyncData finite = record;
    finite.m_vecPosition = FiniteOrZero(record.m_vecPosition);
    finite.m_fHeading = FiniteOrZero(record.m_fHeading);
    finite.m_vecSpeed = FiniteOrZero(record.m_vecSpeed);
    return finite;
}

bool SendPlayerSyncCB(CPlayer* observer, CPlayer* player, void* arg)
{
    player->SendSync(observer, *static_cast<const PlayerSyncRelay*>(arg));
    return true;
}

}  // namespace

// The change sequence.

void CPlayer::AcknowledgeSequence(uint32_t sequence)
{
    if (sequence > m_nAckedChangeSeq)
        m_nAckedChangeSeq = sequence;
}

bool CPlayer::IsServerChangeSettled(uint8_t kind) const
{
    if (kind >= kServerChangeKinds)
        return true;
    return TickPassed(g_pServer->GetTick(), m_anChangeTime[kind], kChangeSettleMs) ||
           m_nAckedChangeSeq >= m_anChangeSeq[kind];
}

// Activity.

void CPlayer::MarkActive()
{
    m_nLastSyncTime = g_pServer->GetTick();
    if (!m_bAway)
        return;
    m_bAway = 0;
    if (g_pPluginManager)
        HoldAround([&] { g_pPluginManager->OnPlayerAwayChange(m_nId, 0); });
}

void CPlayer::UpdateAwayTimer()
{
    if (m_bAway || !TickPassed(g_pServer->GetTick(), m_nLastSyncTime, kAwayAfterMs))
        return;
    m_bAway = 1;
    if (g_pPluginManager)
        HoldAround([&] { g_pPluginManager->OnPlayerAwayChange(m_nId, 1); });
}

// The records.

void CPlayer::ApplyOnFootSync(const OnFootSyncData& received, bool fireUpdate)
{
    ScopedEntityLock hold(this);
    if (!AcceptsRecord() || m_bEntryAckPending)
        return;
    // An on-foot record takes him out of the vehicle he sits in; one he is
    // still entering keeps his claims.
    if (m_nEntryVehicleId != 0 && m_nVehicleEntryState == VEHICLE_ENTRY_INSIDE &&
        (!ReleaseVehicle(true) || IsPendingDelete()))
        return;
    OnFootSyncData record = FiniteOnFoot(received);
    TakeOnFootPosition(record);
    m_fHeading = record.m_fHeading;
    m_vecSpeed = record.m_vecSpeed;
    if (!TakeKeys(record.m_nKeys, HasOption(kOnFootKeyOption)))
        return;
    PushSpeedSample(m_vecSpeed);
    // A kick decided here does not stop the rest of the record.
    TakeGuardedValue(&m_nHealth, record.m_nHealth, SERVER_CHANGE_HEALTH, "health");
    TakeGuardedValue(&m_nArmour, record.m_nArmour, SERVER_CHANGE_ARMOUR, "armour");
    if (!TakeActionAndFlags(record))
        return;
    m_nWeapon = record.m_nWeapon;
    m_nAmmo = record.m_nAmmo;
    CheckWeaponSync();
    m_nPendingSync = SYNC_KIND_ON_FOOT;
    if (!SetState(PLAYER_STATE_ON_FOOT) || IsPendingDelete() || !fireUpdate)
        return;
    RaiseUpdate(0);
}

void CPlayer::ApplyAimSync(const OnFootSyncData& record, const AimSyncData& aim)
{
    ScopedEntityLock hold(this);
    if (!AcceptsRecord() || m_bEntryAckPending)
        return;
    ApplyOnFootSync(record, false);
    if (IsPendingDelete())
        return;
    m_vecAim1 = FiniteOrZero(aim.m_vecAim1);
    m_vecAim2 = FiniteOrZero(aim.m_vecAim2);
    m_nPendingSync = SYNC_KIND_AIM;
    if (!SetState(PLAYER_STATE_AIM) || IsPendingDelete())
        return;
    RaiseUpdate(1);
}

void CPlayer::ApplyDriverSync(const InCarSyncData& record, VehicleSyncData& vehicleRecord)
{
    ScopedEntityLock hold(this);
    if (!AcceptsRecord())
        return;
    // Held across the validation and the record: plugins may delete it in
    // the events on the way.
    CVehicle* vehicle = VehicleById(record.m_nVehicleId);
    ScopedEntityLock holdVehicle(vehicle);
    if (m_bEntryAckPending && !CanDriveInEntryWindow(record.m_nVehicleId, vehicle))
        return;
    if (IsPendingDelete())
        return;
    KeepVehicleRecordFinite(vehicleRecord, vehicle);
    bool keepKey = (m_nOptions & kDrivingKeyOptions) == kDrivingKeyOptions &&
                   !g_pServer->GetWorldOptionBit6();
    if (!TakeKeys(record.m_nKeys, keepKey))
        return;
    m_nHealth = record.m_nHealth;
    m_nArmour = record.m_nArmour;
    CVector position = vehicleRecord.m_vecPosition;
    MovePosition(position.x, position.y, position.z);
    m_nWeapon = record.m_nWeapon;
    m_nAmmo = record.m_nAmmo;
    CheckWeaponSync();
    // A failed validation has put him on foot.
    if (!ValidateDriverSync(vehicle))
        return;
    m_nPendingSync = SYNC_KIND_DRIVER;
    vehicle->ApplySync(m_nId, vehicleRecord);
    vehicle->MarkUsed();
    if (!SetState(PLAYER_STATE_DRIVER) || IsPendingDelete())
        return;
    RaiseUpdate(2);
}

void CPlayer::ApplyPassengerSync(const PassengerSyncData& record)
{
    ScopedEntityLock hold(this);
    if (!AcceptsRecord())
        return;
    CVehicle* vehicle = VehicleById(record.m_nVehicleId);
    ScopedEntityLock holdVehicle(vehicle);
    if (m_bEntryAckPending && !CanRideInEntryWindow(record.m_nVehicleId, vehicle, record.m_nSeat))
        return;
    if (IsPendingDelete())
        return;
    m_nHealth = record.m_nHealth;
    m_nArmour = record.m_nArmour;
    SelectFist();
    // Seat byte 0 names no seat and fails the validation.
    if (!ValidatePassengerSync(vehicle, static_cast<int32_t>(record.m_nSeat) - 1))
        return;
    m_nPendingSync = SYNC_KIND_PASSENGER;
    if (!SetState(PLAYER_STATE_PASSENGER) || IsPendingDelete())
        return;
    vehicle->MarkUsed();
    RaiseUpdate(3);
}

// Steps of the records.

// Every record marks him active; only a spawned player who stays goes on.
bool CPlayer::AcceptsRecord()
{
    MarkActive();
    return !IsPendingDelete() && m_bSpawned;
}

void CPlayer::TakeOnFootPosition(const OnFootSyncData& record)
{
    const CVector& offset = record.m_vecPosition;
    CVector at = offset;
    uint16_t carrier = 0;
    if (CVehicle* vehicle = CarrierVehicle(record.m_nStandingOn)) {
        at = vehicle->GetRotation().Rotated(offset) + vehicle->GetPosition();
        carrier = record.m_nStandingOn;
    } else if (CObject* object = CarrierObject(record.m_nStandingOn)) {
        CQuaternion rotation = object->UpdateRotation();
        at = rotation.Rotated(offset) + object->UpdatePosition();
        carrier = record.m_nStandingOn;
    }
    if (carrier != 0)
        m_vecStandingOffset = offset;
    m_nStandingOn = carrier;
    MovePosition(at.x, at.y, at.z);
}

// The event compares the stored, masked keys with the raw ones, so a
// client that keeps sending the guarded key without leave raises it on
// every record.
bool CPlayer::TakeKeys(uint16_t keys, bool keepGuardedKey)
{
    if (m_nKeys != keys && g_pPluginManager) {
        g_pPluginManager->OnPlayerKeysChange(m_nId, m_nKeys, keys);
        if (IsPendingDelete())
            return false;
    }
    m_nKeys = keys;
    if (!keepGuardedKey)
        m_nKeys &= static_cast<uint16_t>(~kGuardedKey);
    return true;
}

// While a change of the server is on its way the server's value stands.
// A rise is never taken; with the rule checks on it is a kick.
void CPlayer::TakeGuardedValue(uint8_t* field, uint8_t value, uint8_t changeKind,
                               const char* what)
{
    if (!IsServerChangeSettled(changeKind))
        return;
    if (value <= *field) {
        *field = value;
        return;
    }
    if (g_pServer->IsAntiCheatOff())
        return;
    ServerLogLine("Kicking player '%s' (%d), %s increased from %d to %d.", m_szName,
                  static_cast<int>(m_nId), what, static_cast<int>(*field),
                  static_cast<int>(value));
    m_nPendingRemoval = REMOVAL_KICK;
}

bool CPlayer::TakeActionAndFlags(const OnFootSyncData& record)
{
    if (m_nAction != record.m_nAction && g_pPluginManager) {
        g_pPluginManager->OnPlayerActionChange(m_nId, m_nAction, record.m_nAction);
        if (IsPendingDelete())
            return false;
    }
    m_nAction = record.m_nAction;
    m_nOnFootByte37 = record.m_nByte37;
    uint8_t changed = m_nSyncFlags ^ record.m_nFlags;
    if (changed != 0 && g_pPluginManager) {
        if (changed & kFlagBit0) {
            g_pPluginManager->OnPlayerSyncFlag0Change(m_nId, record.m_nFlags & kFlagBit0);
            if (IsPendingDelete())
                return false;
        }
        if (changed & kFlagBit1) {
            g_pPluginManager->OnPlayerSyncFlag1Change(m_nId, (record.m_nFlags & kFlagBit1) ? 1 : 0);
            if (IsPendingDelete())
                return false;
        }
    }
    m_nSyncFlags = record.m_nFlags;
    return true;
}

bool CPlayer::RaiseUpdate(int32_t kind)
{
    if (g_pPluginManager)
        g_pPluginManager->OnPlayerUpdate(m_nId, kind);
    return !IsPendingDelete();
}

bool CPlayer::CanDriveInEntryWindow(uint16_t vehicleId, CVehicle* vehicle)
{
    return vehicleId == m_nEntryVehicleId && vehicle && vehicle->GetDriver() == m_nId &&
           ValidateDriverSync(vehicle);
}

bool CPlayer::CanRideInEntryWindow(uint16_t vehicleId, CVehicle* vehicle, uint8_t seat)
{
    if (vehicleId != m_nEntryVehicleId || !vehicle || seat < 1 || seat > kPassengerSeats)
        return false;
    uint32_t index = seat - 1u;
    return vehicle->GetPassenger(index) == m_nId &&
           ValidatePassengerSync(vehicle, static_cast<int32_t>(index));
}

// The weapon rule, whatever the rule-check switch says.

void CPlayer::CheckWeaponSync()
{
    for (uint32_t slot = 1; slot < kWeaponSlots; ++slot) {
        if (m_anSlotAmmo[slot] == 0)
            m_anSlotWeapon[slot] = 0;
    }
    int32_t found = GetSlotForWeapon(m_nWeapon);
    // A weapon of no slot never reaches the slot arrays.
    if (!IsWeaponSlot(found)) {
        SelectFist();
        return;
    }
    uint32_t slot = static_cast<uint32_t>(found);
    m_nWeaponSlot = static_cast<uint8_t>(slot);
    if (m_nWeapon != kUncheckedWeapon) {
        if (!IsServerChangeSettled(SERVER_CHANGE_WEAPONS)) {
            m_nAmmo = m_anSlotAmmo[slot];
            m_nWeapon = m_anSlotWeapon[slot];
        } else if (m_nWeapon != m_anSlotWeapon[slot]) {
            // A weapon without ammunition is one he dropped, not one he got.
            if (m_nAmmo != 0) {
                ServerLogLine("Kicking player '%s' (%d), acquired weapon %d.", m_szName,
                              static_cast<int>(m_nId), static_cast<int>(m_nWeapon));
                m_nPendingRemoval = REMOVAL_KICK;
            }
            SelectFist();
            return;
        } else if (slot != 0 && m_nAmmo > m_anSlotAmmo[slot]) {
            ServerLogLine("Kicking player '%s' (%d), weapon %d ammo increased from %d to %d.",
                          m_szName, static_cast<int>(m_nId), static_cast<int>(m_nWeapon),
                          static_cast<int>(m_anSlotAmmo[slot]), static_cast<int>(m_nAmmo));
            m_nPendingRemoval = REMOVAL_KICK;
            m_nAmmo = m_anSlotAmmo[slot];
        }
    }
    m_anSlotWeapon[slot] = m_nWeapon;
    m_anSlotAmmo[slot] = m_nAmmo;
}

// The relay: records built from his own fields, not from what his client
// sent.

bool CPlayer::BuildRelay(PlayerSyncRelay* relay)
{
    relay->m_nKind = m_nPendingSync;
    uint16_t ammo = GetSlotAmmo(m_nWeaponSlot);
    switch (m_nPendingSync) {
    case SYNC_KIND_ON_FOOT:
    case SYNC_KIND_AIM: {
        OnFootSyncData record{m_vecPosition, m_fHeading,  m_vecSpeed,       m_nKeys,
                              m_nStandingOn, ammo,        m_nHealth,        m_nArmour,
                              m_nAction,     m_nOnFootByte37, m_nWeapon,    m_nSyncFlags};
        int32_t id = m_nPendingSync == SYNC_KIND_AIM ? MSG_AIM_SYNC : MSG_ONFOOT_SYNC;
        auto build = [&](RakNet::BitStream* stream) {
            if (id == MSG_AIM_SYNC)
                BuildRecordMessage(stream, id, MsgAimRelay{m_nId, record, {m_vecAim1, m_vecAim2}});
            else
                BuildRecordMessage(stream, id, MsgOnFootRelay{m_nId, record});
        };
        build(&relay->m_Message);
        relay->m_pCarrierVehicle = CarrierVehicle(m_nStandingOn);
        relay->m_pCarrierObject = relay->m_pCarrierVehicle ? nullptr : CarrierObject(m_nStandingOn);
        if (relay->m_pCarrierVehicle || relay->m_pCarrierObject) {
            record.m_vecPosition = m_vecStandingOffset;
            build(&relay->m_OffsetMessage);
        }
        return true;
    }
    case SYNC_KIND_DRIVER: {
        CVehicle* vehicle = VehicleById(m_nVehicleId);
        if (!vehicle)
            return false;
        MsgDriverRelay msg{m_nId, {m_nKeys, m_nVehicleId, ammo, m_nHealth, m_nArmour, m_nWeapon}, {}};
        vehicle->FillSyncRecord(msg.m_Vehicle);
        BuildRecordMessage(&relay->m_Message, MSG_DRIVER_SYNC, msg);
        relay->m_pVehicle = vehicle;
        return true;
    }
    case SYNC_KIND_PASSENGER: {
        uint8_t seat = static_cast<uint8_t>(m_nEntrySeat + 1);
        BuildRecordMessage(&relay->m_Message, MSG_PASSENGER_SYNC,
                           MsgPassengerRelay{m_nId, {m_nVehicleId, m_nHealth, m_nArmour, seat}});
        relay->m_pVehicle = VehicleById(m_nVehicleId);
        return true;
    }
    default:
        return false;
    }
}

void CPlayer::RelaySync()
{
    CStreamer* streamer = Streamer();
    if (IsPendingDelete() || !streamer)
        return;
    PlayerSyncRelay relay;
    if (BuildRelay(&relay))
        streamer->ForEachPlayerObserving(this, SendPlayerSyncCB, &relay);
}

// The receiver's own view decides: he gets the offset form only when his
// client holds the carrier to place it on, and in-car records only for a
// vehicle his client holds.
void CPlayer::SendSync(CPlayer* receiver, const PlayerSyncRelay& relay) const
{
    CStreamer* streamer = Streamer();
    if (!streamer || !g_pNetworkManager || relay.m_nKind == SYNC_KIND_NONE)
        return;
    const RakNet::BitStream* message = &relay.m_Message;
    if (relay.m_nKind == SYNC_KIND_ON_FOOT || relay.m_nKind == SYNC_KIND_AIM) {
        bool onCarrier =
            (relay.m_pCarrierVehicle &&
             streamer->IsVehicleStreamed(receiver, relay.m_pCarrierVehicle)) ||
            (relay.m_pCarrierObject && streamer->IsObjectStreamed(receiver, relay.m_pCarrierObject));
        if (onCarrier)
            message = &relay.m_OffsetMessage;
    } else if (relay.m_pVehicle && !streamer->IsVehicleStreamed(receiver, relay.m_pVehicle)) {
        return;
    }
    g_pNetworkManager->Send(receiver->GetId(), *message);
}

// Only his exact world counts: the secondary and unique worlds do not.
void CPlayer::SendFarPlayerBlips()
{
    CStreamer* streamer = Streamer();
    if (!streamer)
        return;
    MsgFarPlayers msg;
    const EntityLink* head = m_pPool->GetList();
    for (const EntityLink* link = head->m_pNext; link != head; link = link->m_pNext) {
        const CPlayer* other = static_cast<const CPlayer*>(link->m_pOwner);
        if (other == this || other->IsPendingDelete() || !other->IsSpawned() ||
            other->m_nWorld != m_nWorld || streamer->IsPlayerStreamed(this, other))
            continue;
        msg.Add(FarPlayerBlip::Of(other->m_nId, other->m_vecPosition));
    }
    if (msg.m_nCount > 0 || m_bWorldChanged)
        SendRecord(m_nId, MSG_FAR_PLAYERS, msg);
    m_bWorldChanged = 0;
}

// The update.

void CPlayer::Process()
{
    if (IsPendingDelete())
        return;
    ScopedEntityLock hold(this);
    ProcessVehicleEntry();
    if (IsPendingDelete())
        return;
    if (m_bSpawned && m_nPendingSync != SYNC_KIND_NONE) {
        RelaySync();
        m_nPendingSync = SYNC_KIND_NONE;
    }
    uint32_t now = g_pServer->GetTick();
    if (TickPassed(now, m_nLastBlipTime, kBlipIntervalMs)) {
        SendFarPlayerBlips();
        m_nLastBlipTime = now;
    }
    UpdateAwayTimer();
}
