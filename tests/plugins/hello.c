/* hello: a small plugin that shows the shape of every plugin. It keeps the
 * function table, takes three events and logs through the server. */
#include "sandreth_plugin.h"

static PluginFunctionTable* g_functions;
static int32_t g_pluginId;
static uint32_t g_frames;

static uint32_t OnServerInitialise(void)
{
    char name[128];
    g_functions->GetServerName(name, sizeof(name));
    g_functions->LogMessage("hello: plugin %d of %u on \"%s\"", (int)g_pluginId,
                            (unsigned)g_functions->GetNumberOfPlugins(), name);
    return 1; /* 0 would stop the server */
}

static void OnServerFrame(float seconds)
{
    (void)seconds;
    if (g_frames++ == 0)
        g_functions->LogMessage("hello: first frame");
}

static void OnServerShutdown(void)
{
    g_functions->LogMessage("hello: shutting down");
}

SANDRETH_PLUGIN_EXPORT uint32_t OstlPluginInit(PluginFunctionTable* functions,
                                               PluginCallbackTable* callbacks, PluginInfo* info)
{
    g_functions = functions;
    g_pluginId = info->m_nPluginId;
    callbacks->OnServerInitialise = OnServerInitialise;
    callbacks->OnServerFrame = OnServerFrame;
    callbacks->OnServerShutdown = OnServerShutdown;
    return 1;
}
