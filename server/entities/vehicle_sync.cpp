// The vehicle's sync source, the one client that moves it: chosen from the
// seats, else a nearby player who holds the vehicle; the hand-over
// messages; and the records that only he may send.
#include "entities/player.h"
#include "entities/vehicle.h"
#include "entities/vehicle_world.h"
#include "shared/msg_vehicle.h"
#include "shared/send_record.h"
#include "streaming/streamer.h"

namespace {

// A nearby source keeps the vehicle against a candidate unless he is more
// than this much farther from it, or more than this many times as far.
constexpr float kNearbyMargin = 5.0f;
// The factor decides for a close candidate, the margin for a farther one; they meet at a distance
// of about 3.3, where both allow about 8.3.
constexpr float kNearbyFactor = 2.5f;

bool SendSyncRecordCB(CPlayer* viewer, CVehicle* vehicle, void* record)
{
    vehicle->SendSync(viewer, *static_cast<const VehicleSyncData*>(record));
    return true;
}

}  // namespace

void CVehicle::ChooseSyncSource()
{
    if (IsPendingDelete())
        return;
    // Noted first because the source is overwritten before the search at the end; a vehicle that
    // had none does not search again.
    bool hadSource = m_nSyncSource != kNoVehiclePlayer;
    // A driver still getting in does not count; passengers are judged the same way, lowest seat
    // first.
    if (FindVehiclePlayer(m_nDriver) && m_nDriverState == VEHICLE_ENTRY_INSIDE) {
        // The source changes before the type, so the hand-over is judged by the old type: a driver
        // who takes over from a nearby source gets a start message, one who takes a vehicle of
        // type NONE does not.
        SetSyncSource(m_nDriver);
        SetSyncType(VEHICLE_SYNC_DRIVER);
        return;
    }
    for (uint32_t seat = 0; seat < kPassengerSeats; ++seat) {
        if (FindVehiclePlayer(m_anPassenger[seat]) &&
            m_anPassengerState[seat] == VEHICLE_ENTRY_INSIDE) {
            SetSyncSource(m_anPassenger[seat]);
            SetSyncType(VEHICLE_SYNC_PASSENGER);
            return;
        }
    }
    NotifySyncSourceChange(m_nSyncSource, kNoVehiclePlayer);
    m_nSyncSource = kNoVehiclePlayer;
    m_nSyncType = VEHICLE_SYNC_NONE;
    // A vehicle that just lost its source looks for a nearby one at once.
    if (hadSource) {
        if (CStreamer* streamer = VehicleStreamer())
            streamer->FindVehicleSyncSource(this);
    }
}

void CVehicle::SetSyncSource(uint8_t player)
{
    if (IsPendingDelete())
        return;
    // A player who is not found, kNoVehiclePlayer included, leads to a fresh choice.
    // ChooseSyncSource passes on only players it has found, so the two do not call each other
    // endlessly.
    if (!FindVehiclePlayer(player)) {
        ChooseSyncSource();
        return;
    }
    NotifySyncSourceChange(m_nSyncSource, player);
    m_nSyncSource = player;
}

void CVehicle::SetSyncType(uint32_t type)
{
    if (!IsPendingDelete())
        m_nSyncType = type;
}

void CVehicle::ClearSyncSource()
{
    if (IsPendingDelete())
        return;
    // Unlike ChooseSyncSource, this looks at no seat and searches for no successor.
    NotifySyncSourceChange(m_nSyncSource, kNoVehiclePlayer);
    m_nSyncSource = kNoVehiclePlayer;
    m_nSyncType = VEHICLE_SYNC_NONE;
}

// Call it before m_nSyncSource is overwritten. The old source is stopped before the new one
// starts, and the start message carries the damage word so that he begins from the server's state.
void CVehicle::NotifySyncSourceChange(uint8_t oldSource, uint8_t newSource)
{
    if (IsPendingDelete() || oldSource == newSource)
        return;
    if (FindVehiclePlayer(oldSource))
        SendRecord(oldSource, MSG_VEHICLE_SYNC_STOP, MsgVehicleId{m_nId});
    if (FindVehiclePlayer(newSource) && m_nSyncType != VEHICLE_SYNC_NONE)
        SendRecord(newSource, MSG_VEHICLE_SYNC_START, MsgVehicleDamage{m_nId, m_nDamageData});
}

