#include "core/server.h"

#include <cstdio>
#include <cstring>

#include "core/client_state.h"
#include "core/globals.h"
#include "core/log.h"
#include "core/server_output.h"
#include "core/server_query.h"
#include "entities/crossing_zone_pool.h"
#include "entities/object_pool.h"
#include "entities/pickup_pool.h"
#include "entities/player_pool.h"
#include "entities/vehicle_pool.h"
#include "network/message_handlers.h"
#include "platform/platform.h"
#include "platform/tick.h"
#include "plugins/plugin_manager.h"
#include "shared/network_manager.h"
#include "shared/server_file_list.h"
#include "streaming/streamer.h"
#include "world/custom_weapons.h"
#include "world/key_binds.h"
#include "world/radio_streams.h"

namespace {
constexpr uint32_t kTimingReportInterval = 30000;
constexpr uint32_t kJoinCheckInterval = 100;
// Milliseconds between the starts of two streaming cycles and of two
// proximity cycles.
constexpr uint32_t kStreamInterval = 1000;
constexpr uint32_t kProximityInterval = 1000;
}  // namespace

// The world settings come after the frame state: the clock counts from the
// first frame tick.
CServer::CServer(DefaultsOnly)
{
    SetDefaults();
    ClearFrameState();
    SetWorldDefaults();
}

CServer::CServer(int argc, char** argv) : CServer(DefaultsOnly{})
{
    ParseCommandLine(argc, argv);
    LoadConfig("server.cfg");
    ApplyNameSuffix();
    if (g_pPluginManager)
        g_pPluginManager->LoadPluginList(m_szPlugins);
    // Before the network exists, so that no clear-all message goes out.
    CKeyBinds::RemoveAll();

    g_pServerFileList = new CServerFileList("./store");
    LoadCustomWeapons(*g_pServerFileList);

    StartNetwork();
    LoadBanList();
    RegisterMessageHandlers(g_pNetworkManager);
    CreatePools();

    printf("** Started Ostrel 0.4 Server **\n");
    printf(" Port: %d\n Max players: %d\n\n", static_cast<int>(m_nPort),
           static_cast<int>(m_nMaxPlayers));

    memset(m_anTimings, 0, sizeof(m_anTimings));
    m_nLastTimingReportTick = GetSystemTick();

    CreateStreamer();
    SetRunning(true);
}

void CServer::ClearFrameState()
{
    m_bRunning = 0;
    memset(m_anClientState, 0, sizeof(m_anClientState));
    memset(m_anJoinDeadline, 0, sizeof(m_anJoinDeadline));
    m_nLastJoinCheckTick = 0;
    memset(m_anTimings, 0, sizeof(m_anTimings));
    UpdateTick();
    m_nLastTimingReportTick = m_nTick;
}

CServer::~CServer()
{
    printf("** Shutting down server **\n");
    DestroyPools();
    delete m_pRadioStreams;
    m_pRadioStreams = nullptr;
    delete g_pNetworkManager;
    g_pNetworkManager = nullptr;
    CNetworkManager::SetDatagramResponder(nullptr);
}

// Players first of all pools, then vehicles, pickups, objects, the radio
// streams, checkpoints and spheres.
void CServer::CreatePools()
{
    if (!m_pPlayerPool)
        m_pPlayerPool = new CPlayerPool;
    if (!m_pVehiclePool)
        m_pVehiclePool = new CVehiclePool;
    if (!m_pPickupPool)
        m_pPickupPool = new CPickupPool;
    if (!m_pObjectPool)
        m_pObjectPool = new CObjectPool;
    if (!m_pRadioStreams)
        m_pRadioStreams = new CRadioStreamList;
    if (!m_pCheckpointPool)
        m_pCheckpointPool = new CCheckpointPool;
    if (!m_pSpherePool)
        m_pSpherePool = new CSpherePool;
}

