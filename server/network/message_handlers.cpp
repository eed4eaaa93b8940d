#include "network/message_handlers.h"

#include "network/file_request_handlers.h"
#include "shared/message_ids.h"
#include "shared/network_manager.h"

void RegisterMessageHandlers(CNetworkManager* network)
{
    // The join handshake and the other client messages register here as
    // they are built; until then those messages are ignored.
    network->RegisterHandler(MSG_FILE_REQUEST, HandleFileRequest);
    network->RegisterHandler(MSG_NET_FILE_PUSHES_COMPLETE, HandleDownloadsComplete);
}
