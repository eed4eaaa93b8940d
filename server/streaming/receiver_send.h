// The callback by which a change message, built once, goes to every player
// that streams the entity, or to every observer of a player:
//     streamer->ForEachPlayerStreamingPickup(this, SendStreamToReceiver<CPickup>, &stream);
#pragma once

#include <BitStream.h>

#include "entities/player.h"
#include "shared/send_record.h"

template <class TEntity>
bool SendStreamToReceiver(CPlayer* receiver, TEntity* entity, void* stream)
{
    (void)entity;
    SendMessageTo(receiver->GetId(), *static_cast<const RakNet::BitStream*>(stream));
    return true;
}
