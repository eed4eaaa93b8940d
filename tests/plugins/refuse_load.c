/* refuse_load: its entry point refuses, so the server does not load it. */
#include "sandreth_plugin.h"

SANDRETH_PLUGIN_EXPORT uint32_t OstlPluginInit(PluginFunctionTable* functions,
                                               PluginCallbackTable* callbacks, PluginInfo* info)
{
    (void)callbacks;
    (void)info;
    functions->LogMessage("refuse_load: refusing to load");
    return 0;
}
