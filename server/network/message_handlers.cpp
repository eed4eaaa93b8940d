#include "network/message_handlers.h"

#include "network/file_request_handlers.h"
#include "network/join_handlers.h"
#include "shared/message_ids.h"
#include "shared/network_manager.h"

// In the order of the identifiers, 145 up, then the crossing reports, key
// binds, file requests, the end of downloads and the reported number. The
// client messages not listed yet are ignored until their handlers come.
void RegisterMessageHandlers(CNetworkManager* network)
{
    network->RegisterHandler(MSG_NET_DISCONNECTED, HandleConnectionLost);
    network->RegisterHandler(MSG_NET_CONNECTED, HandleNewConnection);
    network->RegisterHandler(MSG_JOIN_REQUEST, HandleJoin);
    network->RegisterHandler(MSG_QUIT, HandleQuit);
    network->RegisterHandler(MSG_FILE_REQUEST, HandleFileRequest);
    network->RegisterHandler(MSG_NET_FILE_PUSHES_COMPLETE, HandleDownloadsComplete);
}
