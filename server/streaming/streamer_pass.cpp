// The streamer's two cycles: the streaming cycle passes one player per
// frame, keeping or dropping what he holds and querying the grids around
// him and around the player he spectates; the proximity cycle looks at one
// vehicle per frame for a nearby player to simulate it.
#include "streaming/streamer.h"

#include <cmath>

#include "core/globals.h"
#include "core/server.h"
#include "core/timing.h"
#include "entities/player.h"
#include "platform/tick.h"

namespace {

// The cursors' values while their cycle is due.
constexpr int32_t kPlayerCycleDue = 0;
constexpr int32_t kVehicleCycleDue = 1;

// The sync types that a nearby player may take over: none, and nearby.
constexpr uint8_t kSyncTypeNone = 0;
constexpr uint8_t kSyncTypeNearby = 4;
constexpr float kSyncSearchRadius = 100.0f;

// The order of the square queries of a pass: a vehicle comes before its
// occupants, whom a viewer without the vehicle does not take.
constexpr StreamKind kQueryOrder[] = {STREAM_KIND_VEHICLE, STREAM_KIND_PLAYER,
                                      STREAM_KIND_PICKUP,  STREAM_KIND_OBJECT,
                                      STREAM_KIND_CHECKPOINT, STREAM_KIND_SPHERE};

// A due cycle starts once its interval has passed since the last start; a
// running one takes its step in every frame.
bool TakesStep(int32_t cursor, int32_t due, uint32_t* roundStart, uint32_t interval,
               uint32_t tick)
{
    if (cursor != due)
        return true;
    if (!TickReached(tick, *roundStart, interval))
        return false;
    *roundStart = tick;
    return true;
}

template <class Step>
void Timed(int32_t category, Step&& step)
{
    uint64_t t0 = CServer::GetTimeMicroseconds();
    step();
    g_pServer->AddTiming(category, CServer::GetTimeMicroseconds() - t0);
}

// The sync-source search: the nearest player who holds the vehicle.
struct NearestSearch {
    const CStreamer* m_pStreamer;
    uint32_t m_nVehicleId;
    CVector m_vecPosition;
    float m_fBestSquared;
    const CPlayer* m_pBest;
};

}  // namespace

void CStreamer::Process()
{
    uint32_t tick = g_pServer->GetTick();
    if (TakesStep(m_nNextPlayer, kPlayerCycleDue, &m_nStreamRoundStart, m_nStreamInterval, tick))
        Timed(TIMING_STREAMING, [this] { StreamNextPlayer(); });
    if (TakesStep(m_nNextVehicle, kVehicleCycleDue, &m_nProximityRoundStart,
                  m_nProximityInterval, tick))
        Timed(TIMING_VEHICLE_PROXIMITY, [this] { CheckNextVehicle(); });
}

void CStreamer::StreamNextPlayer()
{
    for (uint32_t slot = static_cast<uint32_t>(m_nNextPlayer); slot < kPlayerSlots; ++slot) {
        if (CPlayer* player = FindPlayer(slot)) {
            StreamPlayer(player);
            m_nNextPlayer = slot + 1 < kPlayerSlots ? static_cast<int32_t>(slot + 1) : kPlayerCycleDue;
            return;
        }
    }
    m_nNextPlayer = kPlayerCycleDue;
}

void CStreamer::CheckNextVehicle()
{
    if (HasKind(STREAM_KIND_VEHICLE)) {
        for (uint32_t id = static_cast<uint32_t>(m_nNextVehicle); id <= kLastVehicleId; ++id) {
            if (IRefCounter* vehicle = FindEntity(STREAM_KIND_VEHICLE, id)) {
                FindSyncSource(STREAM_KIND_VEHICLE, vehicle);
                m_nNextVehicle = id < kLastVehicleId ? static_cast<int32_t>(id + 1) : kVehicleCycleDue;
                return;
            }
        }
    }
    m_nNextVehicle = kVehicleCycleDue;
}

void CStreamer::StreamPlayerNow(CPlayer* player)
{
    if (FindPlayer(player->GetId()) == player)
        StreamPlayer(player);
}

void CStreamer::StreamPlayer(CPlayer* player)
{
    KeepListed(player, STREAM_KIND_OBJECT);
    KeepListed(player, STREAM_KIND_PICKUP);
    KeepObservers(player);
    // Vehicles leave a view through their own events, never in the pass.
    PruneList(player, STREAM_KIND_VEHICLE);
    KeepListed(player, STREAM_KIND_CHECKPOINT);
    KeepListed(player, STREAM_KIND_SPHERE);
    if (player->IsSpawned())
        RunQueries(player, player, false);
    if (const CPlayer* target = FindPlayer(player->GetSpectateTarget()))
        RunQueries(player, target, true);
}

// What the viewer holds stays while it is within the keep radius of his
// view and in a world he sees. No owner test: an owned entity that a
// spectator received through its owner stays while he watches.
void CStreamer::KeepListed(CPlayer* viewer, StreamKind kind)
{
    const StreamKindOps* ops = m_aKinds[kind].m_pOps;
    if (!ops)
        return;
    PruneList(viewer, kind);
    float keep = GetKeepRadius(kind);
    ForEachListed(kind, viewer->GetId(), [&](uint32_t id) {
        IRefCounter* entity = ops->find(id);
        if (entity && !(IsInRangeOfView(viewer, ops->getPosition(entity), keep) &&
                        IsVisible(viewer, kind, entity)))
            StreamOut(viewer, kind, entity);
    });
}

