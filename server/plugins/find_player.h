// The player a plugin's id names: null before the core exists and for
// every id that names no player (a player pending delete is still found).
#pragma once

#include <cstdint>

#include "core/globals.h"
#include "core/server.h"
#include "entities/player_pool.h"

inline CPlayer* FindPlayer(int32_t playerId)
{
    CPlayerPool* pool = g_pServer ? g_pServer->GetPlayerPool() : nullptr;
    return pool ? pool->Get(static_cast<uint32_t>(playerId)) : nullptr;
}
