// Cost of raising one event to loaded plugins: the per-record update event
// that every player's synchronisation raises, with its player locked around
// each plugin's call.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "entities/refcounter.h"
#include "plugins/plugin_manager.h"

namespace {

class BenchPlayer : public IRefCounter {
public:
    ~BenchPlayer() override = default;
};

BenchPlayer g_player;
IRefCounter* FindPlayer(int32_t id) { return id == 0 ? &g_player : nullptr; }

// Loads `count` copies of the update_counter plugin into manager.
bool LoadCounters(CPluginManager& manager, int count)
{
    namespace fs = std::filesystem;
    std::string folder = (fs::temp_directory_path() / "sandreth-bench-XXXXXX").string();
    if (!mkdtemp(folder.data()))
        return false;
    fs::path previous = fs::current_path();
    fs::create_directories(fs::path(folder) / "plugins");
    fs::current_path(folder);
    for (int i = 0; i < count; ++i) {
        std::string name = "counter" + std::to_string(i);
        fs::copy_file(std::string(SANDRETH_TEST_PLUGIN_DIR) + "/update_counter.so",
                      fs::path("plugins") / (name + ".so"));
        manager.LoadPlugin(name.c_str());
    }
    fs::current_path(previous);
    // The libraries stay mapped; their files are not needed any more.
    fs::remove_all(folder);
    return manager.GetCount() == count;
}

void BM_PlayerUpdateToTenPlugins(benchmark::State& state)
{
    static CPluginManager* s_pManager = nullptr;
    if (!s_pManager) {
        s_pManager = new CPluginManager;
        // The plugins call the table while they load.
        g_pPluginManager = s_pManager;
        if (!LoadCounters(*s_pManager, 10)) {
            state.SkipWithError("could not load the plugins");
            return;
        }
        s_pManager->SetEntityLookup(EventEntityKind::Player, FindPlayer);
    }
    for (auto _ : state)
        s_pManager->OnPlayerUpdate(0, 0);
    state.SetItemsProcessed(state.iterations());

    uint32_t size = 0;
    auto* updates = static_cast<uint64_t*>(s_pManager->GetExports(9, &size));
    if (!updates || *updates < static_cast<uint64_t>(state.iterations()))
        state.SkipWithError("the last plugin missed updates");
}
BENCHMARK(BM_PlayerUpdateToTenPlugins);

}  // namespace
