// The player's side of vehicle entry: the request with its door and seat
// claims, its completion by the first matching driver or passenger record,
// its release, and putting him back on foot. The vehicle's doors and seats
// are written only here.
#include <BitStream.h>

#include "core/globals.h"
#include "core/server.h"
#include "core/server_output.h"
#include "entities/player.h"
#include "entities/player_pool.h"
#include "entities/vehicle.h"
#include "entities/vehicle_entry.h"
#include "entities/vehicle_pool.h"
#include "entities/vehicle_world.h"
#include "platform/tick.h"
#include "plugins/plugin_manager.h"
#include "shared/msg_vehicle_entry.h"
#include "shared/send_record.h"
#include "streaming/streamer.h"

namespace {

// After an accepted request his on-foot records are ignored this long, or
// until his client acknowledges the entry.
constexpr uint32_t kEntryAckWindow = 2000;
constexpr uint32_t kBrokenClaimColour = 0xFFFFFFFF;
// Heights by which a record that does not match his claims lifts him.
constexpr float kNoVehicleHeight = 0.0f;
constexpr float kNotDriverHeight = 1.0f;
constexpr float kMismatchHeight = 2.0f;

// Null before the server or its pool exists, so callers test the pool before using it.
CVehiclePool* Vehicles() { return g_pServer ? g_pServer->GetVehiclePool() : nullptr; }

// Carries the arguments of one announcement through the streamer's void pointer. It lives on the
// stack of AcceptEntry and does not own the vehicle, so neither pointer may be kept after the
// call.
struct EntryNotice {
    const CVehicle* vehicle;
    EntryCodes codes;
};

bool SendPlayerVehicleEntryCB(CPlayer* observer, CPlayer* player, void* arg)
{
    const EntryNotice& notice = *static_cast<const EntryNotice*>(arg);
    player->SendVehicleEntry(observer, *notice.vehicle, notice.codes.a, notice.codes.b,
                             notice.codes.kind);
    return true;
}

}  // namespace

// Looks the vehicle up by number on each call instead of keeping a pointer, so the result must be
// tested for null.
CVehicle* CPlayer::GetEntryVehicle() const
{
    CVehiclePool* pool = Vehicles();
    return pool ? pool->Get(m_nEntryVehicleId) : nullptr;
}

// The number he stands on may also name an object, in a range of its own, so one above the last
// vehicle number is turned away before the pool is asked.
CVehicle* CPlayer::GetStandingOnVehicle() const
{
    CVehiclePool* pool = Vehicles();
    return pool && m_nStandingOn <= kLastVehicleId ? pool->Get(m_nStandingOn) : nullptr;
}

// The request.

