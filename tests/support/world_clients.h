// Clients over loopback that the world tables see as live players, as the
// player pool will report them, and that joined as far as the network
// manager knows: client i is the player whose id is its connection index,
// in world 0 unless the test moves him. While it lives it
// is the live-player source and g_pNetworkManager. It empties the world
// tables quietly (no message, no pool-change event) when it starts and
// ends, so each test begins with empty tables.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/test_server.h"
#include "testclient/test_client.h"
#include "world/player_worlds.h"

class WorldClients {
public:
    // How long a client listens for a message that must not come.
    static constexpr int kSilenceMs = 300;

    explicit WorldClients(int count);
    ~WorldClients();
    WorldClients(const WorldClients&) = delete;
    WorldClients& operator=(const WorldClients&) = delete;

    // Every client connected.
    bool Ready() const { return m_bReady; }
    int Count() const { return static_cast<int>(m_clients.size()); }
    testclient::CTestClient& Client(int i) { return *m_clients[i]; }
    uint32_t Id(int i) const { return m_players[i].m_nPlayerId; }
    // The worlds the tables see for client i; the test may change them.
    PlayerWorlds& Worlds(int i) { return m_players[i]; }
    // Takes client i out of the live players and the joined connections
    // (he stays connected).
    void SetLive(int i, bool live);

    // The next message with the identifier of client i, identifier included,
    // as hex; empty after the timeout.
    std::string Next(int i, int32_t messageId, int timeoutMs = 3000);
    // True when client i receives no message with the identifier for ms.
    bool Silent(int i, int32_t messageId, int ms = kSilenceMs);
    // Every client, one after the other, receives nothing more with the
    // identifier (the first waits ms, the rest only look).
    bool AllSilent(int32_t messageId, int ms = kSilenceMs);

private:
    static uint32_t Source(PlayerWorlds* out);
    static void ClearWorldTables();

    CLoopbackServer m_loopback;
    std::vector<std::unique_ptr<testclient::CTestClient>> m_clients;
    std::vector<PlayerWorlds> m_players;
    std::vector<bool> m_live;
    bool m_bReady = false;
};
