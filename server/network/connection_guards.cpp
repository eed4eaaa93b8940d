#include "network/connection_guards.h"

#include "core/client_state.h"
#include "core/globals.h"
#include "core/log.h"
#include "core/server.h"

bool RejectIfNotJoined(uint32_t playerIndex)
{
    if (!g_pServer)
        return true;
    uint8_t state = g_pServer->GetClientState(playerIndex);
    if (state == CLIENT_STATE_JOINED)
        return false;
    const int index = static_cast<int>(playerIndex);
    if (state == CLIENT_STATE_CONNECTED)
        LogPrintf("Kicking player ID %d, tried to send a non-join packet when not yet joined.",
                  index);
    else
        LogPrintf("Kicking player ID %d, no record of such connection ID exists.", index);
    g_pServer->KickPlayer(playerIndex, true);
    return true;
}
