// The vehicle's lifecycle: construction at its spawn position, the
// destructor, its seats and doors, the predicates on its use, and the
// messages that stream it in and out for one player.
#include "entities/vehicle.h"

#include <BitStream.h>

#include <random>

#include "core/globals.h"
#include "core/server.h"
#include "entities/player.h"
#include "entities/player_pool.h"
#include "entities/vehicle_pool.h"
#include "entities/vehicle_world.h"
#include "shared/msg_vehicle.h"
#include "shared/send_record.h"
#include "streaming/streamer.h"

namespace {

constexpr uint8_t kModelsOfClass2[] = {136, 160, 176, 182, 183, 184, 190, 202, 203, 214, 223};
constexpr uint8_t kModelsOfClass1[] = {166, 178, 191, 192, 193, 198};
constexpr uint8_t kWreckFlag = 0x80;
constexpr uint8_t kRadioStations = 10;   // drawn from 0..9,
constexpr uint8_t kUnusedStation = 9;    // where 9 is not a station of the game
constexpr uint8_t kStationInsteadOf9 = 10;

// N is deduced from the array, so lists of different lengths share this search without passing a
// size.
template <size_t N>
bool IsListed(const uint8_t (&models)[N], uint8_t model)
{
    for (uint8_t listed : models) {
        if (listed == model)
            return true;
    }
    return false;
}

uint8_t DrawRadioStation()
{
    // Seeded once, from the tick at the first draw; later vehicles continue the same sequence.
    static std::minstd_rand s_Random(CServer::GetSystemTick());
    // The remainder is 0 to 9 and a 9 is swapped for 10, so the results are 0 to 8 and 10.
    uint8_t station = static_cast<uint8_t>(s_Random() % kRadioStations);
    return station == kUnusedStation ? kStationInsteadOf9 : station;
}

}  // namespace

// The constructor joins the pool's list, gives the fields their starting values, places the
// vehicle and only then shows it to the streamer. Keep that order: the streamer update must find
// the position, rotation and empty seats already set.
CVehicle::CVehicle(VehicleSlots& slots, uint32_t id, uint8_t model, int32_t world, float x,
                   float y, float z, float angle, uint8_t colour1, uint8_t colour2)
    : m_pSlots(&slots), m_nId(static_cast<uint16_t>(id)), m_nModel(model)
{
    m_pSlots->AddToList(this, m_PoolLink);
    CStreamer* streamer = VehicleStreamer();
    // Without a streamer the grid stays null, which the destructor tests for.
    m_pGrid = streamer ? streamer->GetVehicleGrid() : nullptr;

    // World numbers start at 1, so 0 and negative values become 1.
    m_nWorld = world < 1 ? 1 : static_cast<uint16_t>(world);
    m_vecSpawnPosition = CVector(x, y, z);
    CServer::ClampToWorld(&m_vecSpawnPosition);
    m_nColour1 = colour1;
    m_nColour2 = colour2;
    m_nRadio = DrawRadioStation();
    m_bRadioLocked = 0;
    // Only the Z angle is filled, so the vehicle spawns turned about the Z axis with no tilt.
    m_quatSpawnRotation.SetFromEuler(CVector(0.0f, 0.0f, angle));

    m_nModelClass = GetModelClassOf(model);
    m_bWrecked = 0;
    m_nStatusByte = 0;
    m_nRespawnAt = 0;
    m_nSpawnCount = 0;
    m_bLocked = 0;
    m_nDamageData = 0;
    m_nDamageHoldUntil = 0;
    m_fHealth = kVehicleFullHealth;
    m_bDriverUpdatePending = 0;
    m_bUnoccupiedUpdatePending = 0;
    m_nSyncType = VEHICLE_SYNC_NONE;
    m_nSyncSource = kNoVehiclePlayer;
    m_nFlags = 0;
    m_nSyncExtra = 0;
    m_nLastHeightCheck = 0;
    m_bJustRespawned = 0;
    m_nIdleRespawnTime = 0;
    m_bRespawnFlag = 0;
    m_nRespawnFlagSince = 0;
    m_afSyncFloats[0] = m_afSyncFloats[1] = 0.0f;
    for (uint32_t door = 0; door < kVehicleDoors; ++door)
        SetDoor(door, kDoorFree, kNoVehiclePlayer);
    SetDriverSeat(kNoVehiclePlayer, VEHICLE_ENTRY_NONE);
    for (uint32_t seat = 0; seat < kPassengerSeats; ++seat)
        SetPassengerSeat(seat, kNoVehiclePlayer, VEHICLE_ENTRY_NONE);
    MarkUsed();

    SetRotationQuat(m_quatSpawnRotation, false);
    SetPositionVec(m_vecSpawnPosition, true, false);
    // The players near it get it before the plugins hear of it.
    if (streamer)
        streamer->UpdateVehicle(this);
}

