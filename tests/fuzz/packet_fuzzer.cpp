// libFuzzer target over the whole receive path: every input is a run of
// records (packet_input.h) that deliver client messages to the handlers
// exactly as the server registers them, arm the reactions of two loaded
// plugins, run frames on the fuzzer's clock and report finished downloads,
// against a fresh server (fuzz_world.h) with two joined and spawned players
// and every entity kind around them. A last frame carries out what the
// records left queued (kicks, removals, relays, respawns, stream changes)
// before the server is torn down, all under the sanitizers.
//
// Every input runs in a folder of the process's own, which holds the two
// plugins, a small content store and whatever ban list the input writes
// (removed after it); between inputs the working folder is the one libFuzzer
// was started in, for its corpus and artifacts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/globals.h"
#include "fuzz/fuzz_plugins.h"
#include "fuzz/fuzz_world.h"
#include "fuzz/packet_input.h"
#include "plugins/plugin_manager.h"
#include "shared/message_ids.h"
#include "shared/server_file_list.h"
#include "support/temp_dir.h"
#include "world/custom_weapons.h"

namespace {

CFuzzPlugins g_plugins;
CFuzzWorld g_world;
std::vector<int32_t> g_targetedIds;

uint32_t ConnectionOf(uint8_t selector)
{
    return selector == kUnknownSenderSelector ? kNoPlayerIndex : selector;
}

void ArmReactions(uint8_t selector, const uint8_t* pairs, size_t size)
{
    for (size_t i = 0; i + 1 < size; i += 2)
        g_plugins.Arm(ReactionPlugin(selector), pairs[i], pairs[i + 1]);
}

void RunRecord(uint8_t selector, const uint8_t* data, size_t length)
{
    if (selector & kTargetedSelector) {
        g_world.DeliverTargeted(TargetedPlayer(selector),
                                TargetedMessageId(g_targetedIds, selector), data, length);
    } else if (selector <= kUnknownSenderSelector) {
        g_world.Deliver(ConnectionOf(selector), data, length);
    } else if (selector < kFirstFramesSelector) {
        ArmReactions(selector, data, length);
    } else if (selector < kFirstDownloadEndSelector) {
        g_world.RunFrames(data, length);
    } else {
        g_world.EndDownload(selector - kFirstDownloadEndSelector);
    }
}

// The folder, the plugins and the store live as long as the process.
const TempDir& Folder()
{
    static const TempDir folder;
    return folder;
}

void FillFolder()
{
    CFuzzPlugins::Install(Folder());
    for (const FuzzStoreFile& file : kFuzzStoreFiles)
        Folder().Write(std::string("store/") + file.name, file.contents);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FillFolder();
    ScopedWorkingDir inFolder(Folder().Path());
    g_pPluginManager = new CPluginManager;
    g_pFunctionTable = g_pPluginManager->GetFunctionTable();
    ConnectPluginEvents();
    if (!g_plugins.Load())
        abort();
    g_pServerFileList = new CServerFileList(Folder().File("store").c_str());
    LoadCustomWeapons(*g_pServerFileList);
    CFuzzWorld::UseFuzzClock();
    g_targetedIds = TargetedMessageIds();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ScopedWorkingDir inFolder(Folder().Path());
    g_plugins.Reset();
    if (!g_world.Start())
        abort();
    while (size >= kRecordHeaderSize) {
        uint8_t selector = data[0];
        size_t length = data[1];
        data += kRecordHeaderSize;
        size -= kRecordHeaderSize;
        if (length > size)
            length = size;
        RunRecord(selector, data, length);
        data += length;
        size -= length;
    }
    g_world.Stop();
    return 0;
}
