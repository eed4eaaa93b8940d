/* quitter: stops the server from its first frame event. */
#include "sandreth_plugin.h"

/* Keeps the function table handed to the entry point, so that the first frame event can log a line
   and request the shutdown, and the shutdown event can later log through the same table. */
static PluginFunctionTable* g_functions;

static void OnServerFrame(float seconds)
{
    (void)seconds;
    g_functions->LogMessage("quitter: stopping the server");
    g_functions->ShutdownServer();
}

static void OnServerShutdown(void)
{
    g_functions->LogMessage("quitter: shutdown event");
}

SANDRETH_PLUGIN_EXPORT uint32_t OstlPluginInit(PluginFunctionTable* functions,
                                               PluginCallbackTable* callbacks, PluginInfo* info)
{
    (void)info;
    g_functions = functions;
    callbacks->OnServerFrame = OnServerFrame;
    callbacks->OnServerShutdown = OnServerShutdown;
    return 1;
}