// After every pool: each entity kind plugs its streaming operations in
// here as it comes.
void CServer::CreateStreamer()
{
    if (m_pStreamer)
        return;
    m_pStreamer = new CStreamer(kStreamInterval, kProximityInterval);
    m_pStreamer->SetKindOps(STREAM_KIND_VEHICLE, &g_VehicleStreamOps);
    m_pStreamer->SetKindOps(STREAM_KIND_PICKUP, &CPickup::kStreamOps);
    m_pStreamer->SetKindOps(STREAM_KIND_OBJECT, &CObject::kStreamOps);
    m_pStreamer->SetKindOps(STREAM_KIND_CHECKPOINT, &CCheckpoint::kStreamOps);
    m_pStreamer->SetKindOps(STREAM_KIND_SPHERE, &CSphere::kStreamOps);
}

// Pickups, objects, checkpoints and spheres go first; then the vehicles,
// releasing their occupants; then every player leaves; all while the
// streamer and the network still exist: each is streamed out of the views
// that hold it. Each pool is nulled only once its entities are gone, so
// that plugins still find them from their deleted events.
void CServer::DestroyPools()
{
    delete m_pPickupPool;
    m_pPickupPool = nullptr;
    delete m_pObjectPool;
    m_pObjectPool = nullptr;
    delete m_pCheckpointPool;
    m_pCheckpointPool = nullptr;
    delete m_pSpherePool;
    m_pSpherePool = nullptr;
    if (m_pVehiclePool)
        m_pVehiclePool->DeleteAll();
    if (m_pPlayerPool)
        m_pPlayerPool->DeleteAll();
    delete m_pVehiclePool;
    m_pVehiclePool = nullptr;
    delete m_pPlayerPool;
    m_pPlayerPool = nullptr;
    delete m_pStreamer;
    m_pStreamer = nullptr;
}

// Creates the network manager and starts the peer; when it cannot start, the
// process ends here with exit code 1, before any pool exists.
void CServer::StartNetwork()
{
    g_pNetworkManager = new CNetworkManager;
    // Browsers may ask before the first frame: the settings are final now.
    RefreshQuerySnapshot();
    CNetworkManager::SetDatagramResponder(HandleServerQuery);
    // A port the socket cannot take must not bind another one instead.
    bool portValid = m_nPort <= 0xFFFF;
    if (portValid &&
        g_pNetworkManager->StartServer(m_nPlayerCap, m_nMaxPlayers, static_cast<uint16_t>(m_nPort),
                                       m_szPassword, m_szBindHost))
        return;
    LogPrintf("Unable to start server on host: %s port: %d. Port in use?", m_szBindHost,
              static_cast<int>(m_nPort));
    CloseLogFile();
    platform::ExitImmediately(1);
}

void CServer::Process()
{
    float dt = static_cast<float>(GetFrameDeltaSeconds());
    UpdateTick();

    ProcessNetwork();
    ProcessPerformanceReport();
    ProcessJoinDeadlines();
    RefreshQuerySnapshot();
    if (IsRunning())
        ProcessWorld(dt);
    // Once a frame, not once a line: the file follows the running server,
    // and a crash or a kill loses at most the frame in progress.
    FlushLog();
}

void CServer::ProcessWorld(float dt)
{
    ProcessPool(m_pPlayerPool, TIMING_PLAYERS);
    ProcessPool(m_pVehiclePool, TIMING_VEHICLES);
    ProcessPool(m_pPickupPool, TIMING_PICKUPS);
    ProcessPool(m_pObjectPool, TIMING_OBJECTS);
    ProcessStreamer();
    UpdateClock();
    CKeyBinds::Flush();
    ProcessPluginFrame(dt);
}

void CServer::ProcessPluginFrame(float dt)
{
    if (!g_pPluginManager)
        return;
    uint64_t t0 = GetTimeMicroseconds();
    g_pPluginManager->OnServerFrame(dt);
    AddTiming(TIMING_PLUGIN_FRAME, GetTimeMicroseconds() - t0);
}

template <class Pool>
void CServer::ProcessPool(Pool* pool, TimingCategory category)
{
    if (!pool)
        return;
    uint64_t t0 = GetTimeMicroseconds();
    pool->Process();
    AddTiming(category, GetTimeMicroseconds() - t0);
}

// The streamer times its two halves itself.
void CServer::ProcessStreamer()
{
    if (m_pStreamer)
        m_pStreamer->Process();
}