int32_t CPlayer::RequestEnterVehicle(uint16_t vehicleId, uint8_t codeA, uint8_t codeB,
                                     uint8_t kind, uint8_t placed)
{
    // A leaving player gets the code alone; the refusals below also send his client a message.
    if (IsPendingDelete())
        return ENTRY_PLAYER_LEAVING;
    EntryCodes codes{codeA, codeB, kind};
    if (!IsSpawned())
        return RefuseEntry(vehicleId, codes, ENTRY_NOT_SPAWNED);
    // Held to the end: plugins may remove him, or the vehicle, in the
    // events below.
    ScopedEntityLock holdSelf(this);
    // His old claims go before the new vehicle is even looked up, so a request that is then
    // refused has still cost him the seat he had.
    if (!ReleaseVehicle(true) || IsPendingDelete())
        return ENTRY_PLAYER_LEAVING;
    CVehiclePool* pool = Vehicles();
    CVehicle* vehicle = pool ? pool->Get(vehicleId) : nullptr;
    if (!vehicle || vehicle->IsWrecked() || vehicle->IsPendingDelete())
        return RefuseEntry(vehicleId, codes, ENTRY_NO_VEHICLE);
    EntryClaim claim;
    int32_t result = DecideEntryClaim(vehicle->GetModelClass(), vehicle->GetModel(), codes,
                                      placed != 0, &claim);
    if (result == ENTRY_ACCEPTED)
        result = ClaimEntrySeat(*vehicle, claim, m_nId);
    if (result != ENTRY_ACCEPTED)
        return RefuseEntry(vehicleId, codes, result);
    // 0 stands for no deadline: an entry whose deadline fell on the tick's
    // wrap would otherwise hold its seat and door until he left.
    m_nEntryDeadline = TickDueAfter(g_pServer->GetTick(), claim.timeLimit);
    // ReleaseVehicle finds the door and seat through these fields, so they must be set before the
    // plugin is asked: a refusal there undoes the claim through them.
    m_nVehicleEntryState = VEHICLE_ENTRY_ENTERING;
    m_nEntryVehicleId = vehicleId;
    m_nEntryDoor = claim.door;
    m_nEntrySeat = claim.seat;
    vehicle->MarkUsed();

    ScopedEntityLock holdVehicle(vehicle);
    // Plugins count the driver as 0 and passengers from 1, so a claim on passenger index 2 is
    // reported as seat 3.
    int32_t seat = claim.driver ? 0 : claim.seat + 1;
    bool allowed = !g_pPluginManager ||
                   g_pPluginManager->OnPlayerRequestEnterVehicle(m_nId, vehicleId, seat) != 0;
    // Removed: his destructor frees the claims.
    if (IsPendingDelete())
        return ENTRY_PLAYER_LEAVING;
    if (!allowed || vehicle->IsPendingDelete()) {
        // A vehicle deleted by a plugin that allowed the entry cannot be
        // entered either: it is answered as gone.
        ReleaseVehicle(false);
        return RefuseEntry(vehicleId, codes, allowed ? ENTRY_NO_VEHICLE : ENTRY_REFUSED_BY_PLUGIN);
    }
    return AcceptEntry(*vehicle, codes);
}

// Opens the acknowledgement window and announces the entry. Until the window closes, driver and
// passenger records count only when they match this claim. At tick 10000 the deadline is 12000.
int32_t CPlayer::AcceptEntry(CVehicle& vehicle, const EntryCodes& codes)
{
    m_bEntryAckPending = 1;
    m_nEntryAckDeadline = g_pServer->GetTick() + kEntryAckWindow;
    CStreamer* streamer = g_pServer->GetStreamer();
    // Comes before the entry messages, so that his client is given the vehicle before it is told
    // to enter it.
    if (streamer && !streamer->IsVehicleStreamed(this, &vehicle))
        streamer->StreamInVehicle(this, &vehicle);
    EntryNotice notice{&vehicle, codes};
    if (streamer)
        streamer->ForEachPlayerObserving(this, SendPlayerVehicleEntryCB, &notice);
    // His own copy is sent apart from the observers' and goes out even without a streamer.
    SendVehicleEntry(this, vehicle, codes.a, codes.b, codes.kind);
    return ENTRY_ACCEPTED;
}

// Hands the result back so that a caller can refuse and return in one statement. The message
// carries it as one byte, so the entry codes must fit in 0 to 255.
int32_t CPlayer::RefuseEntry(uint16_t vehicleId, const EntryCodes& codes, int32_t result) const
{
    MsgEnterVehicleRefused msg{m_nKey, vehicleId, codes.a, codes.b, codes.kind,
                               static_cast<uint8_t>(result)};
    SendRecord(m_nId, MSG_ENTER_VEHICLE_REFUSED, msg);
    return result;
}

void CPlayer::SendVehicleEntry(const CPlayer* receiver, const CVehicle& vehicle, uint8_t codeA,
                               uint8_t codeB, uint8_t kind) const
{
    MsgPlayerEnterVehicle msg{m_nKey, vehicle.GetId(), codeA, codeB, kind, receiver == this,
                              vehicle.GetRadio(), vehicle.IsRadioLocked() != 0};
    SendRecord(receiver->GetId(), MSG_PLAYER_ENTER_VEHICLE, msg);
}

