/*
 * Checks a connection's state before its message is processed, using one table per kind of message
 * that names the allowed state and the log text for the others. A true result tells the handler to
 * stop at once, since the connection has normally just been kicked. Without a server it is also
 * true, but nothing is logged or kicked.
 */
#include "network/connection_guards.h"

#include "core/client_state.h"
#include "core/globals.h"
#include "core/log.h"
#include "core/server.h"

namespace {

// The one state a message may come in, and the end of the log line for
// each of the others.
struct Guard {
    ClientState allowed;
    const char* whenNone;
    const char* whenConnected;
    const char* whenJoined;
};

constexpr Guard kJoinGuard = {
    CLIENT_STATE_CONNECTED,
    "no record of such connection ID exists (when processing join packet).",
    nullptr,
    "tried to send join packet when already joined.",
};

constexpr Guard kJoinedGuard = {
    CLIENT_STATE_JOINED,
    "no record of such connection ID exists.",
    "tried to send a non-join packet when not yet joined.",
    nullptr,
};

bool Reject(const Guard& guard, uint32_t playerIndex)
{
    if (!g_pServer)
        return true;
    uint8_t state = g_pServer->GetClientState(playerIndex);
    if (state == guard.allowed)
        return false;
    // The null text in each table belongs to its allowed state, which has already returned, so the
    // %s below never receives null.
    const char* reason = state == CLIENT_STATE_CONNECTED ? guard.whenConnected
                         : state == CLIENT_STATE_JOINED  ? guard.whenJoined
                                                         : guard.whenNone;
    LogPrintf("Kicking player ID %d, %s", static_cast<int>(playerIndex), reason);
    g_pServer->KickPlayer(playerIndex, true);
    return true;
}

}  // namespace

bool RejectUnexpectedJoin(uint32_t playerIndex) { return Reject(kJoinGuard, playerIndex); }

bool RejectIfNotJoined(uint32_t playerIndex) { return Reject(kJoinedGuard, playerIndex); }
