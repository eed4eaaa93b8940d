/*
 * Passes a joined player's reports about pickups, objects, checkpoints, spheres and key binds to
 * the pool or table that owns the entity. The handlers only decode the record, fetch the pool from
 * the server and forward the ids; the pool finds the entity and judges the report. The server
 * object must exist before any of these messages is handled, while a pool that is absent makes the
 * report a no-op.
 */
#include "network/world_handlers.h"

#include "core/globals.h"
#include "core/server.h"
#include "entities/crossing_zone_pool.h"
#include "entities/object_pool.h"
#include "entities/pickup_pool.h"
#include "network/handler_steps.h"
#include "shared/msg_key_binds.h"
#include "shared/msg_world_reports.h"
#include "world/key_binds.h"

// The entity is locked before the player in each of these; the crossing
// reports hold only the player, in the zone's event.
void HandlePickupClaim(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    // The steps are 0 on purpose: locking the player here would take his lock before the pickup's
    // and turn the locking order round. Two threads taking the same two locks in opposite orders
    // can block each other for good.
    HandleFromPlayer<MsgPickupClaim>(
        playerIndex, payload, length, 0, [](CPlayer& player, const MsgPickupClaim& claim) {
            if (CPickupPool* pickups = g_pServer->GetPickupPool())
                pickups->HandleClaim(player, claim.m_nSerial);
        });
}

// The client's object id and weapon go to the pool untested. As for the pickups, the player is not
// locked on the way in.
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
    // HandleFromJoined gives the lambda only the record, so the player's index is captured to tell
    // the table who pressed the key.
    HandleFromJoined<MsgKeyBindEvent>(
        playerIndex, payload, length, [playerIndex](const MsgKeyBindEvent& event) {
            CKeyBinds::HandleClientEvent(playerIndex, event.m_nSlot, event.m_nDown);
        });
}

// Checkpoints and spheres report with the same record, so an id has meaning only within its pool:
// id 5 here is checkpoint 5, and in the sphere handler sphere 5.
void HandleCheckpointCrossing(uint32_t playerIndex, uint32_t, const uint8_t* payload,
                              uint32_t length)
{
    HandleFromPlayer<MsgCrossingReport>(
        playerIndex, payload, length, 0, [](CPlayer& player, const MsgCrossingReport& crossing) {
            if (CCheckpointPool* checkpoints = g_pServer->GetCheckpointPool())
                checkpoints->HandleCrossingReport(player, crossing.m_nId, crossing.m_bEntered);
        });
}

void HandleSphereCrossing(uint32_t playerIndex, uint32_t, const uint8_t* payload,
                          uint32_t length)
{
    HandleFromPlayer<MsgCrossingReport>(
        playerIndex, payload, length, 0, [](CPlayer& player, const MsgCrossingReport& crossing) {
            if (CSpherePool* spheres = g_pServer->GetSpherePool())
                spheres->HandleCrossingReport(player, crossing.m_nId, crossing.m_bEntered);
        });
}
