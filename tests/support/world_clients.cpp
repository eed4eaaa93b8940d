/*
 * Puts connected test clients in the place of the live players by swapping three globals: the
 * network manager, the live-player source and the current instance. The constructor empties the
 * tables, connects the clients and then installs the globals; the destructor takes them back
 * before the loopback server goes. One instance can be alive at a time.
 */
#include "support/world_clients.h"

#include "entities/entity_pool_change.h"
#include "support/hex.h"
#include "world/key_binds.h"
#include "world/markers.h"
#include "world/screen_images.h"
#include "world/screen_texts.h"

namespace {
// Source is static and finds its object through this pointer.
WorldClients* s_pCurrent = nullptr;
}

WorldClients::WorldClients(int count) : m_loopback(static_cast<uint32_t>(count) + 1, count + 1, "")
{
    ClearWorldTables();
    m_bReady = m_loopback.Started();
    // Stops at the first failed connection, so Count can be below the count asked for; tests check
    // Ready first.
    for (int i = 0; i < count && m_bReady; ++i) {
        m_clients.push_back(std::make_unique<testclient::CTestClient>());
        uint32_t index = m_loopback.Connect(*m_clients.back());
        m_bReady = index != kNoPlayerIndex;
        m_players.push_back(PlayerWorlds{index, 0, 0});
        m_live.push_back(true);
        m_loopback.Net().SetJoined(index, true);
    }
    g_pNetworkManager = &m_loopback.Net();
    // Set before the source is installed, because Source dereferences it.
    s_pCurrent = this;
    SetLivePlayerSource(Source);
}

WorldClients::~WorldClients()
{
    SetLivePlayerSource(nullptr);
    s_pCurrent = nullptr;
    g_pNetworkManager = nullptr;
    ClearWorldTables();
}

// Without a network manager and a pool-change hook nothing is told.
void WorldClients::ClearWorldTables()
{
    SetEntityPoolChangeHook(nullptr);
    CNetworkManager* network = g_pNetworkManager;
    // Put back at the end, so clearing leaves the caller's manager in place.
    g_pNetworkManager = nullptr;
    CKeyBinds::RemoveAll();
    g_bKeyBindsDirty = 0;
    for (uint32_t id = 0; id < kMaxMarkers; ++id)
        CMarkers::Destroy(id);
    for (uint32_t id = 0; id < kMaxScreenImages; ++id)
        CScreenImages::Destroy(static_cast<int32_t>(id));
    for (uint32_t id = 0; id < kMaxScreenTexts; ++id)
        CScreenTexts::Destroy(static_cast<int32_t>(id));
    g_pNetworkManager = network;
}

// Newest first: the last client connected is reported first.
uint32_t WorldClients::Source(PlayerWorlds* out)
{
    uint32_t count = 0;
    // The index is tested before it is decremented, so the unsigned count stops at 0. With clients
    // 0, 1 and 2 and client 1 not live, it writes 2, then 0, and returns 2.
    for (size_t i = s_pCurrent->m_players.size(); i-- > 0;) {
        if (s_pCurrent->m_live[i])
            out[count++] = s_pCurrent->m_players[i];
    }
    return count;
}

void WorldClients::SetLive(int i, bool live)
{
    m_live[i] = live;
    m_loopback.Net().SetJoined(Id(i), live);
}

std::string WorldClients::Next(int i, int32_t messageId, int timeoutMs)
{
    auto message = Client(i).WaitFor(messageId, timeoutMs);
    return message ? HexBytes(message->bytes) : std::string();
}

bool WorldClients::Silent(int i, int32_t messageId, int ms)
{
    return !Client(i).Received(messageId, ms);
}

bool WorldClients::AllSilent(int32_t messageId, int ms)
{
    bool silent = true;
    for (int i = 0; i < Count(); ++i) {
        // Silent stands before the && so that a failure does not skip the later clients. With two
        // clients and 300 ms the waits are 300 and 0, since the first wait also gives the other's
        // messages time to come.
        silent = Silent(i, messageId, i == 0 ? ms : 0) && silent;
    }
    return silent;
}
