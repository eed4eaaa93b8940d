#include "network/join_handlers.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include <BitStream.h>
#include <MessageIdentifiers.h>

#include "core/client_state.h"
#include "core/disconnect_reason.h"
#include "core/globals.h"
#include "core/log.h"
#include "core/server.h"
#include "entities/player_pool.h"
#include "network/connection_guards.h"
#include "network/handler_steps.h"
#include "plugins/plugin_manager.h"
#include "shared/ip_text.h"
#include "shared/msg_join_request.h"
#include "shared/msg_value.h"
#include "shared/send_record.h"

namespace {

constexpr uint32_t kAddressTextSize = 16;
// The end of a refusal line: a fixed text, the version or the name.
constexpr size_t kRefusalTextSize = 128;

CPlayerPool* Pool() { return g_pServer ? g_pServer->GetPlayerPool() : nullptr; }

// The code to the client, the line to the log, then the close with RakNet's
// notice; no player exists yet, so no kick notice goes out. Always false:
// the join ends here.
__attribute__((format(printf, 3, 4))) bool Refuse(uint32_t index, JoinRefusal code,
                                                  const char* format, ...)
{
    SendRecord(index, MSG_JOIN_REFUSED, MsgValue<uint8_t>{code});
    char text[kRefusalTextSize];
    va_list args;
    va_start(args, format);
    if (vsnprintf(text, sizeof(text), format, args) < 0)
        text[0] = '\0';
    va_end(args);
    LogPrintf("Kicking connecting player at ID %d, %s", static_cast<int>(index), text);
    g_pServer->KickPlayer(index, false);
    return false;
}

// The index, then the version, then the magic: a wrong version is refused
// as such even when the magic is wrong too.
bool AcceptsHeader(uint32_t index, const MsgJoinRequest& request)
{
    if (index >= kMaxConnectionSlots)
        return Refuse(index, JOIN_REFUSED_SERVER_ERROR, "ID is out of range.");
    uint32_t series = request.m_nVersion / 10;
    if (series != kJoinVersionSeries) {
        bool newer = series > kJoinVersionSeries;
        return Refuse(index, newer ? JOIN_REFUSED_NEW_VERSION : JOIN_REFUSED_OLD_VERSION,
                      "version is %d (current %d), using %s version.",
                      static_cast<int>(request.m_nVersion),
                      static_cast<int>(kCurrentClientVersion), newer ? "newer" : "older");
    }
    if (request.m_nMagic != kJoinRequestMagic)
        return Refuse(index, JOIN_REFUSED_MAGIC, "wrong magic code.");
    return true;
}

bool AcceptsNameLength(uint32_t index, const MsgJoinRequest& request)
{
    if (request.m_nNameLength > kJoinMaxNameLength)
        return Refuse(index, JOIN_REFUSED_NAME, "nickname too long.");
    return true;
}

// The name rule replaces the bytes it does not allow: from here on the join
// goes on with the replaced name.
bool AcceptsName(uint32_t index, std::string& name)
{
    if (!CPlayerPool::SanitiseName(name.data()))
        return Refuse(index, JOIN_REFUSED_NAME, "invalid nickname.");
    if (!Pool()->IsNameFree(name.c_str()))
        return Refuse(index, JOIN_REFUSED_NAME_IN_USE, "name already in use.");
    return true;
}

bool AcceptsUniqueIds(uint32_t index, const MsgJoinRequest& request)
{
    if (!request.m_bHasUniqueId1 || request.m_UniqueId1.empty())
        return Refuse(index, JOIN_REFUSED_UNIQUE_ID, "no unique id (v1).");
    if (!request.m_bHasUniqueId2 || request.m_UniqueId2.empty())
        return Refuse(index, JOIN_REFUSED_UNIQUE_ID, "no unique id (v2).");
    return true;
}

// The password reaches the plugins and nothing else. A plugin may refuse
// the connection, or close it itself during the event: then no player may
// be made for it.
bool PassesPlugins(uint32_t index, const MsgJoinRequest& request)
{
    if (!g_pPluginManager)
        return true;
    char address[kAddressTextSize];
    FormatIPv4(g_pNetworkManager ? g_pNetworkManager->GetPlayerIP(index) : 0, address,
               sizeof(address));
    const char* name = request.m_Name.c_str();
    if (!g_pPluginManager->OnIncomingConnection(name, request.m_Password.c_str(), address))
        return Refuse(index, JOIN_REFUSED_LOGIN, "user '%s' login failed.", name);
    return g_pServer->GetClientState(index) == CLIENT_STATE_CONNECTED;
}

// Each part is checked once it has arrived; a request that ends before the
// next part stops there.
bool PassesChecks(uint32_t index, MsgJoinRequest& request, JoinRequestParts parts)
{
    return parts >= JoinRequestParts::Header && AcceptsHeader(index, request) &&
           parts >= JoinRequestParts::NameLength && AcceptsNameLength(index, request) &&
           parts >= JoinRequestParts::Name && AcceptsName(index, request.m_Name) &&
           parts >= JoinRequestParts::All && AcceptsUniqueIds(index, request) &&
           PassesPlugins(index, request);
}

}  // namespace

