// Table slots 0-80, 345 and 346: the server's identity and settings, the
// other plugins, the log, texts to players and plugins, the shutdown, and
// the world settings and game clock.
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
#include "entities/player_pool.h"
#include "plugins/function_table.h"
#include "plugins/out_params.h"
#include "plugins/plugin_manager.h"
#include "plugins/with_server.h"
#include "shared/client_settings_block.h"
#include "shared/message_ids.h"

// Supplies the functions behind the server, text and world-setting entries of the plugin table,
// which FillServerFunctions assigns by name. Most of them test g_pServer, directly or through
// WithServer, and then call one CServer method, while the plugin queries go to g_pPluginManager.
// The printf-style entries share this one global buffer: FormatText overwrites it, and the text is
// then logged, copied or sent from there. A formatted text therefore lasts only until the next
// formatting call, and code that needs it across a plugin callback has to copy it first.
char g_szFormatBuffer[kFormatBufferSize];

namespace {

constexpr uint32_t kServerVersion = SANDRETH_SERVER_VERSION;

// Formats into g_szFormatBuffer, cut to 4095 characters.
SANDRETH_PRINTF(1, 0) void FormatText(const char* format, va_list args)
{
    // vsnprintf returns the length the whole text would have had, so a cut text is not a failure:
    // 5000 characters return 5000 and leave the first 4095 plus the terminator. Only a null format
    // or a negative result empties the buffer, which keeps the previous message from being sent
    // again.
    if (!format || vsnprintf(g_szFormatBuffer, sizeof(g_szFormatBuffer), format, args) < 0)
        g_szFormatBuffer[0] = '\0';
}

// The CServer getters take a signed size.
int32_t BufferSize(uint32_t size)
{
    // Without the cap a size of 0xFFFFFFFF would become -1 in the cast; with it the getter sees
    // 2147483647. Smaller sizes pass unchanged.
    return static_cast<int32_t>(std::min<uint32_t>(size, 0x7FFFFFFF));
}

// Slots 0-9: identity and plugins; callable from inside an entry point.

uint32_t GetServerVersion() { return kServerVersion; }

uint32_t GetServerSettings(ServerSettings* out)
{
    // On a 0 answer the caller's record is untouched, so its fields may be read only after a 1.
    if (!out || !g_pServer)
        return 0;
    // The name is an array inside the record, so sizeof gives its full capacity and follows the
    // array if its length changes.
    g_pServer->GetServerName(out->m_szServerName, sizeof(out->m_szServerName));
    out->m_nMaxPlayers = g_pServer->GetMaxPlayers();
    out->m_nPort = g_pServer->GetPort();
    // Written although there is nothing to report, so that the caller does not read what its
    // record held before.
    out->m_nFlags = 0;
    return 1;
}

// The manager keeps the list under the plugin's id and decides the answer; GetPluginExports is the
// reading side for the other plugins.
uint32_t ExportFunctions(int32_t pluginId, void* list, uint32_t size)
{
    return g_pPluginManager->SetExports(pluginId, list, size);
}

uint32_t GetNumberOfPlugins() { return static_cast<uint32_t>(g_pPluginManager->GetCount()); }

// The caller must set out->m_nStructSize before the call, since it is read as the room available.
// A size of 0 copies nothing and still answers 1. The copy can replace m_nStructSize itself with
// the manager's value, so a caller that reuses the record should set it again.
uint32_t GetPluginInfo(int32_t pluginId, PluginInfo* out)
{
    const PluginInfo* info = g_pPluginManager->GetInfo(pluginId);
    if (!info || !out)
        return 0;
    // The caller's size says how much of the record it has room for; a
    // plugin may pass back the very record it was given at load.
    memmove(out, info, std::min<size_t>(out->m_nStructSize, sizeof(PluginInfo)));
    return 1;
}

// Walks the ids upwards, so when two plugins share a name the lower id is returned. -1 means not
// found, because 0 is a valid plugin id.
int32_t FindPlugin(const char* name)
{
    if (!name)
        return -1;
    for (int32_t id = 0; id < g_pPluginManager->GetCount(); ++id) {
        // The comparison ignores case and stops after 32 characters: "Admin" finds "ADMIN", and
        // two longer names that agree in their first 32 characters count as equal. GetInfo's
        // result is used directly, which relies on the manager having a record for each id below
        // its count.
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
    // A null pointer is accepted and the slot still answers 1. The RakNet qualifier is needed,
    // because the bare name would find this function itself.
    if (out)
        *out = RakNet::GetTime();
    return 1;
}

SANDRETH_PRINTF(1, 2) uint32_t LogMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // FormatText only consumes the argument list; va_start and va_end have to stay together in the
    // function that has the variable arguments.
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
    // The text is a local string, so the pointer handed to the plugins is good only until this
    // function returns. A plugin that wants to keep the text must copy it during the callback.
    g_pPluginManager->OnPluginCommand(commandId, text.c_str());
    return 1;
}

// Slots 12-20: settings. Before the core object exists (inside an entry
// point) they do nothing and answer 0.

uint32_t SetServerName(const char* name)
{
    // A null name is turned away here, before the core is asked, so the lambda always passes on a
    // non-null pointer.
    return name ? WithServer([&](CServer& server) { server.SetServerName(name); }) : 0;
}

uint32_t GetServerName(char* buffer, uint32_t size)
{
    return WithServer([&](CServer& server) { server.GetServerName(buffer, BufferSize(size)); });
}

uint32_t SetMaxPlayers(int32_t maxPlayers)
{
    // The lambda returns nothing, so the answer cannot tell whether the core took the number as
    // given; GetMaxPlayers shows the value in force.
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

// The connection a message goes to: every connection for -1 and 255, else
// the named player. False when the id names no connected player.
bool MessageTarget(int32_t playerId, uint32_t* target)
{
    // Both values mean everyone, so 255 can never address a single player here.
    if (playerId == -1 || playerId == 255) {
        *target = kAllPlayers;
        return true;
    }
    // g_pServer is used without a test, so the caller must have checked it. SendFormatted does so
    // in the same condition, where the short circuit keeps this function from running without a
    // core.
    const CPlayerPool* pool = g_pServer->GetPlayerPool();
    // The sign is tested before the cast, which would turn -2 into 4294967294. On false the
    // caller's target is left unwritten.
    if (playerId < 0 || !pool || !pool->Get(static_cast<uint32_t>(playerId)))
        return false;
    *target = static_cast<uint32_t>(playerId);
    return true;
}

using TextSender = void (CServer::*)(uint32_t playerId, uint32_t value, const char* text);

// Formats the text and sends it with the value to the message's target; 0,
// with nothing formatted, when the id names no connected player.
SANDRETH_PRINTF(4, 0)
uint32_t SendFormatted(TextSender send, int32_t playerId, uint32_t value, const char* format,
                       va_list args)
{
    uint32_t target = 0;
    if (!g_pServer || !MessageTarget(playerId, &target))
        return 0;
    // Formatting comes after the checks, so a refused message leaves the shared buffer as it was.
    FormatText(format, args);
    (g_pServer->*send)(target, value, g_szFormatBuffer);
    return 1;
}

SANDRETH_PRINTF(3, 4) uint32_t SendClientMessage(int32_t playerId, uint32_t colour,
                                                 const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The colour travels as the plain value argument of SendFormatted. The result is kept in a
    // variable so that va_end also runs when the message was refused.
    uint32_t sent = SendFormatted(&CServer::SendClientMessage, playerId, colour, format, args);
    va_end(args);
    return sent;
}

SANDRETH_PRINTF(3, 4) uint32_t SendGameMessage(int32_t playerId, int32_t type,
                                               const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Both senders share one member pointer type, hence the cast: a type of -1 is passed on as
    // 4294967295, with the same bits.
    uint32_t sent = SendFormatted(&CServer::SendGameMessage, playerId,
                                  static_cast<uint32_t>(type), format, args);
    va_end(args);
    return sent;
}

// Only raises the quit flag and returns, so the calling plugin goes on running until the flag is
// noticed elsewhere. It needs no core object and works inside an entry point too.
uint32_t ShutdownServer()
{
    g_bQuit.store(1);
    return 1;
}

// Slots 21-80, 345 and 346: world settings and the game clock. Before the
// core object exists they do nothing: setters answer 0, getters 0 and write
// through no pointer.

// A setter that hands its argument to one CServer setter.
template <auto kSetter, typename Arg>
uint32_t Store(Arg value)
{
    // The setter is a template argument, so each instance is an ordinary function whose address
    // fits a table slot. Arg must be the slot's own parameter type.
    return WithServer([&](CServer& server) { (server.*kSetter)(value); });
}

// A switch: any non-zero value is on.
template <auto kSetter>
uint32_t StoreSwitch(int32_t enable)
{
    // Values are brought to 0 or 1 before they are stored: 2 and -1 both reach the setter as 1.
    return WithServer([&](CServer& server) { (server.*kSetter)(enable != 0 ? 1 : 0); });
}

// Widens small results to the slot's type, for example a clock byte to uint32_t. Result() is zero,
// so an hour of 0 can mean midnight or that there is no core yet.
template <typename Result, auto kGetter>
Result Read()
{
    return g_pServer ? static_cast<Result>((g_pServer->*kGetter)()) : Result();
}

// The mask is fixed at compile time because a slot has no parameter to carry it; each bit
// therefore gets its own function.
template <uint32_t kMask>
uint32_t SetWorldOptionBit(int32_t enable)
{
    return WithServer([&](CServer& server) { server.SetWorldOption(kMask, enable != 0); });
}

template <uint32_t kMask>
uint32_t GetWorldOptionBit()
{
    // The && binds tighter than the ?:, so a missing core gives 0 without the option being read.
    return g_pServer && g_pServer->IsWorldOptionSet(kMask) ? 1 : 0;
}

// The order is maximum before minimum, x before y. All four are floats, so swapped arguments would
// compile without a word.
uint32_t SetWorldBounds(float maxX, float minX, float maxY, float minY)
{
    return WithServer([&](CServer& server) { server.SetWorldBounds(maxX, minX, maxY, minY); });
}

uint32_t GetWorldBounds(float* maxX, float* minX, float* maxY, float* minY)
{
    return WithServer([&](CServer& server) {
        // The array has the same order as the setter's parameters: index 0 is maxX, 1 minX, 2 maxY
        // and 3 minY.
        const float* bounds = server.GetWorldBounds();
        WriteThrough(maxX, bounds[0]);
        WriteThrough(minX, bounds[1]);
        WriteThrough(maxY, bounds[2]);
        WriteThrough(minY, bounds[3]);
    });
}

uint32_t SetClientSettingsBlock(uint32_t value1, uint32_t value2, float value3, float value4,
                                uint32_t colour, uint32_t value6, uint32_t value7)
{
    // The values are matched to the fields by position, so this list has to follow the order in
    // which ClientSettingsBlock declares them. The block is a local, so its address is good only
    // during the call below.
    const ClientSettingsBlock block{value1, value2, value3, value4, colour, value6, value7};
    return WithServer([&](CServer& server) { server.SetClientSettingsBlock(&block); });
}

uint32_t GetClientSettingsBlock(uint32_t* value1, uint32_t* value2, float* value3, float* value4,
                                uint32_t* colour, uint32_t* value6, uint32_t* value7)
{
    return WithServer([&](CServer& server) {
        // Holds no values of its own yet; the call below has to fill it before the fields are
        // handed out.
        ClientSettingsBlock block;
        server.GetClientSettingsBlock(&block);
        WriteThrough(value1, block.m_nValue1);
        WriteThrough(value2, block.m_nValue2);
        WriteThrough(value3, block.m_fValue3);
        WriteThrough(value4, block.m_fValue4);
        WriteThrough(colour, block.m_nColour);
        WriteThrough(value6, block.m_nValue6);
        WriteThrough(value7, block.m_nValue7);
    });
}

// The switch is on while new players start with option bit 0x0100 clear.
uint32_t SetPlayerOptionBit8Default(int32_t enable)
{
    // The stored value is the reverse of the switch: enable 1 stores 0 and enable 0 stores 1. The
    // getter reverses it again, so both must change together.
    return WithServer([&](CServer& server) { server.SetNewPlayerOptionBit8(enable != 0 ? 0 : 1); });
}

uint32_t GetPlayerOptionBit8Default()
{
    return g_pServer && g_pServer->GetNewPlayerOptionBit8() == 0 ? 1 : 0;
}

// Bit n uses the mask 1 << n, so bit 5 is 0x0020 and bit 15 is 0x8000. The setter and getter of a
// bit must name the same mask, or a plugin would read back a different option from the one it set.
void FillWorldOptionFunctions(PluginFunctionTable& t)
{
    t.SetWorldOptionBit0 = SetWorldOptionBit<0x0001>;
    t.GetWorldOptionBit0 = GetWorldOptionBit<0x0001>;
    t.SetWorldOptionBit1 = SetWorldOptionBit<0x0002>;
    t.GetWorldOptionBit1 = GetWorldOptionBit<0x0002>;
    t.SetWorldOptionBit2 = SetWorldOptionBit<0x0004>;
    t.GetWorldOptionBit2 = GetWorldOptionBit<0x0004>;
    t.SetWorldOptionBit3 = SetWorldOptionBit<0x0008>;
    t.GetWorldOptionBit3 = GetWorldOptionBit<0x0008>;
    t.SetWorldOptionBit4 = SetWorldOptionBit<0x0010>;
    t.GetWorldOptionBit4 = GetWorldOptionBit<0x0010>;
    t.SetWorldOptionBit5 = SetWorldOptionBit<0x0020>;
    t.GetWorldOptionBit5 = GetWorldOptionBit<0x0020>;
    t.SetWorldOptionBit6 = SetWorldOptionBit<0x0040>;
    t.GetWorldOptionBit6 = GetWorldOptionBit<0x0040>;
    t.SetWorldOptionBit7 = SetWorldOptionBit<0x0080>;
    t.GetWorldOptionBit7 = GetWorldOptionBit<0x0080>;
    // This is bit 8 of the world options; the player option default with the same bit number is
    // kept apart and has its own pair of functions.
    t.SetWorldOptionBit8 = SetWorldOptionBit<0x0100>;
    t.GetWorldOptionBit8 = GetWorldOptionBit<0x0100>;
    t.SetWorldOptionBit9 = SetWorldOptionBit<0x0200>;
    t.GetWorldOptionBit9 = GetWorldOptionBit<0x0200>;
    t.SetWorldOptionBit10 = SetWorldOptionBit<0x0400>;
    t.GetWorldOptionBit10 = GetWorldOptionBit<0x0400>;
    t.SetWorldOptionBit11 = SetWorldOptionBit<0x0800>;
    t.GetWorldOptionBit11 = GetWorldOptionBit<0x0800>;
    t.SetWorldOptionBit12 = SetWorldOptionBit<0x1000>;
    t.GetWorldOptionBit12 = GetWorldOptionBit<0x1000>;
    t.SetWorldOptionBit13 = SetWorldOptionBit<0x2000>;
    t.GetWorldOptionBit13 = GetWorldOptionBit<0x2000>;
    t.SetWorldOptionBit14 = SetWorldOptionBit<0x4000>;
    t.GetWorldOptionBit14 = GetWorldOptionBit<0x4000>;
    t.SetWorldOptionBit15 = SetWorldOptionBit<0x8000>;
    t.GetWorldOptionBit15 = GetWorldOptionBit<0x8000>;
}

void FillWorldSettingsFunctions(PluginFunctionTable& t)
{
    t.SetWorldBounds = SetWorldBounds;
    t.GetWorldBounds = GetWorldBounds;
    t.SetClientSettingsBlock = SetClientSettingsBlock;
    t.GetClientSettingsBlock = GetClientSettingsBlock;
    t.SetTimeRate = Store<&CServer::SetTimeRate, uint32_t>;
    t.GetTimeRate = Read<uint32_t, &CServer::GetTimeRate>;
    // The clock setters take a byte while the getters answer 32 bits, so the two template
    // arguments differ on purpose.
    t.SetHour = Store<&CServer::SetHour, uint8_t>;
    t.GetHour = Read<uint32_t, &CServer::GetHour>;
    t.SetMinute = Store<&CServer::SetMinute, uint8_t>;
    t.GetMinute = Read<uint32_t, &CServer::GetMinute>;
    t.SetClockByteA = Store<&CServer::SetClockByteA, uint8_t>;
    t.GetClockByteA = Read<uint32_t, &CServer::GetClockByteA>;
    t.SetWorldFloatA = Store<&CServer::SetWorldFloatA, float>;
    t.GetWorldFloatA = Read<float, &CServer::GetWorldFloatA>;
    t.SetWorldFloatB = Store<&CServer::SetWorldFloatB, float>;
    t.GetWorldFloatB = Read<float, &CServer::GetWorldFloatB>;
    t.SetWorldFloatC = Store<&CServer::SetWorldFloatC, float>;
    t.GetWorldFloatC = Read<float, &CServer::GetWorldFloatC>;
    t.SetWorldFloatD = Store<&CServer::SetWorldFloatD, float>;
    t.GetWorldFloatD = Read<float, &CServer::GetWorldFloatD>;
    t.SetWorldByteE = Store<&CServer::SetWorldByteE, uint8_t>;
    t.GetWorldByteE = Read<uint32_t, &CServer::GetWorldByteE>;
    t.SetVehicleRespawnHeight = Store<&CServer::SetVehicleRespawnHeight, float>;
    t.GetVehicleRespawnHeight = Read<float, &CServer::GetVehicleRespawnHeight>;
    FillWorldOptionFunctions(t);
    t.SetJoinMessages = StoreSwitch<&CServer::SetJoinMessages>;
    t.GetJoinMessages = Read<uint32_t, &CServer::GetJoinMessages>;
    t.SetDeathMessages = StoreSwitch<&CServer::SetDeathMessages>;
    t.GetDeathMessages = Read<uint32_t, &CServer::GetDeathMessages>;
    t.SetPlayerOptionBit8Default = SetPlayerOptionBit8Default;
    t.GetPlayerOptionBit8Default = GetPlayerOptionBit8Default;
}

}  // namespace

// Only stores function addresses and touches neither the core nor the plugin manager, so the table
// can be filled before either exists.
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
