// Change messages built once and sent to every player that streams the
// entity, or to every observer of a player.
#pragma once

#include <cstdint>

#include <BitStream.h>

#include "core/globals.h"
#include "core/server.h"
#include "entities/player.h"
#include "shared/send_record.h"
#include "streaming/streamer.h"

// The streamer's callback that sends the built message (arg) to one
// receiver:
//     streamer->ForEachPlayerObserving(this, SendStreamToReceiver<CPlayer>, &stream);
template <class TEntity>
bool SendStreamToReceiver(CPlayer* receiver, TEntity* entity, void* stream)
{
    (void)entity;
    SendMessageTo(receiver->GetId(), *static_cast<const RakNet::BitStream*>(stream));
    return true;
}

// The record as message messageId to every player that has the entity
// streamed in, slots ascending; nothing without a streamer or a network.
template <class TEntity, class Record>
void SendToStreamingPlayers(TEntity* entity, int32_t messageId, const Record& record)
{
    CStreamer* streamer = g_pServer ? g_pServer->GetStreamer() : nullptr;
    if (!streamer || !g_pNetworkManager)
        return;
    RakNet::BitStream stream;
    BuildRecordMessage(&stream, messageId, record);
    constexpr StreamKind kKind = TEntity::kStreamKind;
    auto send = SendStreamToReceiver<TEntity>;
    if constexpr (kKind == STREAM_KIND_VEHICLE)
        streamer->ForEachPlayerStreamingVehicle(entity, send, &stream);
    else if constexpr (kKind == STREAM_KIND_PICKUP)
        streamer->ForEachPlayerStreamingPickup(entity, send, &stream);
    else if constexpr (kKind == STREAM_KIND_OBJECT)
        streamer->ForEachPlayerStreamingObject(entity, send, &stream);
    else if constexpr (kKind == STREAM_KIND_CHECKPOINT)
        streamer->ForEachPlayerStreamingCheckpoint(entity, send, &stream);
    else
        streamer->ForEachPlayerStreamingSphere(entity, send, &stream);
}
