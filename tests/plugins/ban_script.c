/* ban_script: in the server's first frame, runs the commands of
 * "ban_script.txt" in the working folder, one a line: "ban <address>",
 * "unban <address>", "check <address>" (logs "ban_script: check <address>
 * <1 or 0>" from IsIPBanned) and "stop" (shuts the server down). Logs
 * "ban_script: done" after the last command. */
#include <stdio.h>
#include <string.h>

#include "sandreth_plugin.h"

static PluginFunctionTable* g_fn;
static int g_done;

static void RunCommand(const char* command, const char* address)
{
    if (strcmp(command, "ban") == 0)
        g_fn->BanIP(address);
    else if (strcmp(command, "unban") == 0)
        g_fn->UnbanIP(address);
    else if (strcmp(command, "check") == 0)
        g_fn->LogMessage("ban_script: check %s %u", address, g_fn->IsIPBanned(address));
    else if (strcmp(command, "stop") == 0)
        g_fn->ShutdownServer();
}

static void OnServerFrame(float seconds)
{
    (void)seconds;
    if (g_done)
        return;
    g_done = 1;
    FILE* script = fopen("ban_script.txt", "r");
    char line[128];
    while (script && fgets(line, sizeof(line), script)) {
        char command[16] = "", address[64] = "";
        if (sscanf(line, "%15s %63s", command, address) >= 1)
            RunCommand(command, address);
    }
    if (script)
        fclose(script);
    g_fn->LogMessage("ban_script: done");
}

SANDRETH_PLUGIN_EXPORT uint32_t OstlPluginInit(PluginFunctionTable* functions,
                                               PluginCallbackTable* callbacks, PluginInfo* info)
{
    (void)info;
    g_fn = functions;
    callbacks->OnServerFrame = OnServerFrame;
    return 1;
}
