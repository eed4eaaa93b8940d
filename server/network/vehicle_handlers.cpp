#include "network/vehicle_handlers.h"

#include "network/handler_steps.h"
#include "shared/msg_player_requests.h"
#include "shared/msg_world_reports.h"

void HandleEnterVehicleRequest(uint32_t playerIndex, uint32_t, const uint8_t* payload,
                               uint32_t length)
{
    HandleFromPlayer<MsgEnterVehicleRequest>(
        playerIndex, payload, length, STEP_HOLD_PLAYER,
        [](CPlayer& player, const MsgEnterVehicleRequest& request) {
            // Waiting for vehicle entry: RequestEnterVehicle(vehicle id, code
            // a, code b, kind, placement flag 0).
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
    HandleFromJoined<MsgVehicleExplodeReport>(
        playerIndex, payload, length, [](const MsgVehicleExplodeReport& report) {
            // Waiting for the vehicles: the vehicle looked up and locked, then
            // Explode(FindPlayer(playerIndex) ? player id : -1, not forced).
        });
}

void HandleVehicleFlagBit3(uint32_t playerIndex, uint32_t, const uint8_t* payload,
                           uint32_t length)
{
    HandleFromPlayer<MsgVehicleByte>(
        playerIndex, payload, length, 0, [](CPlayer& player, const MsgVehicleByte& flag) {
            // Waiting for the vehicles: the vehicle looked up; unless its
            // GetSyncSource is this player, dropped; else SetFlagBit3(value != 0).
        });
}

void HandleVehicleRadioChange(uint32_t playerIndex, uint32_t, const uint8_t* payload,
                              uint32_t length)
{
    HandleFromPlayer<MsgVehicleByte>(
        playerIndex, payload, length, 0, [](CPlayer& player, const MsgVehicleByte& radio) {
            // Waiting for the vehicles: the vehicle looked up, then
            // SetRadio(station, player).
        });
}
