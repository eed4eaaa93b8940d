/*
 * Hands a joined player's class, spawn, death and weapon messages to the matching method of his
 * player object. Every handler has the same shape: HandleFromPlayer decodes the payload into the
 * named record, and the lambda runs with the player locked through STEP_HOLD_PLAYER. No rule about
 * spawning or weapons is applied here, so a change to one belongs in the player's methods.
 */
#include "network/spawn_handlers.h"

#include "network/handler_steps.h"
#include "shared/msg_player_requests.h"

// The record's GetStep interprets the direction byte, so the player gets a step and not the raw
// byte. A byte of 1 asks for the next class, 255 for the previous one.
void HandleClassSelect(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    HandleFromPlayer<MsgClassSelect>(
        playerIndex, payload, length, STEP_HOLD_PLAYER,
        [](CPlayer& player, const MsgClassSelect& select) { player.RequestClass(select.GetStep()); });
}

// Asking to spawn and spawning are two separate messages, and neither has a payload. This one only
// asks; the next handler reports the spawn itself.
void HandleSpawnRequest(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    HandleFromPlayer<MsgNoPayload>(
        playerIndex, payload, length, STEP_HOLD_PLAYER,
        [](CPlayer& player, const MsgNoPayload&) { player.RequestSpawn(); });
}

void HandleSpawn(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    HandleFromPlayer<MsgNoPayload>(playerIndex, payload, length, STEP_HOLD_PLAYER,
                                   [](CPlayer& player, const MsgNoPayload&) { player.Spawn(); });
}

// The killer, the reason and the body part are the client's own claims, passed on as they came.
void HandleDeath(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    HandleFromPlayer<MsgDeathReport>(
        playerIndex, payload, length, STEP_HOLD_PLAYER,
        [](CPlayer& player, const MsgDeathReport& death) {
            player.Die(death.m_nKillerId, death.m_nReason, death.m_nBodyPart);
        });
}

void HandleWeaponShot(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    HandleFromPlayer<MsgWeaponShot>(
        playerIndex, payload, length, STEP_HOLD_PLAYER,
        [](CPlayer& player, const MsgWeaponShot& shot) {
            player.FireShot(shot.m_nWeapon, shot.m_vecFirst, shot.m_vecSecond);
        });
}

// Differs from a plain shot by the rotation that follows the two vectors.
void HandleProjectileLaunch(uint32_t playerIndex, uint32_t, const uint8_t* payload,
                            uint32_t length)
{
    HandleFromPlayer<MsgProjectileLaunch>(
        playerIndex, payload, length, STEP_HOLD_PLAYER,
        [](CPlayer& player, const MsgProjectileLaunch& launch) {
            player.FireProjectile(launch.m_nWeapon, launch.m_vecFirst, launch.m_vecSecond,
                                  launch.m_quatRotation);
        });
}

void HandleProjectileExplode(uint32_t playerIndex, uint32_t, const uint8_t* payload,
                             uint32_t length)
{
    HandleFromPlayer<MsgProjectileExplode>(
        playerIndex, payload, length, STEP_HOLD_PLAYER,
        [](CPlayer& player, const MsgProjectileExplode& explosion) {
            // ExplodeProjectile takes the point as three separate coordinates, so the vector is
            // unpacked here, between the projectile's id and the vehicle's.
            const CVector& at = explosion.m_vecPoint;
            player.ExplodeProjectile(explosion.m_nProjectileId, at.x, at.y, at.z,
                                     explosion.m_nVehicleId);
        });
}

// The client has dropped the weapon already: no message goes back.
void HandleWeaponRemoved(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    HandleFromPlayer<MsgWeaponRemoved>(
        playerIndex, payload, length, STEP_HOLD_PLAYER,
        [](CPlayer& player, const MsgWeaponRemoved& removed) {
            player.RemoveWeapon(removed.m_nWeapon, false);
        });
}
