// The steps that client-message handlers share, in their order: the guard
// of the sender's connection, the payload read whole into its message
// record, the look-up of the sender's player, the locks around the action,
// the action. A lock's release may complete a removal that a plugin asked
// for during the action, so nothing touches a held entity after its
// release.
#pragma once

#include <cstdint>

#include <BitStream.h>

#include "entities/player.h"
#include "entities/refcounter.h"
#include "network/connection_guards.h"

class CVehicle;

// The sender's player, also one pending delete; null when there is none.
CPlayer* FindPlayer(uint32_t playerIndex);
// The vehicle a message names, also one pending delete; null for none.
CVehicle* FindVehicle(uint16_t vehicleId);
// The synchronisation records are taken only while the world runs.
bool IsWorldRunning();

// Reads the whole message record from the payload; false when the payload
// ends before its last field.
template <class Record>
bool ReadPayload(const uint8_t* payload, uint32_t length, Record* record)
{
    RakNet::BitStream in(const_cast<uint8_t*>(payload), length, false);
    return record->Read(in);
}

enum HandlerStep : uint8_t {
    STEP_HOLD_PLAYER = 0x01,    // the sender is locked around the action
    STEP_NEEDS_RUNNING = 0x02,  // dropped unless the world runs
};

// Guard and read: act(record) for a message from a joined connection whose
// payload holds the whole record. A message from a connection that has not
// joined gets the guard's line and kick; a short one is dropped silently.
template <class Record, class Action>
void HandleFromJoined(uint32_t playerIndex, const uint8_t* payload, uint32_t length, Action&& act)
{
    if (RejectIfNotJoined(playerIndex))
        return;
    Record record{};
    if (ReadPayload(payload, length, &record))
        act(record);
}

// Guard, read, look up the sender, check, lock, act(player, record), unlock.
// Dropped silently, besides, when the sender has no player.
template <class Record, class Action>
void HandleFromPlayer(uint32_t playerIndex, const uint8_t* payload, uint32_t length, uint8_t steps,
                      Action&& act)
{
    HandleFromJoined<Record>(playerIndex, payload, length, [&](const Record& record) {
        CPlayer* player = FindPlayer(playerIndex);
        if (!player || ((steps & STEP_NEEDS_RUNNING) && !IsWorldRunning()))
            return;
        ScopedEntityLock hold((steps & STEP_HOLD_PLAYER) ? player : nullptr);
        act(*player, record);
    });
}
