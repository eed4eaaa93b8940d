// The first message of a joining player: the server information with the
// content store's list, which starts his download.
#include <cstring>
#include <vector>

#include <BitStream.h>

#include "core/globals.h"
#include "core/server.h"
#include "shared/network_manager.h"
#include "shared/server_file_list.h"
#include "shared/server_info_record.h"

bool CServer::SendServerInfo(uint32_t playerId, uint32_t playerKey, const char* playerName)
{
    std::vector<ServerFileEntry> entries;
    if (g_pServerFileList)
        g_pServerFileList->CollectEntries(&entries);
    ServerInfoRecord record{playerKey, {}, m_szServerName, playerName ? playerName : "",
                            &entries};
    memcpy(record.m_afWorldBounds, m_afWorldBounds, sizeof(record.m_afWorldBounds));
    RakNet::BitStream out;
    CNetworkManager::WriteMessageId(out, MSG_SERVER_INFO);
    record.Write(out);
    if (g_pNetworkManager)
        g_pNetworkManager->Send(playerId, out);
    return !entries.empty();
}
