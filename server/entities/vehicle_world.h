// What the vehicle code reaches of the core: the streamer, the players by
// id and the frame tick. Vehicles live only inside the core.
#pragma once

#include <cstdint>

#include "core/globals.h"
#include "core/server.h"
#include "entities/player_pool.h"

class CStreamer;

inline CStreamer* VehicleStreamer() { return g_pServer ? g_pServer->GetStreamer() : nullptr; }

// The player with that id, also while pending delete; null for none.
inline CPlayer* FindVehiclePlayer(uint32_t id)
{
    CPlayerPool* pool = g_pServer ? g_pServer->GetPlayerPool() : nullptr;
    return pool ? pool->Get(id) : nullptr;
}
