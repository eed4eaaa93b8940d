// What the entity kinds and the players report to the streamer between
// passes: creations, placements and world changes re-decide an entity for
// every player at once; removals stream it out of every view; a player who
// leaves, dies or goes back to class selection leaves every view.
#include "streaming/streamer.h"

#include "entities/entity_link.h"
#include "entities/player.h"

namespace {

// The order in which a leaving or dead player's lists are streamed out.
constexpr StreamKind kListOrder[] = {STREAM_KIND_VEHICLE, STREAM_KIND_OBJECT, STREAM_KIND_PICKUP,
                                     STREAM_KIND_CHECKPOINT, STREAM_KIND_SPHERE};

}  // namespace

void CStreamer::UpdateEntity(StreamKind kind, IRefCounter* entity)
{
    const StreamKindOps* ops = kind < kStreamKinds ? m_aKinds[kind].m_pOps : nullptr;
    if (!ops)
        return;
    if (kind == STREAM_KIND_VEHICLE) {
        UpdateVehicleEntity(entity);
        return;
    }
    uint32_t id = ops->getId(entity);
    CVector position = ops->getPosition(entity);
    const CPlayer* owner = ops->getOwner ? ops->getOwner(entity) : nullptr;
    for (uint32_t slot = 0; slot < kPlayerSlots; ++slot) {
        CPlayer* player = FindPlayer(slot);
        if (!player || (owner && owner != player))
            continue;
        bool visible = IsVisible(player, kind, entity);
        if (IsStreamed(player, kind, id)) {
            if (!(IsInRangeOfView(player, position, GetKeepRadius(kind)) && visible))
                StreamOut(player, kind, entity);
        } else if (IsInRangeOfView(player, position, GetAddRadius(kind)) && visible) {
            StreamIn(player, kind, entity);
        }
    }
}

// Occupants who stay behind in another world leave the vehicle first, and a
// sync source who lost it gives it up. The caller holds the vehicle:
// releasing an occupant raises OnPlayerExitVehicle, in which a plugin may
// remove it.
void CStreamer::UpdateVehicleEntity(IRefCounter* vehicle)
{
    const StreamKindOps* ops = m_aKinds[STREAM_KIND_VEHICLE].m_pOps;
    ReleaseOccupants(vehicle, true);
    if (vehicle->IsPendingDelete())
        return;
    uint32_t id = ops->getId(vehicle);
    if (ops->vehicle) {
        const CPlayer* source = FindPlayer(ops->vehicle->getSyncSource(vehicle));
        if (source && !IsStreamed(source, STREAM_KIND_VEHICLE, id))
            ops->vehicle->chooseSyncSource(vehicle);
    }
    CVector position = ops->getPosition(vehicle);
    uint32_t world = ops->getWorld(vehicle);
    for (uint32_t slot = 0; slot < kPlayerSlots; ++slot) {
        CPlayer* player = FindPlayer(slot);
        if (!player)
            continue;
        bool sameWorld = player->GetWorld() == world;
        if (IsStreamed(player, STREAM_KIND_VEHICLE, id)) {
            // Whoever enters or sits in it keeps it.
            if (player->GetEntryVehicleId() != id &&
                !(IsInRangeOfView(player, position, GetKeepRadius(STREAM_KIND_VEHICLE)) &&
                  sameWorld))
                StreamOut(player, STREAM_KIND_VEHICLE, vehicle);
        } else if (IsInRangeOfView(player, position, GetAddRadius(STREAM_KIND_VEHICLE)) &&
                   sameWorld) {
            StreamIn(player, STREAM_KIND_VEHICLE, vehicle);
        }
    }
}

void CStreamer::ReleaseOccupants(IRefCounter* vehicle, bool otherWorldOnly)
{
    const StreamKindOps* ops = m_aKinds[STREAM_KIND_VEHICLE].m_pOps;
    if (!ops->vehicle)
        return;
    uint32_t world = ops->getWorld(vehicle);
    for (uint32_t seat = 0; seat < StreamVehicleOps::kSeats; ++seat) {
        CPlayer* occupant = FindPlayer(ops->vehicle->getOccupant(vehicle, seat));
        if (occupant && (!otherWorldOnly || occupant->GetWorld() != world))
            ops->vehicle->releaseOccupant(occupant);
    }
}

