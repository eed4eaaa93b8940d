#include "network/handler_steps.h"

#include "core/globals.h"
#include "core/server.h"
#include "entities/player_pool.h"

CPlayer* FindPlayer(uint32_t playerIndex)
{
    CPlayerPool* pool = g_pServer ? g_pServer->GetPlayerPool() : nullptr;
    return pool ? pool->Get(playerIndex) : nullptr;
}

bool IsWorldRunning() { return g_pServer && g_pServer->IsRunning(); }