// Returns 0 when the placement fails before a request is made, otherwise the negated result of
// RequestEnterVehicle. Room is made for the driver's seat alone; a taken passenger seat is left to
// the claim.
int32_t CPlayer::PutInVehicle(CVehicle& vehicle, int32_t seat, int32_t makeRoom, int32_t direct)
{
    EntryCodes codes;
    if (IsPendingDelete() || !GetPlacementCodes(vehicle.GetModelClass(), seat, direct != 0, &codes))
        return 0;
    ScopedEntityLock holdSelf(this);
    ScopedEntityLock holdVehicle(&vehicle);
    // Also true for a driver who is still entering, since his claim already holds the seat.
    if (seat == 0 && vehicle.GetDriverState() != VEHICLE_ENTRY_NONE) {
        if (makeRoom != 1)
            return 0;
        if (CPlayer* driver = FindVehiclePlayer(vehicle.GetDriver()))
            driver->ReleaseVehicle(true);
        // The old driver's exit event may have deleted either of the two.
        if (IsPendingDelete() || vehicle.IsPendingDelete())
            return 0;
    }
    return -RequestEnterVehicle(vehicle.GetId(), codes.a, codes.b, codes.kind, 1);
}

// Completion.

bool CPlayer::IsClaimStillHeld(const CVehicle& vehicle, uint8_t seatState) const
{
    // The player's fields and the vehicle's seat must both still say entering; one side alone does
    // not prove the claim.
    if (m_nEntryVehicleId != vehicle.GetId() || seatState != VEHICLE_ENTRY_ENTERING ||
        m_nVehicleEntryState != VEHICLE_ENTRY_ENTERING)
        return false;
    // The test for an entry without a door comes first, so that this marker is not used as a door
    // number.
    return m_nEntryDoor == kEntryWithoutDoor ||
           (vehicle.GetDoorState(m_nEntryDoor) == kDoorClaimed &&
            vehicle.GetDoorPlayer(m_nEntryDoor) == m_nId);
}

// Turns a claim into a seat taken. The door is freed without a look at its owner, so
// IsClaimStillHeld must have passed first. The caller still has to mark the vehicle's seat as
// inside. m_nEntryVehicleId keeps its value because ReleaseVehicle finds the vehicle by it.
void CPlayer::CompleteEntry(CVehicle& vehicle)
{
    if (m_nEntryDoor != kEntryWithoutDoor)
        vehicle.SetDoor(m_nEntryDoor, kDoorFree, kNoVehiclePlayer);
    m_nVehicleEntryState = VEHICLE_ENTRY_INSIDE;
    m_nEntryDoor = kNoEntryDoor;
    // Stops ProcessVehicleEntry from timing out an entry that has succeeded.
    m_nEntryDeadline = 0;
    m_nVehicleId = m_nEntryVehicleId;
}

// The first matching record completes the entry; later ones just pass. A failure puts him on foot
// with a height that depends on the cause: 0 for no vehicle, 1 when he is not its driver, 2 when
// his claim no longer matches.
bool CPlayer::ValidateDriverSync(CVehicle* vehicle)
{
    if (IsPendingDelete())
        return false;
    if (!vehicle || vehicle->GetDriver() != m_nId) {
        PutOnFoot(vehicle ? kNotDriverHeight : kNoVehicleHeight);
        return false;
    }
    // Within the acknowledgement window ApplyDriverSync validates the same record twice. The
    // second pass ends here, so the enter event is not raised again.
    if (vehicle->GetDriverState() == VEHICLE_ENTRY_INSIDE)
        return true;
    if (!IsClaimStillHeld(*vehicle, vehicle->GetDriverState())) {
        PutOnFoot(kMismatchHeight);
        return false;
    }
    CompleteEntry(*vehicle);
    // Marked before the event, so that a release made by a plugin there counts as an exit and not
    // as an abandoned entry.
    vehicle->SetDriverSeat(m_nId, VEHICLE_ENTRY_INSIDE);
    // The vehicle stays held until it has its new source: a deletion in the
    // event waits for that.
    ScopedEntityLock holdSelf(this);
    ScopedEntityLock holdVehicle(vehicle);
    if (g_pPluginManager)
        g_pPluginManager->OnPlayerEnterVehicle(m_nId, vehicle->GetId(), 0);
    vehicle->SetSyncType(VEHICLE_SYNC_DRIVER);
    vehicle->SetSyncSource(m_nId);
    return !IsPendingDelete() && !vehicle->IsPendingDelete();
}

