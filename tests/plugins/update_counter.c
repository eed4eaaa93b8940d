/* update_counter: counts OnPlayerUpdate events and shares the count with
 * other plugins through ExportFunctions (the benchmarks read it). */
#include "sandreth_plugin.h"

static uint64_t g_updates;

static void OnPlayerUpdate(int32_t playerId, int32_t updateKind)
{
    (void)playerId;
    (void)updateKind;
    ++g_updates;
}

SANDRETH_PLUGIN_EXPORT uint32_t OstlPluginInit(PluginFunctionTable* functions,
                                               PluginCallbackTable* callbacks, PluginInfo* info)
{
    functions->ExportFunctions(info->m_nPluginId, &g_updates, sizeof(g_updates));
    callbacks->OnPlayerUpdate = OnPlayerUpdate;
    return 1;
}
