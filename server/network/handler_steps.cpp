/*
 * Look-ups that read g_pServer and its pools afresh on each call, so a handler gets null or false,
 * not a crash, while either is absent.
 */
#include "network/handler_steps.h"

#include "core/globals.h"
#include "core/server.h"
#include "entities/player_pool.h"
#include "entities/vehicle_pool.h"

CPlayer* FindPlayer(uint32_t playerIndex)
{
    CPlayerPool* pool = g_pServer ? g_pServer->GetPlayerPool() : nullptr;
    return pool ? pool->Get(playerIndex) : nullptr;
}

CVehicle* FindVehicle(uint16_t vehicleId)
{
    CVehiclePool* pool = g_pServer ? g_pServer->GetVehiclePool() : nullptr;
    return pool ? pool->Get(vehicleId) : nullptr;
}

bool IsWorldRunning() { return g_pServer && g_pServer->IsRunning(); }