// Takes the seat as an index from 0, one below the byte in the record: byte 3 arrives as 2, and
// the event reports 3 again.
bool CPlayer::ValidatePassengerSync(CVehicle* vehicle, int32_t seat)
{
    if (IsPendingDelete())
        return false;
    if (!vehicle) {
        PutOnFoot(kNoVehicleHeight);
        return false;
    }
    // The sign is tested before the cast, which would turn -1 into 4294967295.
    if (seat < 0 || seat >= static_cast<int32_t>(kPassengerSeats) ||
        vehicle->GetPassenger(static_cast<uint32_t>(seat)) != m_nId) {
        PutOnFoot(kMismatchHeight);
        return false;
    }
    uint32_t index = static_cast<uint32_t>(seat);
    const CVector& at = vehicle->GetPosition();
    // A passenger record brings no position, so he takes the vehicle's. This precedes the claim
    // check, so a mismatch puts him on foot from there.
    MovePosition(at.x, at.y, at.z);
    if (vehicle->GetPassengerState(index) == VEHICLE_ENTRY_INSIDE)
        return true;
    if (!IsClaimStillHeld(*vehicle, vehicle->GetPassengerState(index))) {
        PutOnFoot(kMismatchHeight);
        return false;
    }
    CompleteEntry(*vehicle);
    vehicle->SetPassengerSeat(index, m_nId, VEHICLE_ENTRY_INSIDE);
    uint32_t type = vehicle->GetSyncType();
    // A passenger becomes the source only when no driver or other passenger is one already,
    // whereas a completing driver takes over regardless.
    if (type != VEHICLE_SYNC_DRIVER && type != VEHICLE_SYNC_PASSENGER) {
        vehicle->SetSyncType(VEHICLE_SYNC_PASSENGER);
        vehicle->SetSyncSource(m_nId);
    }
    // Held so that the caller can tell whether a plugin deleted either.
    ScopedEntityLock holdSelf(this);
    ScopedEntityLock holdVehicle(vehicle);
    if (g_pPluginManager)
        g_pPluginManager->OnPlayerEnterVehicle(m_nId, vehicle->GetId(), seat + 1);
    return !IsPendingDelete() && !vehicle->IsPendingDelete();
}

// Runs two independent timers. The end of the acknowledgement window only lets on-foot records in
// again; the door and seat stay claimed until the entry's own deadline.
void CPlayer::ProcessVehicleEntry()
{
    uint32_t now = g_pServer->GetTick();
    if (m_nVehicleEntryState == VEHICLE_ENTRY_ENTERING && m_nEntryDeadline != 0 &&
        TickDeadlinePassed(now, m_nEntryDeadline) && !ReleaseVehicle(true))
        return;
    if (m_bEntryAckPending && TickDeadlinePassed(now, m_nEntryAckDeadline))
        m_bEntryAckPending = 0;
}

// Release.

bool CPlayer::ReleaseVehicle(bool notify)
{
    CVehicle* vehicle = GetEntryVehicle();
    // Kept because the fields are cleared before it is known whether this was an exit.
    uint8_t state = m_nVehicleEntryState;
    if (vehicle) {
        // Both helpers read the entry fields, so they must run before the reset below.
        ReleaseDoor(*vehicle);
        ReleaseSeat(*vehicle);
    }
    m_nVehicleId = 0;
    m_nVehicleEntryState = VEHICLE_ENTRY_NONE;
    m_nEntryVehicleId = 0;
    m_nEntryDeadline = 0;
    m_nEntryDoor = kNoEntryDoor;
    // Giving up an entry that never completed is no exit.
    if (!vehicle || state != VEHICLE_ENTRY_INSIDE)
        return true;
    uint32_t type = vehicle->GetSyncType();
    // His seat is already free here, so the vehicle no longer lists him in it when a new source is
    // chosen.
    if (vehicle->GetSyncSource() == m_nId &&
        (type == VEHICLE_SYNC_DRIVER || type == VEHICLE_SYNC_PASSENGER))
        vehicle->ChooseSyncSource();
    if (!notify || !g_pPluginManager)
        return true;
    // By the time the event runs his fields are clear, so a plugin that puts him into another
    // vehicle starts from a clean state. Callers stop when this returns false.
    uint16_t vehicleId = vehicle->GetId();
    return HoldAround([&] { g_pPluginManager->OnPlayerExitVehicle(m_nId, vehicleId); });
}

