// The streamer decides, for every connected player (the viewer), which
// players, vehicles, pickups, objects, checkpoints and spheres his client
// knows about, and keeps the client in step: an entity that comes within its
// kind's add radius of the viewer (or of the player he spectates, looking
// ahead along his speed) is streamed in (its create message, then its bit
// set), and one beyond the keep radius, in a world he does not see, or
// removed, is streamed out (its destroy message, then its bit cleared). The
// sets also decide who hears of an entity's changes: a player's go to his
// observers (ForEachPlayerObserving), the other kinds' to the players that
// stream them (ForEachPlayerStreamingVehicle and its siblings).
//
// Each frame, Process passes one player of the streaming cycle and looks at
// one vehicle of the proximity cycle for a nearby player to simulate it.
// Between passes the entity kinds report creations, moves, world changes and
// removals at once through the Update and Remove entry points.
//
// Players are built in; the other kinds plug in through StreamKindOps
// (stream_kind.h) and are skipped until they are installed. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "shared/msg_world_model_masks.h"
#include "streaming/spatial_grid.h"
#include "streaming/stream_kind.h"

class CPlayer;

// One entry of a stream list; lists are circular and doubly linked through
// a head whose id is -1, newest entry first.
struct StreamNode {
    int32_t m_nId;
    StreamNode* m_pNext;
    StreamNode* m_pPrev;
};

class CStreamer {
public:
    // Called for each observer of a player, or each player that streams an
    // entity; the result is ignored. It may stream entities in and out but
    // removes none.
    using ObserverCallback = bool (*)(CPlayer* observer, CPlayer* player, void* arg);
    template <class TEntity>
    using ReceiverCallback = bool (*)(CPlayer* receiver, TEntity* entity, void* arg);

    static constexpr uint32_t kPlayerSlots = 100;
    static constexpr uint32_t kLastVehicleId = 1000;
    static constexpr uint8_t kNoPlayer = 255;
    // Every range test also looks this many times the average speed ahead.
    static constexpr float kLookAhead = 40.0f;

    // Radii by kind: within the add radius an entity is streamed in (it is
    // also the half-side of the square query), beyond the keep radius it is
    // streamed out.
    static constexpr float GetAddRadius(StreamKind kind) { return kRadii[kind].add; }
    static constexpr float GetKeepRadius(StreamKind kind) { return kRadii[kind].keep; }

    // Six empty grids, sets and lists, both cycles due at the first frame
    // whose tick reaches its interval. The core passes 1000 and 1000.
    CStreamer(uint32_t streamInterval, uint32_t proximityInterval);
    // Sends nothing; the node blocks go with the streamer.
    ~CStreamer();
    CStreamer(const CStreamer&) = delete;
    CStreamer& operator=(const CStreamer&) = delete;

    // Plugs an entity kind in; null takes it out again. The player kind is
    // built in and cannot be replaced.
    void SetKindOps(StreamKind kind, const StreamKindOps* ops);
    bool HasKind(StreamKind kind) const;

    // One step of each cycle, from the frame while the server runs; the two
    // steps are timed into TIMING_STREAMING and TIMING_VEHICLE_PROXIMITY.
    void Process();
    // The next player slot of the streaming cycle (0: a new cycle is due)
    // and the next vehicle id of the proximity cycle (1: a new one is due).
    int32_t GetNextPlayer() const { return m_nNextPlayer; }
    int32_t GetNextVehicle() const { return m_nNextVehicle; }

    // The grid each entity of the kind keeps its link in.
    CSpatialGrid* GetGrid(StreamKind kind) { return &m_aGrids[kind]; }
    CSpatialGrid* GetPlayerGrid() { return GetGrid(STREAM_KIND_PLAYER); }
    CSpatialGrid* GetVehicleGrid() { return GetGrid(STREAM_KIND_VEHICLE); }
    CSpatialGrid* GetPickupGrid() { return GetGrid(STREAM_KIND_PICKUP); }
    CSpatialGrid* GetObjectGrid() { return GetGrid(STREAM_KIND_OBJECT); }
    CSpatialGrid* GetCheckpointGrid() { return GetGrid(STREAM_KIND_CHECKPOINT); }
    CSpatialGrid* GetSphereGrid() { return GetGrid(STREAM_KIND_SPHERE); }

