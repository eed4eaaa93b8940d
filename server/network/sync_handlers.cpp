#include "network/sync_handlers.h"

#include "entities/sync_values.h"
#include "entities/vehicle.h"
#include "network/handler_steps.h"
#include "shared/msg_player_sync.h"

namespace {

constexpr uint8_t kSyncSteps = STEP_HOLD_PLAYER | STEP_NEEDS_RUNNING;

}  // namespace

// The acknowledged sequence and the record go to the player under the same
// lock, the sequence first.
void HandleOnFootSync(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    HandleFromPlayer<MsgOnFootSync>(
        playerIndex, payload, length, kSyncSteps, [](CPlayer& player, const MsgOnFootSync& sync) {
            player.AcknowledgeSequence(sync.m_nHead);
            player.ApplyOnFootSync(sync.m_OnFoot, true);
        });
}

void HandleAimSync(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    HandleFromPlayer<MsgAimSync>(
        playerIndex, payload, length, kSyncSteps, [](CPlayer& player, const MsgAimSync& sync) {
            player.AcknowledgeSequence(sync.m_nHead);
            player.ApplyAimSync(sync.m_OnFoot, sync.m_Aim);
        });
}

void HandleDriverSync(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    HandleFromPlayer<MsgDriverSync>(
        playerIndex, payload, length, kSyncSteps, [](CPlayer& player, const MsgDriverSync& sync) {
            // The vehicle record is clamped in place: a copy.
            VehicleSyncData vehicle = sync.m_Vehicle;
            player.AcknowledgeSequence(sync.m_nHead);
            player.ApplyDriverSync(sync.m_InCar, vehicle);
        });
}

void HandlePassengerSync(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    HandleFromPlayer<MsgPassengerSync>(
        playerIndex, payload, length, kSyncSteps,
        [](CPlayer& player, const MsgPassengerSync& sync) {
            player.AcknowledgeSequence(sync.m_nHead);
            player.ApplyPassengerSync(sync.m_Passenger);
        });
}

// Whether the sender may drive the vehicle's state is the vehicle's own
// test, made as it applies the record.
void HandleUnoccupiedVehicleSync(uint32_t playerIndex, uint32_t, const uint8_t* payload,
                                 uint32_t length)
{
    HandleFromPlayer<MsgUnoccupiedSync>(
        playerIndex, payload, length, STEP_NEEDS_RUNNING,
        [](CPlayer& player, const MsgUnoccupiedSync& sync) {
            // A record about an earlier life of a respawned vehicle is dropped.
            CVehicle* vehicle = FindVehicle(sync.m_nVehicleId);
            if (!vehicle || vehicle->GetSpawnCount() != sync.m_nSpawnCount)
                return;
            ScopedEntityLock hold(vehicle);
            VehicleSyncData record = sync.m_Vehicle;
            KeepVehicleRecordFinite(record, vehicle);
            vehicle->ApplySync(player.GetId(), record);
        });
}