// The grid and the streamer let go first, while the vehicle still has its list entry and its slot.
// The slot is given up last, after the change has been raised under the same id.
CVehicle::~CVehicle()
{
    if (m_pGrid)
        m_pGrid->Remove(m_GridLink);
    // Its occupants leave it with their exit events, its viewers lose it.
    if (CStreamer* streamer = VehicleStreamer())
        streamer->RemoveVehicle(this);
    m_pSlots->RaiseChange(m_nId, true);
    m_pSlots->RemoveFromList(m_PoolLink);
    m_pSlots->ClearSlot(m_nId);
}

// A model in neither list is class 0: 136 gives 2, 166 gives 1 and 100 gives 0.
int32_t CVehicle::GetModelClassOf(uint8_t model)
{
    if (IsListed(kModelsOfClass2, model))
        return 2;
    return IsListed(kModelsOfClass1, model) ? 1 : 0;
}

void CVehicle::GetColours(uint8_t* colour1, uint8_t* colour2) const
{
    // Either pointer may be null when the caller wants just one of the colours.
    if (colour1)
        *colour1 = m_nColour1;
    if (colour2)
        *colour2 = m_nColour2;
}

uint32_t CVehicle::GetDamageField(uint32_t index) const
{
    // Each field is two bits wide: index 3 shifts by 6 and reads bits 6 and 7. The remainder keeps
    // the shift below 32, as a wider one is undefined, so index 16 wraps round to field 0.
    return (m_nDamageData >> ((2 * index) % 32)) & 3;
}

uint32_t CVehicle::GetDamageFieldAt22(uint32_t index) const
{
    // The same two-bit fields counted from bit 22: index 4 reads the top two bits, 30 and 31, and
    // index 5 wraps to bit 0.
    return (m_nDamageData >> ((22 + 2 * index) % 32)) & 3;
}

// Seats and doors.

uint8_t CVehicle::GetPassenger(uint32_t index) const
{
    return index < kPassengerSeats ? m_anPassenger[index] : kNoVehiclePlayer;
}

uint8_t CVehicle::GetPassengerState(uint32_t index) const
{
    if (index >= kPassengerSeats)
        return VEHICLE_ENTRY_NONE;
    return m_anPassengerState[index];
}

// Seat 0 is the driver and seat n is passenger n - 1, so seat 1 reads m_anPassenger[0]. A seat
// past the last one is answered by GetPassenger as holding nobody.
uint8_t CVehicle::GetOccupant(uint32_t seat) const
{
    return seat == 0 ? m_nDriver : GetPassenger(seat - 1);
}

uint8_t CVehicle::GetOccupantState(uint32_t seat) const
{
    return seat == 0 ? m_nDriverState : GetPassengerState(seat - 1);
}

uint8_t CVehicle::GetDoorState(uint32_t door) const
{
    // A door number out of range reads as free, matching the kNoVehiclePlayer that GetDoorPlayer
    // gives for it.
    return door < kVehicleDoors ? m_anDoorState[door] : kDoorFree;
}

uint8_t CVehicle::GetDoorPlayer(uint32_t door) const
{
    return door < kVehicleDoors ? m_anDoorPlayer[door] : kNoVehiclePlayer;
}

// Player and entry state are written together because HasSeatedDriver judges by both.
void CVehicle::SetDriverSeat(uint8_t player, uint8_t state)
{
    m_nDriver = player;
    m_nDriverState = state;
}

void CVehicle::SetPassengerSeat(uint32_t index, uint8_t player, uint8_t state)
{
    // Writes past the last seat are dropped, the counterpart of the empty answer the getters give.
    if (index >= kPassengerSeats)
        return;
    m_anPassenger[index] = player;
    m_anPassengerState[index] = state;
}