    // Membership: whether the viewer's client holds the entity. False when
    // the viewer's id is 100 or more or the entity's id lies beyond its
    // kind's set (players 100, vehicles 1001, objects 3000, the others 2000).
    bool IsPlayerStreamed(const CPlayer* viewer, const CPlayer* player) const;
    bool IsStreamed(const CPlayer* viewer, StreamKind kind, uint32_t id) const;
    template <class T>
    bool IsVehicleStreamed(const CPlayer* viewer, const T* vehicle) const
    {
        return IsStreamed(viewer, Checked<STREAM_KIND_VEHICLE>(vehicle), vehicle->GetId());
    }
    template <class T>
    bool IsPickupStreamed(const CPlayer* viewer, const T* pickup) const
    {
        return IsStreamed(viewer, Checked<STREAM_KIND_PICKUP>(pickup), pickup->GetId());
    }
    template <class T>
    bool IsObjectStreamed(const CPlayer* viewer, const T* object) const
    {
        return IsStreamed(viewer, Checked<STREAM_KIND_OBJECT>(object), object->GetId());
    }
    template <class T>
    bool IsCheckpointStreamed(const CPlayer* viewer, const T* checkpoint) const
    {
        return IsStreamed(viewer, Checked<STREAM_KIND_CHECKPOINT>(checkpoint), checkpoint->GetId());
    }
    template <class T>
    bool IsSphereStreamed(const CPlayer* viewer, const T* sphere) const
    {
        return IsStreamed(viewer, Checked<STREAM_KIND_SPHERE>(sphere), sphere->GetId());
    }

    // Prunes the player's observer list, then calls back each observer,
    // newest first. Never includes the player himself.
    void ForEachPlayerObserving(CPlayer* player, ObserverCallback callback, void* arg);
    // Calls back every player that streams the entity, slots ascending.
    template <class T>
    void ForEachPlayerStreamingVehicle(T* vehicle, ReceiverCallback<T> callback, void* arg)
    {
        ForEachReceiver(Checked<STREAM_KIND_VEHICLE>(vehicle), vehicle, callback, arg);
    }
    template <class T>
    void ForEachPlayerStreamingPickup(T* pickup, ReceiverCallback<T> callback, void* arg)
    {
        ForEachReceiver(Checked<STREAM_KIND_PICKUP>(pickup), pickup, callback, arg);
    }
    template <class T>
    void ForEachPlayerStreamingObject(T* object, ReceiverCallback<T> callback, void* arg)
    {
        ForEachReceiver(Checked<STREAM_KIND_OBJECT>(object), object, callback, arg);
    }
    template <class T>
    void ForEachPlayerStreamingCheckpoint(T* checkpoint, ReceiverCallback<T> callback, void* arg)
    {
        ForEachReceiver(Checked<STREAM_KIND_CHECKPOINT>(checkpoint), checkpoint, callback, arg);
    }
    template <class T>
    void ForEachPlayerStreamingSphere(T* sphere, ReceiverCallback<T> callback, void* arg)
    {
        ForEachReceiver(Checked<STREAM_KIND_SPHERE>(sphere), sphere, callback, arg);
    }

    // 3-D distance and its square.
    static float DistanceSquared(const CVector& a, const CVector& b);
    static float Distance(const CVector& a, const CVector& b);