// True only when a nearby source was replaced. Taking the candidate for a vehicle without a source
// returns false, as does a vehicle synced from a seat, which ignores offers.
bool CVehicle::OfferUnoccupiedSyncSource(uint8_t candidate, float distance)
{
    if (IsPendingDelete())
        return false;
    if (m_nSyncType == VEHICLE_SYNC_NEARBY) {
        if (const CPlayer* source = FindVehiclePlayer(m_nSyncSource)) {
            float d = CStreamer::Distance(*source->GetPosition(), m_vecPosition);
            // With the candidate at 10, a source at 15 stays and one at 16 yields by the margin;
            // with the candidate at 2, a source at 6 yields by the factor.
            if (!(d > distance + kNearbyMargin || d > distance * kNearbyFactor))
                return false;
            // The type is set first so that the new source gets his start message.
            SetSyncType(candidate == kNoVehiclePlayer ? VEHICLE_SYNC_NONE : VEHICLE_SYNC_NEARBY);
            SetSyncSource(candidate);
            return true;
        }
        // He is gone: nobody to tell.
        m_nSyncType = VEHICLE_SYNC_NONE;
        // With source and type cleared, the next test takes the candidate in this same call.
        m_nSyncSource = kNoVehiclePlayer;
    }
    if (m_nSyncType == VEHICLE_SYNC_NONE) {
        SetSyncType(VEHICLE_SYNC_NEARBY);
        SetSyncSource(candidate);
    }
    return false;
}

bool CVehicle::ApplySync(uint8_t player, const VehicleSyncData& record)
{
    // Drops records still arriving from a player who has lost the vehicle.
    if (IsPendingDelete() || !FindVehiclePlayer(player) || player != m_nSyncSource)
        return false;
    m_fHealth = record.m_fHealth;
    SetPositionVec(CVector(record.m_vecPosition), false, false);
    m_quatRotation = CQuaternion(record.m_quatRotation);
    m_vecSpeed = CVector(record.m_vecSpeed);
    m_nSyncExtra = record.m_nExtra;
    m_afSyncFloats[0] = record.m_afSyncFloats[0];
    m_afSyncFloats[1] = record.m_afSyncFloats[1];
    uint32_t now = g_pServer->GetTick();
    if (!IsDamageHeld(now))
        m_nDamageData = record.m_nDamageData;
    // The time is stamped only when the flag goes on, so further flagged records do not restart
    // the eight seconds Process counts.
    if (record.m_bRespawnFlag != 0 && !m_bRespawnFlag) {
        m_bRespawnFlag = 1;
        m_nRespawnFlagSince = now;
    } else if (record.m_bRespawnFlag == 0 && m_bRespawnFlag) {
        m_bRespawnFlag = 0;
        m_nRespawnFlagSince = 0;
    }
    // A driver's record travels with his own relay; the vehicle pass
    // relays any other.
    bool driven = HasSeatedDriver();
    // One of the two flags is set, and several records between two passes become one update.
    m_bDriverUpdatePending = driven ? 1 : 0;
    m_bUnoccupiedUpdatePending = driven ? 0 : 1;
    for (uint32_t seat = 0; seat < kVehicleSeats; ++seat) {
        if (CPlayer* occupant = FindVehiclePlayer(GetOccupant(seat)))
            occupant->PushSpeedSample(m_vecSpeed);
    }
    return true;
}

// The relayed record carries a zero respawn flag and zero sync floats; FillSyncRecord puts the
// stored floats back.
VehicleSyncData CVehicle::BuildSyncRecord() const
{
    VehicleSyncData record{};
    record.m_vecPosition = m_vecPosition;
    record.m_vecSpeed = m_vecSpeed;
    record.m_quatRotation = m_quatRotation;
    record.m_nDamageData = m_nDamageData;
    record.m_fHealth = m_fHealth;
    record.m_bRespawnFlag = 0;
    record.m_afSyncFloats[0] = 0.0f;
    record.m_afSyncFloats[1] = 0.0f;
    record.m_nExtra = m_nSyncExtra;
    return record;
}

void CVehicle::FillSyncRecord(VehicleSyncData& out) const
{
    out = BuildSyncRecord();
    out.m_afSyncFloats[0] = m_afSyncFloats[0];
    out.m_afSyncFloats[1] = m_afSyncFloats[1];
}

void CVehicle::BroadcastSync()
{
    if (IsPendingDelete())
        return;
    VehicleSyncData record = BuildSyncRecord();
    if (CStreamer* streamer = VehicleStreamer())
        streamer->ForEachPlayerStreamingVehicle(this, SendSyncRecordCB, &record);
}