void CServer::ProcessNetwork()
{
    uint64_t t0 = GetTimeMicroseconds();
    if (g_pNetworkManager) {
        g_pNetworkManager->DispatchFinishedDownloads();
        g_pNetworkManager->ProcessPackets();
    }
    AddTiming(TIMING_PACKETS, GetTimeMicroseconds() - t0);
}

// A connection that has not sent its join message by its deadline is
// dropped without a notice.
void CServer::ProcessJoinDeadlines()
{
    if (!TickPassed(m_nTick, m_nLastJoinCheckTick, kJoinCheckInterval))
        return;
    for (uint32_t index = 0; index < kMaxConnectionSlots; ++index) {
        if (m_anClientState[index] != CLIENT_STATE_CONNECTED ||
            !TickDeadlinePassed(m_nTick, m_anJoinDeadline[index]))
            continue;
        ServerLogLine("Disconnecting client at ID %d - hasn't told us who he is.",
                      static_cast<int>(index));
        KickPlayer(index, true);
    }
    m_nLastJoinCheckTick = m_nTick;
}

uint8_t CServer::GetClientState(uint32_t index) const
{
    return index < kMaxConnectionSlots ? m_anClientState[index]
                                       : static_cast<uint8_t>(CLIENT_STATE_NONE);
}

// The network manager follows: what goes to all reaches the joined
// connections alone.
void CServer::SetClientState(uint32_t index, uint8_t state)
{
    if (index >= kMaxConnectionSlots || state > CLIENT_STATE_JOINED)
        return;
    m_anClientState[index] = state;
    if (g_pNetworkManager)
        g_pNetworkManager->SetJoined(index, state == CLIENT_STATE_JOINED);
}

uint32_t CServer::GetJoinDeadline(uint32_t index) const
{
    return index < kMaxConnectionSlots ? m_anJoinDeadline[index] : 0;
}

void CServer::SetJoinDeadline(uint32_t index, uint32_t tick)
{
    if (index < kMaxConnectionSlots)
        m_anJoinDeadline[index] = tick;
}

void CServer::ForgetConnection(uint32_t index)
{
    SetClientState(index, CLIENT_STATE_NONE);
    SetJoinDeadline(index, 0);
    m_AdminLogins.ForgetConnection(index);
    m_FileRequests.ForgetConnection(index);
}

void CServer::ProcessPerformanceReport()
{
    if (!TickPassed(m_nTick, m_nLastTimingReportTick, kTimingReportInterval))
        return;
    if (g_pPluginManager)
        g_pPluginManager->OnServerPerformanceReport(kTimingReportCount, g_aszTimingNames,
                                                    m_anTimings);
    memset(m_anTimings, 0, sizeof(m_anTimings));
    m_nLastTimingReportTick = m_nTick;
}

// The query responder reads only what this publishes, never the live
// settings or pools.
void CServer::RefreshQuerySnapshot()
{
    QuerySnapshot snapshot;
    snapshot.CopySettings(*this);
    CollectQueryPlayers(snapshot);
    g_ServerQuery.Publish(snapshot);
}

// The players the query lists: every player of the pool, by slot.
void CServer::CollectQueryPlayers(QuerySnapshot& snapshot) const
{
    snapshot.ClearPlayers();
    if (!m_pPlayerPool)
        return;
    for (uint32_t id = 0; id < CPlayerPool::kSlots; ++id) {
        if (const CPlayer* player = m_pPlayerPool->Get(id))
            snapshot.AddPlayer(id, player->GetName());
    }
}

void CServer::UpdateTick() { m_nTick = GetSystemTick(); }

uint32_t CServer::GetSystemTick() { return platform::GetTickMs(); }

uint64_t CServer::GetTimeMicroseconds() { return platform::GetMonotonicMicroseconds(); }

void CServer::AddTiming(int32_t category, uint64_t microseconds)
{
    if (category >= 0 && category < kTimingCounterCount)
        m_anTimings[category] += microseconds;
}

uint64_t CServer::GetTiming(int32_t category) const
{
    return (category >= 0 && category < kTimingCounterCount) ? m_anTimings[category] : 0;
}

bool CServer::HasElapsed(uint32_t start, uint32_t duration) const
{
    return TickReached(m_nTick, start, duration);
}