// Every viewer that holds the entity gets its destroy message and loses
// the bit, a vehicle whose occupant he holds too: an entity that is gone
// must not stay marked for anybody, or its id's next entity would pass for
// streamed in. Stale nodes go with the next prune.
void CStreamer::RemoveEntity(StreamKind kind, IRefCounter* entity)
{
    const StreamKindOps* ops = kind < kStreamKinds ? m_aKinds[kind].m_pOps : nullptr;
    if (!ops)
        return;
    if (kind == STREAM_KIND_VEHICLE && ops->vehicle) {
        ops->vehicle->clearSyncSource(entity);
        ReleaseOccupants(entity, false);
    }
    uint32_t id = ops->getId(entity);
    CBitRows& streamed = m_aKinds[kind].m_Streamed;
    for (uint32_t slot = 0; slot < kPlayerSlots; ++slot) {
        if (!streamed.Test(slot, id))
            continue;
        if (CPlayer* viewer = FindPlayer(slot))
            ops->sendDestroy(entity, viewer);
        streamed.Clear(slot, id);
    }
}

void CStreamer::RemovePlayer(CPlayer* player)
{
    uint32_t p = player->GetId();
    if (p >= kPlayerSlots)
        return;
    StreamOutSeenPlayers(player, false);
    ForEachListed(STREAM_KIND_PLAYER, p, [&](uint32_t viewer) {
        if (CPlayer* observer = FindPlayer(viewer))
            StreamOutPlayer(observer, player);
    });
    ReleaseRows(STREAM_KIND_PLAYER, p);
    for (StreamKind kind : kListOrder) {
        StreamOutListed(player, kind, false);
        ReleaseRows(kind, p);
    }
    RechooseSyncSources(player);
}

void CStreamer::OnPlayerDespawned(CPlayer* player)
{
    if (player->GetSpectateTarget() == kNoSpectateTarget) {
        RemovePlayer(player);
        return;
    }
    // The lists stay as they are: only what lies near the target is kept.
    StreamOutSeenPlayers(player, true);
    ForEachListed(STREAM_KIND_PLAYER, player->GetId(), [&](uint32_t viewer) {
        if (CPlayer* observer = FindPlayer(viewer))
            StreamOutPlayer(observer, player);
    });
    for (StreamKind kind : kListOrder)
        StreamOutListed(player, kind, true);
    RechooseSyncSources(player);
}

void CStreamer::ClearPlayerSlot(uint32_t id)
{
    for (uint32_t kind = 0; kind < kStreamKinds; ++kind)
        ReleaseRows(static_cast<StreamKind>(kind), id);
}

// The players the viewer holds, slots ascending; with keepNearTarget those
// within the keep radius of his spectate target stay.
void CStreamer::StreamOutSeenPlayers(CPlayer* viewer, bool keepNearTarget)
{
    float keep = GetKeepRadius(STREAM_KIND_PLAYER);
    for (uint32_t slot = 0; slot < kPlayerSlots; ++slot) {
        CPlayer* seen = FindPlayer(slot);
        if (seen && IsPlayerStreamed(viewer, seen) &&
            !(keepNearTarget && IsInRangeOfSpectated(viewer, *seen->GetPosition(), keep)))
            StreamOutPlayer(viewer, seen);
    }
}

// Every listed entity that still exists, its bit set or not; with
// keepNearTarget those within the keep radius of his spectate target stay.
void CStreamer::StreamOutListed(CPlayer* viewer, StreamKind kind, bool keepNearTarget)
{
    const StreamKindOps* ops = m_aKinds[kind].m_pOps;
    if (!ops)
        return;
    float keep = GetKeepRadius(kind);
    ForEachListed(kind, viewer->GetId(), [&](uint32_t id) {
        IRefCounter* entity = ops->find(id);
        if (entity && !(keepNearTarget &&
                        IsInRangeOfSpectated(viewer, ops->getPosition(entity), keep)))
            StreamOut(viewer, kind, entity);
    });
}

void CStreamer::RechooseSyncSources(const CPlayer* player)
{
    const StreamKindOps* ops = m_aKinds[STREAM_KIND_VEHICLE].m_pOps;
    if (!ops || !ops->vehicle)
        return;
    const EntityLink* head = ops->vehicle->getList();
    for (const EntityLink* link = head->m_pNext; link != head;) {
        const EntityLink* next = link->m_pNext;
        IRefCounter* vehicle = link->m_pOwner;
        if (ops->vehicle->getSyncSource(vehicle) == player->GetId())
            ops->vehicle->chooseSyncSource(vehicle);
        link = next;
    }
}
