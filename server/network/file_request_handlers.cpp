#include "network/file_request_handlers.h"

#include <BitStream.h>

#include "core/globals.h"
#include "core/server.h"
#include "entities/player_pool.h"
#include "network/connection_guards.h"
#include "network/file_request_ledger.h"
#include "network/handler_steps.h"
#include "shared/content_file_list.h"
#include "shared/file_request_record.h"
#include "shared/network_manager.h"
#include "shared/server_file_list.h"

namespace {

constexpr uint32_t kDiskPathSize = 260;

void SetPlayerDownloading(uint32_t playerIndex, bool downloading)
{
    if (CPlayer* player = FindPlayer(playerIndex))
        player->SetDownloading(downloading ? 1 : 0);
}

// Digests the store does not hold are skipped, and so are files the
// connection has asked for before, in this request or an earlier one.
void AddRequestedFiles(RakNet::FileList* list, uint32_t playerIndex,
                       const FileRequestRecord& request)
{
    if (!g_pServerFileList)
        return;
    CFileRequestLedger& requested = g_pServer->GetFileRequests();
    char path[kDiskPathSize];
    for (uint32_t i = 0; i < request.m_nCount; ++i) {
        const uint8_t* digest = request.GetDigest(i);
        const char* name = nullptr;
        uint32_t size = 0;
        if (g_pServerFileList->GetFilePath(digest, path, sizeof(path), &name, &size) &&
            requested.TakeFirstRequest(playerIndex, g_pServerFileList->FindSlotByHash(digest)))
            AddFileReference(list, path, name, size);
    }
}

}  // namespace

void HandleFileRequest(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    if (RejectIfNotJoined(playerIndex))
        return;
    RakNet::BitStream in(const_cast<uint8_t*>(payload), length, false);
    FileRequestRecord request{};
    if (!request.Read(in))
        return;
    if (request.m_nCount == 0) {
        SetPlayerDownloading(playerIndex, false);
        return;
    }
    // Also a set without files goes out, as for a request of files the
    // client has had already: RakNet then reports its end at once.
    RakNet::FileList* list = CreateFileList();
    AddRequestedFiles(list, playerIndex, request);
    if (g_pNetworkManager && g_pNetworkManager->SendFileList(request.m_nSetId, playerIndex, list))
        g_pServer->GetFileRequests().StartPush(playerIndex);
    DestroyFileList(list);
}

// A set may end while an earlier one still carries files the client lacks
// (one left without files, because they are on their way, ends at once): the
// flag holds until the last running set has ended.
void HandleDownloadsComplete(uint32_t playerIndex, uint32_t, const uint8_t*, uint32_t)
{
    if (g_pServer && g_pServer->GetFileRequests().EndPush(playerIndex))
        SetPlayerDownloading(playerIndex, false);
}
