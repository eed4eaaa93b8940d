/*
 * Keeps the marker table and the clients' maps in step. Creating or destroying an entry sends the
 * matching message to the live players whose worlds include the marker's, then raises the
 * pool-change event. The per-player senders walk the table for a join or a change of worlds.
 * Nothing records who was shown what: visibility is worked out anew from the worlds given.
 */
#include "world/markers.h"

#include "entities/entity_pool_change.h"
#include "shared/message_ids.h"
#include "shared/msg_element_values.h"
#include "shared/msg_marker_create.h"
#include "shared/send_record.h"
#include "world/table_slots.h"

Marker g_aMarkers[kMaxMarkers];

namespace {

MsgMarkerCreate CreateRecord(uint8_t id, const Marker* marker)
{
    // Values 1 and 3 are cut to their low byte, so 300 goes out as 44; the table keeps the full
    // number.
    return MsgMarkerCreate{id, marker->m_vecPosition, static_cast<uint8_t>(marker->m_nValue1),
                           marker->m_nValue2, static_cast<uint8_t>(marker->m_nValue3)};
}

// The message to every live player, newest first, who can see the world.
void SendToWorld(uint32_t world, const RakNet::BitStream& stream)
{
    PlayerWorlds players[kMaxConnectionSlots];
    uint32_t count = GetLivePlayers(players);
    for (uint32_t i = 0; i < count; ++i) {
        if (players[i].IsWorldCompatible(world))
            SendMessageTo(players[i].m_nPlayerId, stream);
    }
}

}  // namespace

uint32_t CMarkers::Create(uint32_t id, uint32_t world, const CVector* position, uint32_t value1,
                          uint32_t value2, uint32_t value3)
{
    if (id == kAnyMarker)
        id = FindUnusedEntry(g_aMarkers);
    // Ends a full table as well as an id above 99, before anything is touched.
    if (id >= kMaxMarkers)
        return kNoMarker;
    Destroy(id);
    Marker& marker = g_aMarkers[id];
    marker = Marker{1, world, position ? *position : CVector(), value1, value2, value3};
    SendCreateToWorld(static_cast<uint8_t>(id), &marker);
    RaiseEntityPoolChange(ENTITY_POOL_MARKER, static_cast<int32_t>(id), false);
    return id;
}

void CMarkers::Destroy(uint32_t id)
{
    if (id >= kMaxMarkers || !g_aMarkers[id].m_bUsed)
        return;
    // Must come before the clearing: the world is read from the entry, and a cleared entry has
    // world 0, which would send the removal to every live player.
    SendDestroyToWorld(static_cast<uint8_t>(id), &g_aMarkers[id]);
    g_aMarkers[id] = Marker{};
    RaiseEntityPoolChange(ENTITY_POOL_MARKER, static_cast<int32_t>(id), true);
}

Marker* CMarkers::Get(int32_t id) { return FindUsedEntry(g_aMarkers, id); }

void CMarkers::SendCreateToWorld(uint8_t id, const Marker* marker)
{
    RakNet::BitStream stream;
    BuildRecordMessage(&stream, MSG_MARKER_CREATE, CreateRecord(id, marker));
    SendToWorld(marker->m_nWorld, stream);
}

void CMarkers::SendCreate(uint8_t id, const Marker* marker, uint32_t playerId)
{
    SendRecord(playerId, MSG_MARKER_CREATE, CreateRecord(id, marker));
}

void CMarkers::SendAllTo(const PlayerWorlds& player)
{
    for (uint32_t id = 0; id < kMaxMarkers; ++id) {
        const Marker& marker = g_aMarkers[id];
        if (marker.m_bUsed && player.IsWorldCompatible(marker.m_nWorld))
            SendCreate(static_cast<uint8_t>(id), &marker, player.m_nPlayerId);
    }
}

void CMarkers::SendDestroyToWorld(uint8_t id, const Marker* marker)
{
    RakNet::BitStream stream;
    BuildRecordMessage(&stream, MSG_MARKER_DESTROY, MsgElementId{id});
    SendToWorld(marker->m_nWorld, stream);
}

void CMarkers::SendDestroy(uint8_t id, uint32_t playerId)
{
    SendRecord(playerId, MSG_MARKER_DESTROY, MsgElementId{id});
}

void CMarkers::SendDestroyAllTo(const PlayerWorlds& player)
{
    for (uint32_t id = 0; id < kMaxMarkers; ++id) {
        const Marker& marker = g_aMarkers[id];
        if (marker.m_bUsed && player.IsWorldCompatible(marker.m_nWorld))
            SendDestroy(static_cast<uint8_t>(id), player.m_nPlayerId);
    }
}

void CMarkers::SwapForWorldChange(const PlayerWorlds& before, const PlayerWorlds& after)
{
    if (before == after)
        return;
    // Removal goes first because a marker visible both before and after is in both passes; the
    // other order would leave it deleted on the client. Player 3 moving from world 5 to 6 has the
    // markers of world 0 and of his own world 10003 removed and shown again.
    SendDestroyAllTo(before);
    SendAllTo(after);
}