    // Stream-in primitives: the create message to the viewer, then the bit
    // set and the entity listed. Nothing for a viewer or entity that is
    // being destroyed (his leave sequence, its destructor): what leaves is
    // never streamed in again. A player who enters or sits in a vehicle
    // that the viewer lacks is not streamed in either. Players and vehicles
    // have named forms; StreamIn takes any kind.
    void StreamInPlayer(CPlayer* viewer, CPlayer* player);
    template <class T>
    void StreamInVehicle(CPlayer* viewer, T* vehicle)
    {
        StreamIn(viewer, Checked<STREAM_KIND_VEHICLE>(vehicle), vehicle);
    }
    // Stream-out primitives: the destroy message, then the bit cleared; the
    // bit is not tested, callers decide. A vehicle whose driver or a
    // passenger the viewer holds is not streamed out. StreamOut takes any
    // kind.
    void StreamOutPlayer(CPlayer* viewer, CPlayer* player);
    template <class T>
    void StreamOutVehicle(CPlayer* viewer, T* vehicle)
    {
        StreamOut(viewer, Checked<STREAM_KIND_VEHICLE>(vehicle), vehicle);
    }
    void StreamIn(CPlayer* viewer, StreamKind kind, IRefCounter* entity);
    void StreamOut(CPlayer* viewer, StreamKind kind, IRefCounter* entity);

    // The bits and lists alone. Mark...In sets the bit when the ids are in
    // bounds and it is clear, and lists the id unless it is listed already;
    // Mark...Out clears the bit and leaves the node for the next prune.
    void MarkPlayerIn(const CPlayer* viewer, const CPlayer* player);
    void MarkPlayerOut(const CPlayer* viewer, const CPlayer* player);
    void MarkIn(const CPlayer* viewer, StreamKind kind, uint32_t id);
    void MarkOut(const CPlayer* viewer, StreamKind kind, uint32_t id);
    // Drops the observer nodes of viewers that no longer exist or no longer
    // hold the player.
    void PrunePlayerList(CPlayer* player);
    // Drops the viewer's nodes of that kind whose entity no longer exists or
    // whose bit is clear.
    void PruneList(const CPlayer* viewer, StreamKind kind);
    // Visits the ids listed for the viewer (entity kinds) or the observers
    // listed for the player (the player kind), newest first, stale ones
    // included.
    template <class Visit>
    void ForEachListed(StreamKind kind, uint32_t row, Visit&& visit) const;

    // Range tests, by squared 3-D distance not above r² (a NaN passes):
    // from the player's position or 40 x his average speed ahead of it;
    // false when he is not spawned. Of the spectated: the same test for his
    // spectate target, false without one. Of the view: either.
    static bool IsInRange(const CPlayer* player, const CVector& position, float radius);
    bool IsInRangeOfSpectated(const CPlayer* player, const CVector& position, float radius) const;
    bool IsInRangeOfView(const CPlayer* player, const CVector& position, float radius) const;

    // The streaming cycle's step, and the pass of one player: his listed
    // entities and observers kept or streamed out, then the square queries
    // around him when he is spawned and around his spectate target.
    void StreamNextPlayer();
    void StreamPlayer(CPlayer* player);
    // The proximity cycle's step: the next vehicle's sync-source search.
    void CheckNextVehicle();
    // Offers the vehicle the nearest player within 100 who holds it, for
    // vehicles without a sync source or with a nearby one.
    template <class T>
    void FindVehicleSyncSource(T* vehicle)
    {
        FindSyncSource(Checked<STREAM_KIND_VEHICLE>(vehicle), vehicle);
    }

    // Entity events. Update re-decides the entity for every player at once
    // (creation, placement, world change); Remove streams it out of every
    // view, from its destructor while it is still in its pool.
    template <class T>
    void UpdateVehicle(T* vehicle)
    {
        UpdateEntity(Checked<STREAM_KIND_VEHICLE>(vehicle), vehicle);
    }
    template <class T>
    void UpdatePickup(T* pickup)
    {
        UpdateEntity(Checked<STREAM_KIND_PICKUP>(pickup), pickup);
    }
    template <class T>
    void UpdateObject(T* object)
    {
        UpdateEntity(Checked<STREAM_KIND_OBJECT>(object), object);
    }
    template <class T>
    void UpdateCheckpoint(T* checkpoint)
    {
        UpdateEntity(Checked<STREAM_KIND_CHECKPOINT>(checkpoint), checkpoint);
    }
    template <class T>
    void UpdateSphere(T* sphere)
    {
        UpdateEntity(Checked<STREAM_KIND_SPHERE>(sphere), sphere);
    }
    template <class T>
    void RemoveVehicle(T* vehicle)
    {
        RemoveEntity(Checked<STREAM_KIND_VEHICLE>(vehicle), vehicle);
    }
    template <class T>
    void RemovePickup(T* pickup)
    {
        RemoveEntity(Checked<STREAM_KIND_PICKUP>(pickup), pickup);
    }
    template <class T>
    void RemoveObject(T* object)
    {
        RemoveEntity(Checked<STREAM_KIND_OBJECT>(object), object);
    }
    template <class T>
    void RemoveCheckpoint(T* checkpoint)
    {
        RemoveEntity(Checked<STREAM_KIND_CHECKPOINT>(checkpoint), checkpoint);
    }
    template <class T>
    void RemoveSphere(T* sphere)
    {
        RemoveEntity(Checked<STREAM_KIND_SPHERE>(sphere), sphere);
    }
    void UpdateEntity(StreamKind kind, IRefCounter* entity);
    void RemoveEntity(StreamKind kind, IRefCounter* entity);

