// Table slots 0-80, 345 and 346: the server's identity and settings, the
// other plugins, the log, texts to players and plugins, the shutdown, and
// the world settings and game clock.
//
// Waiting for the network and the world settings: SendClientMessage and
// SendGameMessage (10, 11) and the world and clock slots (21-80, 345, 346).
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "GetTime.h"
#include "core/globals.h"
#include "core/log.h"
#include "core/server.h"
#include "plugins/function_table.h"
#include "plugins/plugin_manager.h"
#include "plugins/waiting_slot.h"
#include "plugins/with_server.h"

char g_szFormatBuffer[kFormatBufferSize];

namespace {

constexpr uint32_t kServerVersion = SANDRETH_SERVER_VERSION;

// Formats into g_szFormatBuffer, cut to 4095 characters.
SANDRETH_PRINTF(1, 0) void FormatText(const char* format, va_list args)
{
    if (!format || vsnprintf(g_szFormatBuffer, sizeof(g_szFormatBuffer), format, args) < 0)
        g_szFormatBuffer[0] = '\0';
}

// The CServer getters take a signed size.
int32_t BufferSize(uint32_t size)
{
    return static_cast<int32_t>(std::min<uint32_t>(size, 0x7FFFFFFF));
}

// Slots 0-9: identity and plugins; callable from inside an entry point.

uint32_t GetServerVersion() { return kServerVersion; }

uint32_t GetServerSettings(ServerSettings* out)
{
    if (!out || !g_pServer)
        return 0;
    g_pServer->GetServerName(out->m_szServerName, sizeof(out->m_szServerName));
    out->m_nMaxPlayers = g_pServer->GetMaxPlayers();
    out->m_nPort = g_pServer->GetPort();
    out->m_nFlags = 0;
    return 1;
}

uint32_t ExportFunctions(int32_t pluginId, void* list, uint32_t size)
{
    return g_pPluginManager->SetExports(pluginId, list, size);
}

uint32_t GetNumberOfPlugins() { return static_cast<uint32_t>(g_pPluginManager->GetCount()); }

uint32_t GetPluginInfo(int32_t pluginId, PluginInfo* out)
{
    const PluginInfo* info = g_pPluginManager->GetInfo(pluginId);
    if (!info || !out)
        return 0;
    // The caller's size says how much of the record it has room for.
    memcpy(out, info, std::min<size_t>(out->m_nStructSize, sizeof(PluginInfo)));
    return 1;
}

int32_t FindPlugin(const char* name)
{
    if (!name)
        return -1;
    for (int32_t id = 0; id < g_pPluginManager->GetCount(); ++id) {
        if (strncasecmp(g_pPluginManager->GetInfo(id)->m_szName, name, 32) == 0)
            return id;
    }
    return -1;
}

void* GetPluginExports(int32_t pluginId, uint32_t* sizeOut)
{
    return g_pPluginManager->GetExports(pluginId, sizeOut);
}

uint32_t GetTime(uint64_t* out)
{
    if (out)
        *out = RakNet::GetTime();
    return 1;
}

SANDRETH_PRINTF(1, 2) uint32_t LogMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatText(format, args);
    va_end(args);
    // As text: a percent sign in the message is no format.
    LogPrintf("%s", g_szFormatBuffer);
    return 1;
}

SANDRETH_PRINTF(2, 3) uint32_t SendPluginCommand(uint32_t commandId, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatText(format, args);
    va_end(args);
    // The callbacks may format again; each plugin must see the same text.
    std::string text = g_szFormatBuffer;
    g_pPluginManager->OnPluginCommand(commandId, text.c_str());
    return 1;
}

// Slots 12-20: settings. Before the core object exists (inside an entry
// point) they do nothing and answer 0.

uint32_t SetServerName(const char* name)
{
    return name ? WithServer([&](CServer& server) { server.SetServerName(name); }) : 0;
}

uint32_t GetServerName(char* buffer, uint32_t size)
{
    return WithServer([&](CServer& server) { server.GetServerName(buffer, BufferSize(size)); });
}

uint32_t SetMaxPlayers(int32_t maxPlayers)
{
    return WithServer([&](CServer& server) { server.SetMaxPlayers(maxPlayers); });
}

uint32_t GetMaxPlayers() { return g_pServer ? g_pServer->GetMaxPlayers() : 0; }

uint32_t SetServerPassword(const char* password)
{
    return password ? WithServer([&](CServer& server) { server.SetServerPassword(password); })
                    : 0;
}

uint32_t GetServerPassword(char* buffer, uint32_t size)
{
    return WithServer(
        [&](CServer& server) { server.GetServerPassword(buffer, BufferSize(size)); });
}

uint32_t SetGameModeText(const char* text)
{
    return text ? WithServer([&](CServer& server) { server.SetGameModeText(text); }) : 0;
}

uint32_t GetGameModeText(char* buffer, uint32_t size)
{
    return WithServer([&](CServer& server) { server.GetGameModeText(buffer, BufferSize(size)); });
}

