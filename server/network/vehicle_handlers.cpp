/*
 * Applies a joined player's vehicle messages, either through his player object or directly to the
 * vehicle the message names. The two about entering go to the player; the explosion, flag and
 * radio reports look the vehicle up first and do nothing when the id names none.
 */
#include "network/vehicle_handlers.h"

#include "entities/vehicle.h"
#include "network/handler_steps.h"
#include "shared/msg_player_requests.h"
#include "shared/msg_world_reports.h"

void HandleEnterVehicleRequest(uint32_t playerIndex, uint32_t, const uint8_t* payload,
                               uint32_t length)
{
    HandleFromPlayer<MsgEnterVehicleRequest>(
        playerIndex, payload, length, STEP_HOLD_PLAYER,
        [](CPlayer& player, const MsgEnterVehicleRequest& request) {
            // The final 0 is set here and does not come from the client's request.
            player.RequestEnterVehicle(request.m_nVehicleId, request.m_nCodeA, request.m_nCodeB,
                                       request.m_nKind, 0);
        });
}

void HandleEntryAck(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    HandleFromPlayer<MsgNoPayload>(
        playerIndex, payload, length, 0,
        [](CPlayer& player, const MsgNoPayload&) { player.SetEntryAckPending(false); });
}

void HandleVehicleExplode(uint32_t playerIndex, uint32_t, const uint8_t* payload,
                          uint32_t length)
{
    // HandleFromJoined passes the record without a player, so a connection that has none still
    // gets through to the vehicle's own decision.
    HandleFromJoined<MsgVehicleExplodeReport>(
        playerIndex, payload, length, [playerIndex](const MsgVehicleExplodeReport& report) {
            CVehicle* vehicle = FindVehicle(report.m_nVehicleId);
            if (!vehicle)
                return;
            const CPlayer* player = FindPlayer(playerIndex);
            ScopedEntityLock hold(vehicle);
            // The vehicle is locked by now. A sender without a player is given as -1 in place of
            // an id.
            vehicle->Explode(player ? player->GetId() : -1, false);
        });
}

void HandleVehicleFlagBit3(uint32_t playerIndex, uint32_t, const uint8_t* payload,
                           uint32_t length)
{
    HandleFromPlayer<MsgVehicleByte>(
        playerIndex, payload, length, 0, [](CPlayer& player, const MsgVehicleByte& flag) {
            CVehicle* vehicle = FindVehicle(flag.m_nVehicleId);
            // Any nonzero byte counts as set: 0 clears the flag, while 1 and 255 both set it.
            if (vehicle && vehicle->GetSyncSource() == player.GetId())
                vehicle->SetFlagBit3(flag.m_nValue != 0);
        });
}

void HandleVehicleRadioChange(uint32_t playerIndex, uint32_t, const uint8_t* payload,
                              uint32_t length)
{
    // No sync source is compared here, unlike for the flag: the sender goes along with the value
    // so that the vehicle can judge him.
    HandleFromPlayer<MsgVehicleByte>(
        playerIndex, payload, length, 0, [](CPlayer& player, const MsgVehicleByte& radio) {
            if (CVehicle* vehicle = FindVehicle(radio.m_nVehicleId))
                vehicle->SetRadio(radio.m_nValue, &player);
        });
}