void CPlayer::ReleaseDoor(CVehicle& vehicle)
{
    // Frees the door only if the vehicle also names him as its claimant; a door held by someone
    // else is reported and left alone. The release goes on either way.
    if (m_nVehicleEntryState == VEHICLE_ENTRY_ENTERING && m_nEntryDoor < kVehicleDoors) {
        if (vehicle.GetDoorState(m_nEntryDoor) == kDoorClaimed &&
            vehicle.GetDoorPlayer(m_nEntryDoor) == m_nId)
            vehicle.SetDoor(m_nEntryDoor, kDoorFree, kNoVehiclePlayer);
        else
            ReportBrokenClaim("A9514D");
        return;
    }
    bool needsNoDoor = m_nVehicleEntryState == VEHICLE_ENTRY_INSIDE ||
                       (m_nVehicleEntryState == VEHICLE_ENTRY_ENTERING &&
                        m_nEntryDoor == kEntryWithoutDoor);
    if (!needsNoDoor)
        ReportBrokenClaim("X8454X");
}

void CPlayer::ReleaseSeat(CVehicle& vehicle)
{
    // One value stands for both driver and no seat, so the other branch asks the vehicle whether
    // he really is its driver.
    if (m_nEntrySeat != kDriverOrNoSeat) {
        if (vehicle.GetPassenger(m_nEntrySeat) == m_nId &&
            vehicle.GetPassengerState(m_nEntrySeat) != VEHICLE_ENTRY_NONE) {
            vehicle.SetPassengerSeat(m_nEntrySeat, kNoVehiclePlayer, VEHICLE_ENTRY_NONE);
            // Cleared last, because the calls above use it as the seat index.
            m_nEntrySeat = kDriverOrNoSeat;
        } else {
            ReportBrokenClaim("U5970H");
        }
    } else if (vehicle.GetDriver() == m_nId && vehicle.GetDriverState() != VEHICLE_ENTRY_NONE) {
        vehicle.SetDriverSeat(kNoVehiclePlayer, VEHICLE_ENTRY_NONE);
    } else {
        ReportBrokenClaim("Z1502Q");
    }
}

void CPlayer::ReportBrokenClaim(const char* code) const
{
    ServerChatLine(kBrokenClaimColour, "%u (%s) %u Broken %s", static_cast<uint32_t>(m_nId),
                   m_szName, static_cast<uint32_t>(m_nVehicleId), code);
}

// On foot.

bool CPlayer::ResetToOnFoot(float height)
{
    if (IsPendingDelete())
        return true;
    return HoldAround([&] {
        // A return in here leaves only the lambda. The exit event may delete him, and then nothing
        // more is changed.
        if (!ReleaseVehicle(true) || IsPendingDelete())
            return;
        m_nAction = 0;
        SelectFist();
        m_vecSpeed = CVector();
        CVector at = m_vecPosition;
        MovePosition(at.x, at.y, at.z + height);
        // Lets the next Process relay the new state to his observers without waiting for a record
        // from his client.
        m_nPendingSync = SYNC_KIND_ON_FOOT;
        if (!SetState(PLAYER_STATE_ON_FOOT) || IsPendingDelete())
            return;
        if (g_pPluginManager)
            g_pPluginManager->OnPlayerUpdate(m_nId, 0);
    });
}

void CPlayer::PutOnFoot(float height)
{
    if (!ResetToOnFoot(height))
        return;
    // Read afresh, because plugins may have moved him in the events of the reset.
    CVector at = m_vecPosition;
    SetPosition(at.x, at.y, at.z + height, true);
}
