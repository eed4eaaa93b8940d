// A joined player's messages about vehicles: his request to enter one, the
// end of his entry window, and his reports of a vehicle's explosion, its
// flag bit 3 and its radio station.
#pragma once

#include <cstdint>

void HandleEnterVehicleRequest(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload,
                               uint32_t length);
// MSG_ENTRY_ACK (171): the client has seen the accepted entry; his on-foot
// records count again.
void HandleEntryAck(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload, uint32_t length);
// MSG_VEHICLE_EXPLODE_REPORT (178): the vehicle decides whether the sender
// (or a connection without a player) may explode it; the u32 and u8 after
// the vehicle id have no effect.
void HandleVehicleExplode(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload,
                          uint32_t length);
// MSG_VEHICLE_FLAG_BIT3 (179): taken only from the vehicle's sync source.
void HandleVehicleFlagBit3(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload,
                           uint32_t length);
// MSG_VEHICLE_RADIO_CHANGE (180): the vehicle tests the sender itself.
void HandleVehicleRadioChange(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload,
                              uint32_t length);
