/*
 * Builds the plugin manager, log and server in that order, runs frames until g_bQuit is set, then
 * shuts down: plugins are told while the server still exists, and the log closes last.
 */
#include <cstdio>

#include "core/globals.h"
#include "core/log.h"
#include "core/server.h"
#include "platform/platform.h"
#include "plugins/plugin_manager.h"

int main(int argc, char** argv)
{
    // Line-buffered, so a console that is a pipe sees each line at once.
    setvbuf(stdout, nullptr, _IOLBF, 0);

    // Must precede CServer, whose constructor loads the plugin list through this pointer.
    g_pPluginManager = new CPluginManager;
    g_pFunctionTable = g_pPluginManager->GetFunctionTable();
    ConnectPluginEvents();

    OpenLogFile("server_log.txt");
    LogPrintf("\n Sandreth Multiplayer Server");
    LogPrintf(" -------------------------------");
    LogPrintf(" v0.4\n");

    platform::InstallQuitHandlers(&g_bQuit);

    // g_pServer stays null until the constructor returns, so code run from inside it cannot use
    // the pointer.
    g_pServer = new CServer(argc, argv);

    if (!g_pPluginManager->OnServerInitialise()) {
        LogPrintf("One or more plugins failed to initialise, quitting.\n");
        CloseLogFile();
        platform::ExitImmediately(1);
    }

    while (!g_bQuit.load()) {
        g_pServer->Process();
        platform::SleepMs(5);
    }

    g_pPluginManager->OnServerShutdown();
    delete g_pServer;
    g_pServer = nullptr;
    CloseLogFile();
    return 0;
}
