// hello.c written in C++: the same events and the same lines. The header
// declares OstlPluginInit with C linkage, so the definition below exports it
// under its plain name.
#include "sandreth_plugin.h"

namespace {

PluginFunctionTable* g_functions;
int32_t g_pluginId;
uint32_t g_frames;

uint32_t OnServerInitialise()
{
    char name[128];
    g_functions->GetServerName(name, sizeof(name));
    g_functions->LogMessage("hello: plugin %d of %u on \"%s\"", static_cast<int>(g_pluginId),
                            static_cast<unsigned>(g_functions->GetNumberOfPlugins()), name);
    return 1;  // 0 would stop the server
}

void OnServerFrame(float)
{
    if (g_frames++ == 0)
        g_functions->LogMessage("hello: first frame");
}

void OnServerShutdown()
{
    g_functions->LogMessage("hello: shutting down");
}

}  // namespace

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