void CVehicle::SetDoor(uint32_t door, uint8_t state, uint8_t player)
{
    if (door >= kVehicleDoors)
        return;
    m_anDoorState[door] = state;
    m_anDoorPlayer[door] = player;
}

bool CVehicle::HasSeatedDriver() const
{
    // An id in the driver's seat is not enough: any entry state other than VEHICLE_ENTRY_INSIDE
    // does not count as seated.
    return m_nDriver != kNoVehiclePlayer && m_nDriverState == VEHICLE_ENTRY_INSIDE;
}

// Use.

bool CVehicle::IsStoodOn() const
{
    const CPlayerPool* pool = g_pServer->GetPlayerPool();
    if (!pool)
        return false;
    const EntityLink* head = pool->GetList();
    // The list is a ring whose head carries no player, so the walk stops on coming back to the
    // head, and at once when the list is empty.
    for (const EntityLink* link = head->m_pNext; link != head; link = link->m_pNext) {
        if (static_cast<const CPlayer*>(link->m_pOwner)->IsStandingOn(m_nId))
            return true;
    }
    return false;
}

bool CVehicle::IsInUse() const
{
    // A vehicle synced by a nearby player is in use only while someone stands on it. Any sync type
    // not named here counts as use, including one added later.
    switch (m_nSyncType) {
    case VEHICLE_SYNC_NONE:
        return false;
    case VEHICLE_SYNC_NEARBY:
        return IsStoodOn();
    default:
        return true;
    }
}

bool CVehicle::IsControlledBy(const CPlayer* player) const
{
    // A null player passes as in control. Otherwise both must match: the vehicle he is entered in
    // and the sync source recorded here.
    return !player || (player->GetEntryVehicleId() == m_nId && player->GetId() == m_nSyncSource);
}

void CVehicle::MarkUsed()
{
    // A vehicle awaiting deletion keeps its last time of use.
    if (!IsPendingDelete())
        m_nLastUsed = g_pServer->GetTick();
}

// One-player senders.

void CVehicle::SendCreate(const CPlayer* player) const
{
    MsgVehicleStreamIn msg{};
    msg.m_nVehicleId = m_nId;
    msg.m_nSpawnCount = m_nSpawnCount;
    msg.m_nModel = m_nModel;
    msg.m_vecPosition = m_vecPosition;
    msg.m_quatRotation = m_quatRotation;
    msg.m_nColour1 = m_nColour1;
    msg.m_nColour2 = m_nColour2;
    msg.m_fHealth = m_fHealth;
    msg.m_nDamageData = m_nDamageData;
    // The wreck state travels in the top bit of the flags: flags 0x01 on a wreck go out as 0x81. A
    // vehicle flag using 0x80 would be indistinguishable from it.
    msg.m_nFlags = static_cast<uint8_t>(m_nFlags | (m_bWrecked ? kWreckFlag : 0));
    msg.m_nStatusByte = m_nStatusByte;
    SendRecord(player->GetId(), MSG_VEHICLE_STREAM_IN, msg);
    // Sent after the stream-in record, so the handling follows the vehicle it applies to.
    CVehiclePool::SendVehicleHandling(player, *this);
}

void CVehicle::SendDestroy(const CPlayer* player) const
{
    SendRecord(player->GetId(), MSG_VEHICLE_STREAM_OUT, MsgVehicleId{m_nId});
}

void CVehicle::SendSync(const CPlayer* player, const VehicleSyncData& record) const
{
    // The sync source is left out of the relay, so callers can offer the record to each viewer
    // without checking for him.
    if (player->GetId() == m_nSyncSource)
        return;
    SendRecord(player->GetId(), MSG_UNOCCUPIED_SYNC, MsgUnoccupiedRelay{m_nId, record});
}

void CVehicle::SendToSyncSource(const RakNet::BitStream& stream) const
{
    // The recorded source may be kNoVehiclePlayer, so he is looked up first and nothing is sent
    // when he is not found.
    if (FindVehiclePlayer(m_nSyncSource))
        SendMessageTo(m_nSyncSource, stream);
}
