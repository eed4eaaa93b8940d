#include "network/sync_handlers.h"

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
            // Waiting for the player's synchronisation: AcknowledgeSequence,
            // then ApplyOnFootSync with the update event.
        });
}

void HandleAimSync(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    HandleFromPlayer<MsgAimSync>(
        playerIndex, payload, length, kSyncSteps, [](CPlayer& player, const MsgAimSync& sync) {
            // Waiting for the player's synchronisation: AcknowledgeSequence,
            // then ApplyAimSync.
        });
}

void HandleDriverSync(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    HandleFromPlayer<MsgDriverSync>(
        playerIndex, payload, length, kSyncSteps, [](CPlayer& player, const MsgDriverSync& sync) {
            // Waiting for the player's synchronisation: AcknowledgeSequence,
            // then ApplyDriverSync with a copy of the vehicle record.
        });
}

void HandlePassengerSync(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    HandleFromPlayer<MsgPassengerSync>(
        playerIndex, payload, length, kSyncSteps,
        [](CPlayer& player, const MsgPassengerSync& sync) {
            // Waiting for the player's synchronisation: AcknowledgeSequence,
            // then ApplyPassengerSync.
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
            vehicle->ApplySync(player.GetId(), sync.m_Vehicle);
        });
}
