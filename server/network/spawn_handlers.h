// A joined player's messages about his life and his weapons: class
// selection, spawn requests and spawns, his death, shots, projectiles and
// removed weapons. Each is read whole and handed to the player with him
// locked.
#pragma once

#include <cstdint>

// MSG_CLASS_SELECT (164): the next class for 1, the previous for 255, the
// current one again for any other direction.
void HandleClassSelect(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload,
                       uint32_t length);
void HandleSpawnRequest(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload,
                        uint32_t length);
void HandleSpawn(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload, uint32_t length);
void HandleDeath(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload, uint32_t length);
void HandleWeaponShot(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload,
                      uint32_t length);
void HandleProjectileLaunch(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload,
                            uint32_t length);
void HandleProjectileExplode(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload,
                             uint32_t length);
void HandleWeaponRemoved(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload,
                         uint32_t length);