// The player stays with each observer while he is within the keep radius
// of the observer's own view, in the observer's world.
void CStreamer::KeepObservers(CPlayer* player)
{
    PrunePlayerList(player);
    const CVector& position = *player->GetPosition();
    float keep = GetKeepRadius(STREAM_KIND_PLAYER);
    ForEachListed(STREAM_KIND_PLAYER, player->GetId(), [&](uint32_t viewer) {
        CPlayer* observer = FindPlayer(viewer);
        if (observer && !(IsInRangeOfView(observer, position, keep) &&
                          observer->GetWorld() == player->GetWorld()))
            StreamOutPlayer(observer, player);
    });
}

void CStreamer::RunQueries(CPlayer* viewer, const CPlayer* centre, bool spectate)
{
    const CVector& at = *centre->GetPosition();
    for (StreamKind kind : kQueryOrder) {
        if (!HasKind(kind))
            continue;
        QueryContext context{this, viewer, kind, spectate};
        CSpatialGrid::Callback callback =
            kind == STREAM_KIND_PLAYER ? PlayerQueryCallback : EntityQueryCallback;
        m_aGrids[kind].ForEachInSquare(at.x, at.y, GetAddRadius(kind), callback, &context);
    }
}

// Two spawned players who come near each other see each other: the pass of
// either streams both ways. Through a spectate target's eyes the viewer
// only receives, and nobody receives him.
bool CStreamer::PlayerQueryCallback(IRefCounter* found, void* arg)
{
    const QueryContext& query = *static_cast<const QueryContext*>(arg);
    CStreamer& streamer = *query.m_pStreamer;
    CPlayer* viewer = query.m_pViewer;
    CPlayer* other = static_cast<CPlayer*>(found);
    bool own = !query.m_bSpectate;
    if (other == viewer || (own && !other->IsSpawned()) ||
        other->GetWorld() != viewer->GetWorld() || streamer.IsPlayerStreamed(viewer, other) ||
        !streamer.IsInRangeFor(viewer, *other->GetPosition(), GetAddRadius(STREAM_KIND_PLAYER),
                               query.m_bSpectate))
        return true;
    streamer.StreamInPlayer(viewer, other);
    if (own && !streamer.IsPlayerStreamed(other, viewer))
        streamer.StreamInPlayer(other, viewer);
    return true;
}

// An owned checkpoint or sphere reaches only its owner through his own
// view, but any spectator through the owner's.
bool CStreamer::EntityQueryCallback(IRefCounter* found, void* arg)
{
    const QueryContext& query = *static_cast<const QueryContext*>(arg);
    CStreamer& streamer = *query.m_pStreamer;
    CPlayer* viewer = query.m_pViewer;
    StreamKind kind = query.m_eKind;
    const StreamKindOps* ops = streamer.m_aKinds[kind].m_pOps;
    if (!query.m_bSpectate && ops->getOwner) {
        const CPlayer* owner = ops->getOwner(found);
        if (owner && owner != viewer)
            return true;
    }
    if (!streamer.IsVisible(viewer, kind, found) ||
        streamer.IsStreamed(viewer, kind, ops->getId(found)) ||
        !streamer.IsInRangeFor(viewer, ops->getPosition(found), GetAddRadius(kind),
                               query.m_bSpectate))
        return true;
    streamer.StreamIn(viewer, kind, found);
    return true;
}

void CStreamer::FindSyncSource(StreamKind kind, IRefCounter* vehicle)
{
    const StreamKindOps* ops = m_aKinds[kind].m_pOps;
    if (!ops || !ops->vehicle)
        return;
    uint8_t type = ops->vehicle->getSyncType(vehicle);
    if (type != kSyncTypeNone && type != kSyncTypeNearby)
        return;
    NearestSearch search{this, ops->getId(vehicle), ops->getPosition(vehicle),
                         kSyncSearchRadius * kSyncSearchRadius, nullptr};
    m_aGrids[STREAM_KIND_PLAYER].ForEachInSquare(search.m_vecPosition.x, search.m_vecPosition.y,
                                                 kSyncSearchRadius, NearestPlayerCallback,
                                                 &search);
    uint8_t candidate = search.m_pBest ? search.m_pBest->GetId() : kNoPlayer;
    float distance = search.m_pBest ? std::sqrt(search.m_fBestSquared) : kSyncSearchRadius;
    ops->vehicle->offerUnoccupiedSyncSource(vehicle, candidate, distance);
}

// Only a player who holds the vehicle counts; of two at the same distance
// the first found stays.
bool CStreamer::NearestPlayerCallback(IRefCounter* found, void* arg)
{
    NearestSearch& search = *static_cast<NearestSearch*>(arg);
    const CPlayer* player = static_cast<const CPlayer*>(found);
    if (!search.m_pStreamer->IsStreamed(player, STREAM_KIND_VEHICLE, search.m_nVehicleId))
        return true;
    float squared = DistanceSquared(*player->GetPosition(), search.m_vecPosition);
    if (search.m_fBestSquared > squared) {
        search.m_fBestSquared = squared;
        search.m_pBest = player;
    }
    return true;
}
