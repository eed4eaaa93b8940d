// The synchronisation messages: a client's reports of its own player on
// foot, aiming, driving and riding (147 to 150) and of a vehicle nobody
// drives (151). Each is read whole and taken only from a joined player
// while the world runs.
#pragma once

#include <cstdint>

void HandleOnFootSync(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload,
                      uint32_t length);
void HandleAimSync(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload, uint32_t length);
void HandleDriverSync(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload,
                      uint32_t length);
void HandlePassengerSync(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload,
                         uint32_t length);
// Also dropped for a vehicle that does not exist or whose spawn count has
// moved on since the record was made.
void HandleUnoccupiedVehicleSync(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload,
                                 uint32_t length);
