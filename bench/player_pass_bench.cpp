// Cost of the player pass, CPlayerPool::Process, with 100 spawned players
// in 100 x 100 units, each streamed in for all the others, each with a new
// on-foot record since the last pass: every player's relay is built once
// and goes to his 99 observers (the network manager is not started, so the
// sends stop at the peer). The far-player blips are due in every pass.
// A second benchmark adds the 100 records themselves, as the handlers
// apply them in the frame before the pass.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>

#include "quiet_stdout.h"
#include "core/globals.h"
#include "core/server.h"
#include "entities/player.h"
#include "entities/player_pool.h"
#include "platform/platform.h"
#include "shared/network_manager.h"
#include "shared/player_sync_records.h"
#include "streaming/streamer.h"

namespace {

constexpr uint32_t kPlayers = 100;
constexpr uint32_t kFrameMs = 10;
// Blips go out when more than this has passed.
constexpr uint32_t kBlipStep = 1501;

uint32_t s_nTick = 0;
uint32_t BenchTick() { return s_nTick; }

struct SyncScene {
    SyncScene()
    {
        QuietStdout quiet;
        platform::SetTickSource(BenchTick);
        s_nTick = 1000 - kFrameMs;
        server.reset(new CServer(CServer::DefaultsOnly{}));
        g_pServer = server.get();
        // Never started; the core deletes it.
        g_pNetworkManager = new CNetworkManager;
        server->CreatePools();
        server->CreateStreamer();
        std::uniform_real_distribution<float> x(-50.0f, 50.0f);
        for (uint32_t slot = 0; slot < kPlayers; ++slot) {
            char name[8];
            snprintf(name, sizeof(name), "P%02u", slot);
            server->GetPlayerPool()->Create(slot, name, "u1", "u2");
            CPlayer* player = server->GetPlayerPool()->Get(slot);
            player->SetSpawned();
            player->MovePosition(x(rng), x(rng), 10.0f);
        }
        // One whole streaming cycle: everyone holds everyone.
        for (uint32_t frame = 0; frame < kPlayers; ++frame)
            NextFrame(kFrameMs);
        for (uint32_t slot = 0; slot < kPlayers; ++slot) {
            OnFootSyncData& record = records[slot];
            record = OnFootSyncData{};
            record.m_vecPosition = *server->GetPlayerPool()->Get(slot)->GetPosition();
            record.m_nHealth = 100;
        }
    }
    ~SyncScene()
    {
        QuietStdout quiet;
        server->GetPlayerPool()->DeleteAll();
        server.reset();
        g_pServer = nullptr;
        platform::SetTickSource(nullptr);
    }

    bool EveryoneSeesEveryone() const
    {
        CPlayerPool& pool = *server->GetPlayerPool();
        for (uint32_t viewer = 0; viewer < kPlayers; ++viewer) {
            for (uint32_t seen = 0; seen < kPlayers; ++seen) {
                if (viewer != seen &&
                    !server->GetStreamer()->IsPlayerStreamed(pool.Get(viewer), pool.Get(seen)))
                    return false;
            }
        }
        return true;
    }
    void NextFrame(uint32_t ms)
    {
        s_nTick += ms;
        server->UpdateTick();
        server->GetStreamer()->Process();
    }
    void ApplyRecords()
    {
        for (uint32_t slot = 0; slot < kPlayers; ++slot) {
            CPlayer* player = server->GetPlayerPool()->Get(slot);
            player->AcknowledgeSequence(0);
            player->ApplyOnFootSync(records[slot], true);
        }
    }
    void Pass()
    {
        s_nTick += kBlipStep;
        server->UpdateTick();
        server->GetPlayerPool()->Process();
    }

    std::unique_ptr<CServer> server;
    OnFootSyncData records[kPlayers];
    std::mt19937 rng{2024};
};

void BM_PlayerPass(benchmark::State& state)
{
    SyncScene scene;
    if (!scene.EveryoneSeesEveryone()) {
        state.SkipWithError("the players do not all see each other");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        scene.ApplyRecords();
        state.ResumeTiming();
        scene.Pass();
    }
    state.SetItemsProcessed(state.iterations() * kPlayers);
}
BENCHMARK(BM_PlayerPass)->Unit(benchmark::kMicrosecond);

void BM_RecordsAndPlayerPass(benchmark::State& state)
{
    SyncScene scene;
    if (!scene.EveryoneSeesEveryone()) {
        state.SkipWithError("the players do not all see each other");
        return;
    }
    for (auto _ : state) {
        scene.ApplyRecords();
        scene.Pass();
    }
    state.SetItemsProcessed(state.iterations() * kPlayers);
}
BENCHMARK(BM_RecordsAndPlayerPass)->Unit(benchmark::kMicrosecond);

}  // namespace
