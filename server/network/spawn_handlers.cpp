#include "network/spawn_handlers.h"

#include "network/handler_steps.h"
#include "shared/msg_player_requests.h"

void HandleClassSelect(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    HandleFromPlayer<MsgClassSelect>(
        playerIndex, payload, length, STEP_HOLD_PLAYER,
        [](CPlayer& player, const MsgClassSelect& select) {
            // Waiting for spawning and classes: RequestClass(select.GetStep()).
        });
}

void HandleSpawnRequest(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    HandleFromPlayer<MsgNoPayload>(
        playerIndex, payload, length, STEP_HOLD_PLAYER, [](CPlayer& player, const MsgNoPayload&) {
            // Waiting for spawning and classes: RequestSpawn.
        });
}

void HandleSpawn(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    HandleFromPlayer<MsgNoPayload>(
        playerIndex, payload, length, STEP_HOLD_PLAYER, [](CPlayer& player, const MsgNoPayload&) {
            // Waiting for spawning and classes: Spawn.
        });
}

void HandleDeath(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    HandleFromPlayer<MsgDeathReport>(
        playerIndex, payload, length, STEP_HOLD_PLAYER,
        [](CPlayer& player, const MsgDeathReport& death) {
            // Waiting for death: Die(killer id, reason, body part).
        });
}

void HandleWeaponShot(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    HandleFromPlayer<MsgWeaponShot>(
        playerIndex, payload, length, STEP_HOLD_PLAYER,
        [](CPlayer& player, const MsgWeaponShot& shot) {
            // Waiting for weapons: FireShot(weapon, first vector, second vector).
        });
}

void HandleProjectileLaunch(uint32_t playerIndex, uint32_t, const uint8_t* payload,
                            uint32_t length)
{
    HandleFromPlayer<MsgProjectileLaunch>(
        playerIndex, payload, length, STEP_HOLD_PLAYER,
        [](CPlayer& player, const MsgProjectileLaunch& launch) {
            // Waiting for projectiles: FireProjectile(weapon, first vector,
            // second vector, rotation).
        });
}

void HandleProjectileExplode(uint32_t playerIndex, uint32_t, const uint8_t* payload,
                             uint32_t length)
{
    HandleFromPlayer<MsgProjectileExplode>(
        playerIndex, payload, length, STEP_HOLD_PLAYER,
        [](CPlayer& player, const MsgProjectileExplode& explosion) {
            // Waiting for projectiles: ExplodeProjectile(projectile id, point,
            // vehicle id).
        });
}

// The client has dropped the weapon already: no message goes back.
void HandleWeaponRemoved(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    HandleFromPlayer<MsgWeaponRemoved>(
        playerIndex, payload, length, STEP_HOLD_PLAYER,
        [](CPlayer& player, const MsgWeaponRemoved& removed) {
            // Waiting for weapons: RemoveWeapon(weapon, no message).
        });
}
