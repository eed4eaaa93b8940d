#include "network/world_handlers.h"

#include "core/globals.h"
#include "core/server.h"
#include "entities/object_pool.h"
#include "network/handler_steps.h"
#include "shared/msg_key_binds.h"
#include "shared/msg_world_reports.h"
#include "world/key_binds.h"

// The entity is locked before the player in each of these.
void HandlePickupClaim(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    HandleFromPlayer<MsgPickupClaim>(
        playerIndex, payload, length, 0, [](CPlayer& player, const MsgPickupClaim& claim) {
            // Waiting for the pickups: the pickup at claim.GetPickupId(),
            // dropped unless its GetSerial equals the whole serial; the
            // pickup locked, then the player; PickUp(player).
        });
}

void HandleObjectShot(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    HandleFromPlayer<MsgObjectShot>(
        playerIndex, payload, length, 0, [](CPlayer& player, const MsgObjectShot& shot) {
            if (CObjectPool* objects = g_pServer->GetObjectPool())
                objects->HandleShotReport(player, shot.m_nObjectId, shot.m_nWeapon);
        });
}

void HandleObjectTouch(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    HandleFromPlayer<MsgObjectTouch>(
        playerIndex, payload, length, 0, [](CPlayer& player, const MsgObjectTouch& touch) {
            if (CObjectPool* objects = g_pServer->GetObjectPool())
                objects->HandleTouchReport(player, touch.m_nObjectId);
        });
}

// The table tests the slot and the player; the event holds the player.
void HandleKeyBind(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    HandleFromJoined<MsgKeyBindEvent>(
        playerIndex, payload, length, [playerIndex](const MsgKeyBindEvent& event) {
            CKeyBinds::HandleClientEvent(playerIndex, event.m_nSlot, event.m_nDown);
        });
}

void HandleCheckpointCrossing(uint32_t playerIndex, uint32_t, const uint8_t* payload,
                              uint32_t length)
{
    HandleFromPlayer<MsgCrossingReport>(
        playerIndex, payload, length, 0, [](CPlayer& player, const MsgCrossingReport& crossing) {
            // Waiting for the checkpoints: the checkpoint looked up, then
            // HandleCrossingReport(player, entered).
        });
}

void HandleSphereCrossing(uint32_t playerIndex, uint32_t, const uint8_t* payload,
                          uint32_t length)
{
    HandleFromPlayer<MsgCrossingReport>(
        playerIndex, payload, length, 0, [](CPlayer& player, const MsgCrossingReport& crossing) {
            // Waiting for the spheres: the sphere looked up, then
            // HandleCrossingReport(player, entered).
        });
}