void HandleNewConnection(uint32_t playerIndex, uint32_t, const uint8_t*, uint32_t)
{
    if (!g_pServer)
        return;
    // RakNet reuses the index of a closed connection: whatever the index
    // held before is forgotten.
    g_pServer->ForgetConnection(playerIndex);
    g_pServer->SetClientState(playerIndex, CLIENT_STATE_CONNECTED);
    g_pServer->SetJoinDeadline(playerIndex, g_pServer->GetTick() + kJoinDeadlineMs);
}

void HandleConnectionLost(uint32_t playerIndex, uint32_t rawId, const uint8_t*, uint32_t)
{
    // The server forgets a connection as it closes it, and RakNet reports
    // that close afterwards (a silent one as a lost connection): the report
    // finds no state and changes nothing. A new connection at the index is
    // reported only after it.
    if (!g_pServer || g_pServer->GetClientState(playerIndex) == CLIENT_STATE_NONE)
        return;
    if (CPlayerPool* pool = Pool())
        pool->Delete(playerIndex, rawId == ID_DISCONNECTION_NOTIFICATION ? DISCONNECT_QUIT
                                                                         : DISCONNECT_TIMEOUT);
    g_pServer->ForgetConnection(playerIndex);
}

void HandleJoin(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    if (RejectUnexpectedJoin(playerIndex) || !Pool())
        return;
    RakNet::BitStream in(const_cast<uint8_t*>(payload), length, false);
    MsgJoinRequest request;
    JoinRequestParts parts = request.Read(in);
    if (!PassesChecks(playerIndex, request, parts))
        return;
    // Joined before the player exists: from the first message of his join
    // sequence on he receives what goes to all, so nothing sent to all while
    // the sequence and OnPlayerConnect run (his own arrival, what plugins
    // change there) passes him by. A refusal ends the state again.
    g_pServer->SetClientState(playerIndex, CLIENT_STATE_JOINED);
    // Fails for a slot still in use, or when a plugin removed the new player
    // during OnPlayerConnect (his join and leave sequences have then run).
    if (!Pool()->Create(playerIndex, request.m_Name.data(), request.m_UniqueId1.c_str(),
                        request.m_UniqueId2.c_str()))
        Refuse(playerIndex, JOIN_REFUSED_SERVER_ERROR, "unknown error.");
}

void HandleQuit(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    if (RejectIfNotJoined(playerIndex))
        return;
    RakNet::BitStream in(const_cast<uint8_t*>(payload), length, false);
    uint8_t reason = 0;
    if (!in.Read(reason))
        return;
    if (CPlayer* player = FindPlayer(playerIndex)) {
        LogPrintf("Disconnecting player '%s' at ID %d, sent quit packet with reason %d.",
                  player->GetName(), static_cast<int>(playerIndex), reason);
        Pool()->Delete(playerIndex, reason);
    }
    // He is gone or leaving already, so the kick sends no notice of its own.
    g_pServer->KickPlayer(playerIndex, false);
}
