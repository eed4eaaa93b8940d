/*
 * Runs a server core, its player pool and the streamer on a clock that moves when the test calls
 * Frame.
 */
#include "support/stream_world.h"

#include <cstdio>

#include "core/globals.h"
#include "platform/platform.h"

namespace {
uint32_t s_nTick = 0;
uint32_t TestTick() { return s_nTick; }
}  // namespace

CStreamWorld::CStreamWorld()
{
    // The tick is shared by all worlds, so each one starts it again from 0.
    s_nTick = 0;
    platform::SetTickSource(TestTick);
    m_pServer.reset(new CServer(CServer::DefaultsOnly{}));
    g_pServer = m_pServer.get();
    m_pServer->CreatePools();
    m_pServer->CreateStreamer();
    InstallTestKinds(Streamer());
}

CStreamWorld::~CStreamWorld()
{
    // The entities' destructors reach the streamer through g_pServer, so they go before the server
    // and the global.
    RemoveTestKinds(Streamer());
    Pool().DeleteAll();
    m_pServer.reset();
    g_pServer = nullptr;
    platform::SetTickSource(nullptr);
}

CPlayer* CStreamWorld::Join(uint32_t slot)
{
    char name[8];
    // The remainder keeps the name to three characters: slot 7 and slot 107 both give "P07".
    snprintf(name, sizeof(name), "P%02u", slot % 100);
    return Pool().Create(slot, name, "u1", "u2") ? Pool().Get(slot) : nullptr;
}

void CStreamWorld::Place(CPlayer* player, const CVector& position)
{
    player->SetSpawned();
    player->MovePosition(position.x, position.y, position.z);
}

void CStreamWorld::Frame(uint32_t tick)
{
    s_nTick = tick;
    m_pServer->UpdateTick();
    Streamer().Process();
}
