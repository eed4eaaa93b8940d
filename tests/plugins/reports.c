/* reports: logs the length of every client report it receives, so a test of
 * the running server can tell that a large one arrived whole. */
#include <string.h>

#include "sandreth_plugin.h"

static PluginFunctionTable* g_functions;

static void OnClientReport(int32_t player, const char* text)
{
    g_functions->LogMessage("reports: player %d sent %u bytes", (int)player,
                            (unsigned)strlen(text));
}

SANDRETH_PLUGIN_EXPORT uint32_t OstlPluginInit(PluginFunctionTable* functions,
                                               PluginCallbackTable* callbacks, PluginInfo* info)
{
    (void)info;
    g_functions = functions;
    callbacks->OnClientReport = OnClientReport;
    return 1;
}
