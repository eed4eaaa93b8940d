// Cost of the server query on both sides: the main thread's snapshot
// publish (once per frame) and the receive thread's replies with 100
// players listed (without the send), from one source (past its burst, every
// query refused) or from a million (each answered from a bucket of its
// own), and the per-address budget alone.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "core/query_budget.h"
#include "core/server.h"
#include "core/server_query.h"

namespace {

QuerySnapshot FullSnapshot()
{
    CServer server{CServer::DefaultsOnly{}};
    QuerySnapshot snapshot;
    snapshot.CopySettings(server);
    for (uint32_t slot = 0; slot < kMaxConnectionSlots; ++slot)
        snapshot.AddPlayer(slot, std::string(23, static_cast<char>('a' + slot % 26)).c_str());
    return snapshot;
}

void BM_QueryPublish(benchmark::State& state)
{
    CServerQuery query;
    CServer server{CServer::DefaultsOnly{}};
    const QuerySnapshot players = FullSnapshot();
    for (auto _ : state) {
        QuerySnapshot snapshot = players;
        snapshot.CopySettings(server);
        query.Publish(snapshot);
    }
}
BENCHMARK(BM_QueryPublish);

// Sources 1, 2, 3... in network order.
uint32_t Source(uint32_t i) { return 0x0A000000u + i % 0xFFFFFFu; }

void BM_QueryAnswer(benchmark::State& state)
{
    CServerQuery query;
    query.Publish(FullSnapshot());
    const char opcode = static_cast<char>(state.range(0));
    const uint32_t sources = static_cast<uint32_t>(state.range(1));
    uint8_t request[kQueryPingSize] = {'O', 'S', 'T', 'L', 1, 2, 3, 4, 5, 6};
    uint32_t i = 0;
    for (auto _ : state) {
        memcpy(request, "OSTL", 4);
        request[10] = static_cast<uint8_t>(opcode);
        benchmark::DoNotOptimize(
            query.Answer(nullptr, Source(i++ % sources), 0, request, sizeof(request)));
    }
}
BENCHMARK(BM_QueryAnswer)
    ->ArgNames({"opcode", "sources"})
    ->ArgsProduct({{'i', 'c', 'p'}, {1, 1 << 20}});

// One admitted and charged reply a millisecond, the table's 2048 buckets
// shared by ever more sources.
void BM_QueryBudget(benchmark::State& state)
{
    CQueryBudget budget(7);
    const uint32_t sources = static_cast<uint32_t>(state.range(0));
    uint32_t i = 0;
    for (auto _ : state) {
        uint32_t address = Source(i % sources);
        if (budget.Admit(address, i))
            budget.Charge(address, kMaxInfoReplySize);
        ++i;
    }
}
BENCHMARK(BM_QueryBudget)->Arg(1)->Arg(1000)->Arg(2048)->Arg(100000)->Arg(1 << 20);

}  // namespace
