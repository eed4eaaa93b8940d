// Cost of the server query on both sides: the main thread's snapshot
// publish (once per frame) and the receive thread's replies with 100
// players listed (without the send).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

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

void BM_QueryAnswer(benchmark::State& state)
{
    CServerQuery query;
    query.Publish(FullSnapshot());
    const char opcode = static_cast<char>(state.range(0));
    uint8_t request[kQueryPingSize] = {'O', 'S', 'T', 'L', 1, 2, 3, 4, 5, 6};
    for (auto _ : state) {
        memcpy(request, "OSTL", 4);
        request[10] = static_cast<uint8_t>(opcode);
        benchmark::DoNotOptimize(query.Answer(nullptr, 0, 0, request, sizeof(request)));
    }
}
BENCHMARK(BM_QueryAnswer)->Arg('i')->Arg('c')->Arg('p');

}  // namespace
