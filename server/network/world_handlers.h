// A joined player's reports about the world's entities: the pickups he
// claims, the objects he shoots or touches, the key binds he presses and
// releases, and the checkpoints and spheres he crosses.
#pragma once

#include <cstdint>

// MSG_PICKUP_CLAIM (177): taken only when the pickup at the low 11 bits of
// the serial still has that whole serial.
void HandlePickupClaim(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload,
                       uint32_t length);
void HandleObjectShot(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload,
                      uint32_t length);
void HandleObjectTouch(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload,
                       uint32_t length);
// MSG_KEY_BIND_EVENT (183): the bind's down or up event for the sender.
void HandleKeyBind(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload, uint32_t length);
// MSG_CHECKPOINT_CROSSING (186) and MSG_SPHERE_CROSSING (187): the entity
// decides with the player's position whether the report stands.
void HandleCheckpointCrossing(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload,
                              uint32_t length);
void HandleSphereCrossing(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload,
                          uint32_t length);
