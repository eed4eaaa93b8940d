// Sending one wire record as a message: the identifier, then the record's
// payload, by the send rules of the identifier. Nothing is sent while there
// is no network manager.
#pragma once

#include <cstdint>

#include <BitStream.h>

#include "shared/network_manager.h"

// Builds the message into stream, for sends to several players.
template <typename Record>
void BuildRecordMessage(RakNet::BitStream* stream, int32_t messageId, const Record& record)
{
    CNetworkManager::WriteMessageId(*stream, messageId);
    record.Write(*stream);
}

// A built message to one connection, or to every joined connection with
// kAllPlayers.
inline void SendMessageTo(uint32_t playerId, const RakNet::BitStream& stream)
{
    if (g_pNetworkManager)
        g_pNetworkManager->Send(playerId, stream);
}

template <typename Record>
void SendRecord(uint32_t playerId, int32_t messageId, const Record& record)
{
    if (!g_pNetworkManager)
        return;
    RakNet::BitStream stream;
    BuildRecordMessage(&stream, messageId, record);
    g_pNetworkManager->Send(playerId, stream);
}
