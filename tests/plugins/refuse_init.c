/* refuse_init: loads, then refuses OnServerInitialise, which stops the
 * server before its first frame. */
#include "sandreth_plugin.h"

static PluginFunctionTable* g_functions;

static uint32_t OnServerInitialise(void)
{
    g_functions->LogMessage("refuse_init: refusing to start");
    return 0;
}

SANDRETH_PLUGIN_EXPORT uint32_t OstlPluginInit(PluginFunctionTable* functions,
                                               PluginCallbackTable* callbacks, PluginInfo* info)
{
    (void)info;
    g_functions = functions;
    callbacks->OnServerInitialise = OnServerInitialise;
    return 1;
}