    // A leaving player (his destructor, while he is still in the pool and
    // out of the player grid), or a dead one who spectates nobody: he loses
    // every player and entity he sees, every observer loses him, his rows
    // and lists are emptied, and the vehicles he simulated choose again.
    void RemovePlayer(CPlayer* player);
    // Death and forced class selection, after he left the player grid: he
    // leaves every view and keeps only what lies near the player he
    // spectates, or nothing.
    void OnPlayerDespawned(CPlayer* player);
    // His pass at once, after a teleport, a world change, his spawn or a
    // new spectate target; the cycle's cursor stays.
    void StreamPlayerNow(CPlayer* player);
    // Empties every row and list of a slot without sending anything, when
    // the slot is freed: its next occupant starts with nothing streamed in
    // whatever happened during the leave sequence.
    void ClearPlayerSlot(uint32_t id);

    // World model masks: a change goes to every player, the whole set to
    // each joining player, in messages of up to ten keys.
    void AddWorldModelMask(uint16_t a, uint16_t b, uint16_t c, uint16_t d);
    void RemoveWorldModelMask(uint16_t a, uint16_t b, uint16_t c, uint16_t d);
    void ClearWorldModelMasks();
    void SendWorldModelMasks(const CPlayer* player) const;
    const std::set<WorldModelMask>& GetWorldModelMasks() const { return m_WorldModelMasks; }

private:
    struct Radii {
        float add;
        float keep;
    };
    static constexpr Radii kRadii[kStreamKinds] = {
        {320.0f, 340.0f},  // players
        {280.0f, 300.0f},  // vehicles
        {150.0f, 170.0f},  // pickups
        {240.0f, 260.0f},  // objects
        {280.0f, 300.0f},  // checkpoints
        {280.0f, 300.0f},  // spheres
    };

    // One bit per id of a kind, a row per player slot.
    class CBitRows {
    public:
        void Init(uint32_t idLimit);
        uint32_t GetIdLimit() const { return m_nIdLimit; }
        bool Test(uint32_t row, uint32_t id) const
        {
            return row < kPlayerSlots && id < m_nIdLimit &&
                   ((m_Words[row * m_nWords + (id >> 5)] >> (id & 31)) & 1u) != 0;
        }
        void Set(uint32_t row, uint32_t id);
        void Clear(uint32_t row, uint32_t id);
        void ClearRow(uint32_t row);
        // Visits the set ids of a row, ascending.
        template <class Visit>
        void ForEachSet(uint32_t row, Visit&& visit) const;

    private:
        uint32_t m_nIdLimit = 0;
        uint32_t m_nWords = 0;
        std::vector<uint32_t> m_Words;
    };

    // The per-viewer state of one kind. For players, row v of the set holds
    // the players that viewer v sees, while list p and guard row p hold the
    // viewers that see player p; for the other kinds, set, guard and list v
    // all belong to viewer v.
    struct KindState {
        CBitRows m_Streamed;
        CBitRows m_Listed;
        StreamNode m_aLists[kPlayerSlots];
        const StreamKindOps* m_pOps = nullptr;
    };

    // The arguments of a square query's callback.
    struct QueryContext {
        CStreamer* m_pStreamer;
        CPlayer* m_pViewer;
        StreamKind m_eKind;
        bool m_bSpectate;
    };

