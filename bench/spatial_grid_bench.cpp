// Cost of the streamer's grid operations with 10 000 entities on the
// streamer's grid (x -2400..1600, y -2000..2000, 50 x 50 cells of 80 units):
// the insert at creation, the move of every position update, and the square
// query of a streaming pass. Spread 0 scatters the entities over the whole
// area (4 per cell); spread 1 crowds them into 400 x 400 units (25 cells),
// as around a popular spot.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "entities/refcounter.h"
#include "streaming/spatial_grid.h"

namespace {

constexpr int kEntities = 10000;

class CBenchEntity : public IRefCounter {
public:
    float m_fX = 0.0f, m_fY = 0.0f;
    EntityLink m_GridLink;
};

struct Scene {
    CSpatialGrid grid;
    std::vector<CBenchEntity> entities;
    std::mt19937 rng{2024};

    explicit Scene(bool crowded) : entities(kEntities)
    {
        grid.Init(-2400, -2000, 1600, 2000, 50, 50);
        std::uniform_real_distribution<float> x(crowded ? -200.0f : -2400.0f,
                                                crowded ? 200.0f : 1600.0f);
        std::uniform_real_distribution<float> y(crowded ? -200.0f : -2000.0f,
                                                crowded ? 200.0f : 2000.0f);
        for (CBenchEntity& e : entities) {
            e.m_fX = x(rng);
            e.m_fY = y(rng);
        }
    }
    void InsertAll()
    {
        for (CBenchEntity& e : entities)
            grid.Insert(&e, e.m_GridLink, e.m_fX, e.m_fY);
    }
    void RemoveAll()
    {
        for (CBenchEntity& e : entities)
            grid.Remove(e.m_GridLink);
    }
};

void BM_GridInsert(benchmark::State& state)
{
    Scene scene(state.range(0) != 0);
    for (auto _ : state) {
        scene.InsertAll();
        state.PauseTiming();
        scene.RemoveAll();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_GridInsert)->Arg(0)->Arg(1);

// Every entity steps a few units, as a moving player or vehicle does
// between two updates; most steps stay in the cell, some cross into the
// next.
void BM_GridMove(benchmark::State& state)
{
    Scene scene(state.range(0) != 0);
    scene.InsertAll();
    std::uniform_real_distribution<float> step(-4.0f, 4.0f);
    std::vector<float> steps(4096);
    for (float& s : steps)
        s = step(scene.rng);
    size_t next = 0;
    for (auto _ : state) {
        for (CBenchEntity& e : scene.entities) {
            e.m_fX += steps[next++ & 4095];
            e.m_fY += steps[next++ & 4095];
            scene.grid.Move(&e, e.m_GridLink, e.m_fX, e.m_fY);
        }
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
    scene.RemoveAll();
}
BENCHMARK(BM_GridMove)->Arg(0)->Arg(1);

struct QueryCount {
    float x, y, r2;
    int near;
};

// The streamer's callbacks make a distance test; so does this one.
bool CountNear(IRefCounter* owner, void* arg)
{
    auto* e = static_cast<CBenchEntity*>(owner);
    auto* q = static_cast<QueryCount*>(arg);
    float dx = e->m_fX - q->x, dy = e->m_fY - q->y;
    q->near += dx * dx + dy * dy <= q->r2;
    return true;
}

// One query around an entity's position: half-sides 150 (pickups), 280
// (vehicles, checkpoints, spheres) and 320 (players).
void BM_GridSquareQuery(benchmark::State& state)
{
    Scene scene(state.range(1) != 0);
    scene.InsertAll();
    const float r = static_cast<float>(state.range(0));
    size_t next = 0;
    int64_t found = 0;
    for (auto _ : state) {
        const CBenchEntity& centre = scene.entities[next++ % kEntities];
        QueryCount q{centre.m_fX, centre.m_fY, r * r, 0};
        scene.grid.ForEachInSquare(q.x, q.y, r, CountNear, &q);
        found += q.near;
        benchmark::DoNotOptimize(q.near);
    }
    state.counters["found"] =
        benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
    scene.RemoveAll();
}
BENCHMARK(BM_GridSquareQuery)->ArgsProduct({{150, 280, 320}, {0, 1}});

}  // namespace