// Waiting for the network: no player can be named, and sending to all
// reaches nobody yet.
SANDRETH_PRINTF(3, 4) uint32_t SendClientMessage(int32_t, uint32_t, const char*, ...) { return 0; }
SANDRETH_PRINTF(3, 4) uint32_t SendGameMessage(int32_t, int32_t, const char*, ...) { return 0; }

uint32_t ShutdownServer()
{
    g_bQuit.store(1);
    return 1;
}

void FillWorldSettingsFunctions(PluginFunctionTable& t)
{
    t.SetWorldBounds = Waiting<0>;
    t.GetWorldBounds = Waiting<0>;
    t.SetClientSettingsBlock = Waiting<0>;
    t.GetClientSettingsBlock = Waiting<0>;
    t.SetTimeRate = Waiting<0>;
    t.GetTimeRate = Waiting<0>;
    t.SetHour = Waiting<0>;
    t.GetHour = Waiting<0>;
    t.SetMinute = Waiting<0>;
    t.GetMinute = Waiting<0>;
    t.SetClockByteA = Waiting<0>;
    t.GetClockByteA = Waiting<0>;
    t.SetWorldFloatA = Waiting<0>;
    t.GetWorldFloatA = Waiting<0>;
    t.SetWorldFloatB = Waiting<0>;
    t.GetWorldFloatB = Waiting<0>;
    t.SetWorldFloatC = Waiting<0>;
    t.GetWorldFloatC = Waiting<0>;
    t.SetWorldFloatD = Waiting<0>;
    t.GetWorldFloatD = Waiting<0>;
    t.SetWorldByteE = Waiting<0>;
    t.GetWorldByteE = Waiting<0>;
    t.SetVehicleRespawnHeight = Waiting<0>;
    t.GetVehicleRespawnHeight = Waiting<0>;
    t.SetWorldOptionBit0 = Waiting<0>;
    t.GetWorldOptionBit0 = Waiting<0>;
    t.SetWorldOptionBit1 = Waiting<0>;
    t.GetWorldOptionBit1 = Waiting<0>;
    t.SetWorldOptionBit2 = Waiting<0>;
    t.GetWorldOptionBit2 = Waiting<0>;
    t.SetWorldOptionBit3 = Waiting<0>;
    t.GetWorldOptionBit3 = Waiting<0>;
    t.SetWorldOptionBit4 = Waiting<0>;
    t.GetWorldOptionBit4 = Waiting<0>;
    t.SetWorldOptionBit5 = Waiting<0>;
    t.GetWorldOptionBit5 = Waiting<0>;
    t.SetWorldOptionBit6 = Waiting<0>;
    t.GetWorldOptionBit6 = Waiting<0>;
    t.SetWorldOptionBit7 = Waiting<0>;
    t.GetWorldOptionBit7 = Waiting<0>;
    t.SetWorldOptionBit8 = Waiting<0>;
    t.GetWorldOptionBit8 = Waiting<0>;
    t.SetWorldOptionBit9 = Waiting<0>;
    t.GetWorldOptionBit9 = Waiting<0>;
    t.SetWorldOptionBit10 = Waiting<0>;
    t.GetWorldOptionBit10 = Waiting<0>;
    t.SetWorldOptionBit14 = Waiting<0>;
    t.GetWorldOptionBit14 = Waiting<0>;
    t.SetWorldOptionBit11 = Waiting<0>;
    t.GetWorldOptionBit11 = Waiting<0>;
    t.SetWorldOptionBit12 = Waiting<0>;
    t.GetWorldOptionBit12 = Waiting<0>;
    t.SetWorldOptionBit13 = Waiting<0>;
    t.GetWorldOptionBit13 = Waiting<0>;
    t.SetJoinMessages = Waiting<0>;
    t.GetJoinMessages = Waiting<0>;
    t.SetDeathMessages = Waiting<0>;
    t.GetDeathMessages = Waiting<0>;
    t.SetPlayerOptionBit8Default = Waiting<0>;
    t.GetPlayerOptionBit8Default = Waiting<0>;
    t.SetWorldOptionBit15 = Waiting<0>;
    t.GetWorldOptionBit15 = Waiting<0>;
}

}  // namespace

void FillServerFunctions(PluginFunctionTable& t)
{
    t.GetServerVersion = GetServerVersion;
    t.GetServerSettings = GetServerSettings;
    t.ExportFunctions = ExportFunctions;
    t.GetNumberOfPlugins = GetNumberOfPlugins;
    t.GetPluginInfo = GetPluginInfo;
    t.FindPlugin = FindPlugin;
    t.GetPluginExports = GetPluginExports;
    t.GetTime = GetTime;
    t.LogMessage = LogMessage;
    t.SendPluginCommand = SendPluginCommand;
    t.SendClientMessage = SendClientMessage;
    t.SendGameMessage = SendGameMessage;
    t.SetServerName = SetServerName;
    t.GetServerName = GetServerName;
    t.SetMaxPlayers = SetMaxPlayers;
    t.GetMaxPlayers = GetMaxPlayers;
    t.SetServerPassword = SetServerPassword;
    t.GetServerPassword = GetServerPassword;
    t.SetGameModeText = SetGameModeText;
    t.GetGameModeText = GetGameModeText;
    t.ShutdownServer = ShutdownServer;
    FillWorldSettingsFunctions(t);
}
