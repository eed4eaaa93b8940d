// The world model masks: a set of keys that every client is to hold. Each
// change goes to every player at once, and the whole set to each joining
// player, in ascending order and in messages of up to ten keys.
#include "streaming/streamer.h"

#include <BitStream.h>

#include "entities/player.h"
#include "shared/message_ids.h"
#include "shared/network_manager.h"
#include "shared/send_record.h"

namespace {

void BroadcastMasks(const MsgWorldModelMasks& msg)
{
    if (!g_pNetworkManager)
        return;
    RakNet::BitStream bs;
    BuildRecordMessage(&bs, MSG_WORLD_MODEL_MASKS, msg);
    g_pNetworkManager->Broadcast(bs);
}

}  // namespace

template <class Send>
void CStreamer::SendMaskBatches(uint8_t operation, Send&& send) const
{
    WorldModelMask batch[MsgWorldModelMasks::kMaxKeys];
    uint8_t count = 0;
    for (const WorldModelMask& key : m_WorldModelMasks) {
        batch[count++] = key;
        if (count == MsgWorldModelMasks::kMaxKeys) {
            send(MsgWorldModelMasks{operation, count, batch});
            count = 0;
        }
    }
    if (count > 0)
        send(MsgWorldModelMasks{operation, count, batch});
}

void CStreamer::AddWorldModelMask(uint16_t a, uint16_t b, uint16_t c, uint16_t d)
{
    WorldModelMask key{a, b, c, d};
    if (m_WorldModelMasks.insert(key).second)
        BroadcastMasks(MsgWorldModelMasks{WORLD_MODEL_MASKS_ADD, 1, &key});
}

void CStreamer::RemoveWorldModelMask(uint16_t a, uint16_t b, uint16_t c, uint16_t d)
{
    WorldModelMask key{a, b, c, d};
    if (m_WorldModelMasks.erase(key) != 0)
        BroadcastMasks(MsgWorldModelMasks{WORLD_MODEL_MASKS_REMOVE, 1, &key});
}

void CStreamer::ClearWorldModelMasks()
{
    SendMaskBatches(WORLD_MODEL_MASKS_REMOVE, BroadcastMasks);
    m_WorldModelMasks.clear();
}

void CStreamer::SendWorldModelMasks(const CPlayer* player) const
{
    uint32_t id = player->GetId();
    SendMaskBatches(WORLD_MODEL_MASKS_ADD, [id](const MsgWorldModelMasks& msg) {
        SendRecord(id, MSG_WORLD_MODEL_MASKS, msg);
    });
}
