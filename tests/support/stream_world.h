// A core of defaults with the player pool and the streamer, without a
// network, installed as g_pServer: players are created straight in their
// slots (nothing they are sent goes anywhere), the test kinds are plugged
// into the streamer, and the frame tick is the test's.
#pragma once

#include <cstdint>
#include <memory>

#include "core/server.h"
#include "entities/player.h"
#include "entities/player_pool.h"
#include "streaming/streamer.h"
#include "support/stream_test_kinds.h"

class CStreamWorld {
public:
    CStreamWorld();
    // The test kinds' entities and the players go, then the core.
    ~CStreamWorld();
    CStreamWorld(const CStreamWorld&) = delete;
    CStreamWorld& operator=(const CStreamWorld&) = delete;

    CServer& Server() { return *m_pServer; }
    CPlayerPool& Pool() { return *m_pServer->GetPlayerPool(); }
    CStreamer& Streamer() { return *m_pServer->GetStreamer(); }

    // A player in the slot, named after it; null when the slot is taken.
    CPlayer* Join(uint32_t slot);
    bool Leave(uint32_t slot) { return Pool().Delete(slot, DISCONNECT_QUIT); }
    // Spawned there and linked into the player grid, as a spawn does,
    // without his pass.
    static void Place(CPlayer* player, const CVector& position);
    // A frame's streamer step at that tick.
    void Frame(uint32_t tick);

private:
    std::unique_ptr<CServer> m_pServer;
};
