// Cost of the streamer's frame step, CStreamer::Process, over whole
// streaming cycles (100 frames that pass one player each; with slot 99
// filled, his pass ends the cycle) with 100 spawned players in steady
// state:
// - clustered: all in 300 x 300 units, so each sees all the others;
// - spread: over the western half of the map, a few neighbours each.
// With entities 1, every entity kind's pool is full (1000 vehicles, 2000
// pickups, 3000 objects, 2000 checkpoints, 2000 spheres) in the east, out of
// everyone's range: the cost must not change with them.
//
// The "frame" counter is the time of one Process call, averaged over the
// cycle.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "quiet_stdout.h"
#include "core/globals.h"
#include "core/server.h"
#include "entities/player.h"
#include "entities/player_pool.h"
#include "platform/platform.h"
#include "streaming/streamer.h"

namespace {

constexpr uint32_t kPlayers = 100;
constexpr uint32_t kFramesPerCycle = kPlayers;
constexpr uint32_t kFrameMs = 10;

// The pool sizes of the kinds that plug in.
constexpr uint32_t kPoolSizes[kStreamKinds] = {0, 1001, 2000, 3000, 2000, 2000};

uint32_t s_nTick = 0;
uint32_t BenchTick() { return s_nTick; }

class CBenchEntity : public IRefCounter {
public:
    CBenchEntity(uint32_t id, const CVector& position) : m_nId(id), m_vecPosition(position) {}
    ~CBenchEntity() override = default;
    uint32_t GetId() const { return m_nId; }

    uint32_t m_nId;
    CVector m_vecPosition;
    EntityLink m_GridLink;
};

std::vector<std::unique_ptr<CBenchEntity>> s_aEntities[kStreamKinds];

CBenchEntity* AsBench(const IRefCounter* entity)
{
    return static_cast<CBenchEntity*>(const_cast<IRefCounter*>(entity));
}

template <int kKind>
IRefCounter* FindBench(uint32_t id)
{
    return id < s_aEntities[kKind].size() ? s_aEntities[kKind][id].get() : nullptr;
}

template <int kKind>
constexpr StreamKindOps kBenchOps = {
    FindBench<kKind>,
    [](const IRefCounter* e) { return AsBench(e)->GetId(); },
    [](IRefCounter* e) { return AsBench(e)->m_vecPosition; },
    [](const IRefCounter*) -> uint32_t { return 1; },
    nullptr,
    [](IRefCounter*, const CPlayer*) {},
    [](IRefCounter*, const CPlayer*) {},
    nullptr,
};

struct StreamScene {
    StreamScene(bool clustered, bool entities)
    {
        QuietStdout quiet;
        platform::SetTickSource(BenchTick);
        s_nTick = 1000 - kFrameMs;  // the first cycle is due in the first frame
        server.reset(new CServer(CServer::DefaultsOnly{}));
        g_pServer = server.get();
        server->CreatePools();
        server->CreateStreamer();
        CStreamer& streamer = *server->GetStreamer();
        InstallKinds(streamer);
        PlacePlayers(clustered);
        if (entities)
            FillPools(streamer);
        RunCycle();  // every player streamed in where he belongs
    }
    ~StreamScene()
    {
        QuietStdout quiet;
        server->GetPlayerPool()->DeleteAll();
        for (std::vector<std::unique_ptr<CBenchEntity>>& entities : s_aEntities)
            entities.clear();
        server.reset();
        g_pServer = nullptr;
        platform::SetTickSource(nullptr);
    }

    static void InstallKinds(CStreamer& streamer)
    {
        streamer.SetKindOps(STREAM_KIND_VEHICLE, &kBenchOps<STREAM_KIND_VEHICLE>);
        streamer.SetKindOps(STREAM_KIND_PICKUP, &kBenchOps<STREAM_KIND_PICKUP>);
        streamer.SetKindOps(STREAM_KIND_OBJECT, &kBenchOps<STREAM_KIND_OBJECT>);
        streamer.SetKindOps(STREAM_KIND_CHECKPOINT, &kBenchOps<STREAM_KIND_CHECKPOINT>);
        streamer.SetKindOps(STREAM_KIND_SPHERE, &kBenchOps<STREAM_KIND_SPHERE>);
    }

    void PlacePlayers(bool clustered)
    {
        std::uniform_real_distribution<float> x(clustered ? -1900.0f : -2350.0f,
                                                clustered ? -1600.0f : -450.0f);
        std::uniform_real_distribution<float> y(clustered ? -150.0f : -1950.0f,
                                                clustered ? 150.0f : 1950.0f);
        for (uint32_t slot = 0; slot < kPlayers; ++slot) {
            char name[8];
            snprintf(name, sizeof(name), "P%02u", slot);
            server->GetPlayerPool()->Create(slot, name, "u1", "u2");
            CPlayer* player = server->GetPlayerPool()->Get(slot);
            player->SetSpawned();
            player->MovePosition(x(rng), y(rng), 10.0f);
        }
    }

    // Far east, more than any query square from the westernmost half.
    void FillPools(CStreamer& streamer)
    {
        std::uniform_real_distribution<float> x(800.0f, 1550.0f);
        std::uniform_real_distribution<float> y(-1950.0f, 1950.0f);
        for (uint32_t kind = STREAM_KIND_VEHICLE; kind < kStreamKinds; ++kind) {
            std::vector<std::unique_ptr<CBenchEntity>>& entities = s_aEntities[kind];
            entities.resize(kPoolSizes[kind]);
            for (uint32_t id = kind == STREAM_KIND_VEHICLE ? 1 : 0; id < kPoolSizes[kind]; ++id) {
                entities[id].reset(new CBenchEntity(id, CVector(x(rng), y(rng), 10.0f)));
                CBenchEntity* e = entities[id].get();
                streamer.GetGrid(static_cast<StreamKind>(kind))
                    ->Insert(e, e->m_GridLink, e->m_vecPosition.x, e->m_vecPosition.y);
            }
        }
    }

    void RunCycle()
    {
        // 100 frames of 10 ms: the next cycle is due in the frame after.
        for (uint32_t frame = 0; frame < kFramesPerCycle; ++frame) {
            s_nTick += kFrameMs;
            server->UpdateTick();
            server->GetStreamer()->Process();
        }
    }

    std::unique_ptr<CServer> server;
    std::mt19937 rng{2024};
};

void BM_StreamerCycle(benchmark::State& state)
{
    StreamScene scene(state.range(0) != 0, state.range(1) != 0);
    for (auto _ : state)
        scene.RunCycle();
    state.counters["frame"] = benchmark::Counter(
        static_cast<double>(kFramesPerCycle), benchmark::Counter::kIsIterationInvariantRate |
                                                  benchmark::Counter::kInvert);
}
BENCHMARK(BM_StreamerCycle)
    ->ArgNames({"clustered", "entities"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