    template <StreamKind kKind, class T>
    static constexpr StreamKind Checked(const T*)
    {
        static_assert(T::kStreamKind == kKind, "an entity of another kind");
        return kKind;
    }

    // The player in a slot, null for a free slot and for a player whose
    // leave sequence runs.
    static CPlayer* FindPlayer(uint32_t id);
    IRefCounter* FindEntity(StreamKind kind, uint32_t id) const;
    CPlayer* FindReceiver(StreamKind kind, uint32_t id, uint32_t slot) const;
    template <class T>
    void ForEachReceiver(StreamKind kind, T* entity, ReceiverCallback<T> callback, void* arg)
    {
        uint32_t id = entity->GetId();
        for (uint32_t slot = 0; slot < kPlayerSlots; ++slot) {
            if (CPlayer* receiver = FindReceiver(kind, id, slot))
                callback(receiver, entity, arg);
        }
    }
    bool IsVisible(const CPlayer* viewer, StreamKind kind, IRefCounter* entity) const;
    bool IsOccupantStreamed(const CPlayer* viewer, const IRefCounter* vehicle) const;

    // Lists and their node pool.
    static void InitHead(StreamNode* head);
    static void LinkFront(StreamNode* head, StreamNode* node);
    static void Unlink(StreamNode* node);
    // Null only when memory for a new block runs out.
    StreamNode* AllocNode();
    void FreeNode(StreamNode* node);
    bool GrowFreeList();
    void AddNode(StreamKind kind, uint32_t row, uint32_t id);
    // Unlinks and frees a node of list `row`, clearing its bit and guard.
    void DropNode(StreamKind kind, uint32_t row, StreamNode* node);
    // Drops every node of the list and clears the slot's rows of the kind.
    void ReleaseRows(StreamKind kind, uint32_t row);

    // The pass.
    void KeepListed(CPlayer* viewer, StreamKind kind);
    void KeepObservers(CPlayer* player);
    void RunQueries(CPlayer* viewer, const CPlayer* centre, bool spectate);
    static bool PlayerQueryCallback(IRefCounter* found, void* arg);
    static bool EntityQueryCallback(IRefCounter* found, void* arg);
    static bool NearestPlayerCallback(IRefCounter* found, void* arg);
    bool IsInRangeFor(const CPlayer* viewer, const CVector& position, float radius,
                      bool spectate) const;
    void FindSyncSource(StreamKind kind, IRefCounter* vehicle);

    // The events.
    void UpdateVehicleEntity(IRefCounter* vehicle);
    void ReleaseOccupants(IRefCounter* vehicle, bool otherWorldOnly);
    void RechooseSyncSources(const CPlayer* player);
    void StreamOutListed(CPlayer* viewer, StreamKind kind, bool keepNearTarget);
    void StreamOutSeenPlayers(CPlayer* viewer, bool keepNearTarget);

    template <class Send>
    void SendMaskBatches(uint8_t operation, Send&& send) const;

    uint32_t m_nStreamInterval;
    uint32_t m_nProximityInterval;
    uint32_t m_nStreamRoundStart;
    uint32_t m_nProximityRoundStart;
    int32_t m_nNextPlayer;
    int32_t m_nNextVehicle;
    CSpatialGrid m_aGrids[kStreamKinds];
    KindState m_aKinds[kStreamKinds];
    StreamNode m_FreeNodes;
    // Nodes come in blocks that are reused, never returned while the
    // streamer lives.
    std::vector<std::unique_ptr<StreamNode[]>> m_Blocks;
    std::set<WorldModelMask> m_WorldModelMasks;
};

template <class Visit>
void CStreamer::ForEachListed(StreamKind kind, uint32_t row, Visit&& visit) const
{
    if (row >= kPlayerSlots)
        return;
    const StreamNode* head = &m_aKinds[kind].m_aLists[row];
    for (const StreamNode* node = head->m_pNext; node != head;) {
        // Taken first: the visit may drop the node.
        const StreamNode* next = node->m_pNext;
        visit(static_cast<uint32_t>(node->m_nId));
        node = next;
    }
}
