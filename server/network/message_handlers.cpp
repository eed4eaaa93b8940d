#include "network/message_handlers.h"

#include "shared/network_manager.h"

void RegisterMessageHandlers(CNetworkManager* network)
{
    // The join handshake and the client messages register here as they are
    // built; until then every client message is ignored.
    (void)network;
}
