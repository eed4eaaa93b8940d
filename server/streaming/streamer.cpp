// The streamer's data: grids, per-viewer sets and guards, stream lists with
// their node pool, the membership tests, the stream-in and stream-out
// primitives and the range tests.
#include "streaming/streamer.h"

#include <cmath>
#include <new>

#include "core/globals.h"
#include "core/log.h"
#include "core/server.h"
#include "entities/player.h"
#include "entities/player_pool.h"

namespace {

// The area of the grids and their cells per side.
constexpr float kGridMinX = -2400.0f, kGridMaxX = 1600.0f;
constexpr float kGridMinY = -2000.0f, kGridMaxY = 2000.0f;
// The area is 4000 units on each side, so 50 cells make each cell 80 by 80 units.
constexpr int32_t kGridCells = 50;
// The free list grows by this many nodes at a time, so a shortage costs one allocation per 500
// listings rather than one each.
constexpr uint32_t kNodeBlockSize = 500;

// Ids below these have a bit: players 0..99, vehicles 1..1000, pickups,
// checkpoints and spheres 0..1999, objects 0..2999.
constexpr uint32_t kIdLimits[kStreamKinds] = {CStreamer::kPlayerSlots,
                                              CStreamer::kLastVehicleId + 1, 2000, 3000, 2000,
                                              2000};

// Ids such as 255, used for "no player", fail this test, which guards direct indexing of a kind's
// lists by slot.
bool IsPlayerSlot(uint32_t id) { return id < CStreamer::kPlayerSlots; }

// What is being destroyed is never streamed in again: a player inside his
// leave sequence, an entity inside its destructor.
bool IsLeaving(const IRefCounter* entity) { return entity->IsDeleted(); }

}  // namespace

CStreamer::CStreamer(uint32_t streamInterval, uint32_t proximityInterval)
    : m_nStreamInterval(streamInterval),
      m_nProximityInterval(proximityInterval),
      m_nStreamRoundStart(0),
      m_nProximityRoundStart(0),
      m_nNextPlayer(0),
      m_nNextVehicle(1)
{
    // A grid that cannot be built is logged and the loop goes on, because the bit sets and list
    // heads of every kind must still be set up: a head that does not point to itself is not a
    // valid empty list.
    for (uint32_t kind = 0; kind < kStreamKinds; ++kind) {
        if (!m_aGrids[kind].Init(kGridMinX, kGridMinY, kGridMaxX, kGridMaxY, kGridCells,
                                 kGridCells))
            LogPrintf("Out of memory: the streamer's grid %u could not be built.", kind);
        KindState& state = m_aKinds[kind];
        state.m_Streamed.Init(kIdLimits[kind]);
        state.m_Listed.Init(kIdLimits[kind]);
        for (StreamNode& head : state.m_aLists)
            InitHead(&head);
    }
    InitHead(&m_FreeNodes);
}

CStreamer::~CStreamer() = default;

// Only the pointer is kept, so the table has to outlive its use here. Until one is installed,
// FindEntity finds nothing of that kind, and StreamIn and StreamOut do nothing for it.
void CStreamer::SetKindOps(StreamKind kind, const StreamKindOps* ops)
{
    if (kind != STREAM_KIND_PLAYER && kind < kStreamKinds)
        m_aKinds[kind].m_pOps = ops;
}

bool CStreamer::HasKind(StreamKind kind) const
{
    return kind == STREAM_KIND_PLAYER || (kind < kStreamKinds && m_aKinds[kind].m_pOps);
}

void CStreamer::CBitRows::Init(uint32_t idLimit)
{
    m_nIdLimit = idLimit;
    // Rounded up to whole words: 100 players take (100 + 31) / 32 = 4 words, 1001 vehicle ids take
    // 32.
    m_nWords = (idLimit + 31) / 32;
    m_Words.assign(kPlayerSlots * m_nWords, 0);
}

void CStreamer::CBitRows::Set(uint32_t row, uint32_t id)
{
    // The word is picked by id / 32 and the bit by the remainder: with 4 words per row, id 37 in
    // row 2 is bit 5 of word 2 * 4 + 1 = 9. Ids out of bounds are ignored; without the id test
    // they would reach into the next viewer's row.
    if (row < kPlayerSlots && id < m_nIdLimit)
        m_Words[row * m_nWords + (id >> 5)] |= 1u << (id & 31);
}

void CStreamer::CBitRows::Clear(uint32_t row, uint32_t id)
{
    if (row < kPlayerSlots && id < m_nIdLimit)
        m_Words[row * m_nWords + (id >> 5)] &= ~(1u << (id & 31));
}

void CStreamer::CBitRows::ClearRow(uint32_t row)
{
    if (row >= kPlayerSlots)
        return;
    for (uint32_t i = 0; i < m_nWords; ++i)
        m_Words[row * m_nWords + i] = 0;
}

CPlayer* CStreamer::FindPlayer(uint32_t id)
{
    CPlayerPool* pool = g_pServer ? g_pServer->GetPlayerPool() : nullptr;
    CPlayer* player = pool ? pool->Get(id) : nullptr;
    // A player in his leave sequence counts as absent, so prunes drop his nodes and receiver loops
    // pass him over although the pool may still return him.
    return player && !IsLeaving(player) ? player : nullptr;
}

IRefCounter* CStreamer::FindEntity(StreamKind kind, uint32_t id) const
{
    // Players have no ops table and must be answered before the table is looked up. The kind is
    // not checked here, so callers pass one below kStreamKinds.
    if (kind == STREAM_KIND_PLAYER)
        return FindPlayer(id);
    const StreamKindOps* ops = m_aKinds[kind].m_pOps;
    return ops ? ops->find(id) : nullptr;
}

CPlayer* CStreamer::FindReceiver(StreamKind kind, uint32_t id, uint32_t slot) const
{
    // The bit is tested first, so the pool is asked only about slots that hold the entity. Because
    // this reads the bits and not the lists, a viewer whose node could not be allocated still
    // receives.
    return m_aKinds[kind].m_Streamed.Test(slot, id) ? FindPlayer(slot) : nullptr;
}

// Lists and nodes.

void CStreamer::InitHead(StreamNode* head)
{
    // A head that points to itself is the empty list, which lets LinkFront and Unlink work without
    // null tests.
    head->m_nId = -1;
    head->m_pNext = head;
    head->m_pPrev = head;
}

void CStreamer::LinkFront(StreamNode* head, StreamNode* node)
{
    node->m_pNext = head->m_pNext;
    node->m_pPrev = head;
    // The old first node is reached through the head, so its back link must be set before the
    // head's next pointer is overwritten. In an empty list that node is the head itself, which
    // closes the circle.
    head->m_pNext->m_pPrev = node;
    head->m_pNext = node;
}

void CStreamer::Unlink(StreamNode* node)
{
    node->m_pPrev->m_pNext = node->m_pNext;
    node->m_pNext->m_pPrev = node->m_pPrev;
    // Pointing the node at itself makes a second Unlink harmless to its former neighbours.
    node->m_pNext = node;
    node->m_pPrev = node;
}

bool CStreamer::GrowFreeList()
{
    std::unique_ptr<StreamNode[]> block(new (std::nothrow) StreamNode[kNodeBlockSize]);
    if (!block)
        return false;
    for (uint32_t i = 0; i < kNodeBlockSize; ++i) {
        block[i].m_nId = -1;
        LinkFront(&m_FreeNodes, &block[i]);
    }
    // Moving the pointer hands over the block without moving its nodes, so the links made above
    // stay valid, also when the vector later reallocates.
    m_Blocks.push_back(std::move(block));
    return true;
}

StreamNode* CStreamer::AllocNode()
{
    // The free list works as a stack: nodes are taken from the front and FreeNode returns them
    // there. The caller gets a node that is in no list and must fill in its id.
    if (m_FreeNodes.m_pNext == &m_FreeNodes && !GrowFreeList())
        return nullptr;
    StreamNode* node = m_FreeNodes.m_pNext;
    Unlink(node);
    return node;
}

void CStreamer::FreeNode(StreamNode* node)
{
    // The node must be unlinked already: LinkFront overwrites its links, and neighbours in the old
    // list would keep pointing to it.
    node->m_nId = -1;
    LinkFront(&m_FreeNodes, node);
}

void CStreamer::AddNode(StreamKind kind, uint32_t row, uint32_t id)
{
    KindState& state = m_aKinds[kind];
    // MarkOut clears the bit but leaves the node, so an entity that goes out and comes back before
    // the next prune is still listed. Without this guard it would get a second node and be visited
    // twice.
    if (state.m_Listed.Test(row, id))
        return;
    StreamNode* node = AllocNode();
    if (!node) {
        // The viewer still holds the entity; he only misses its changes
        // until a node can be had.
        LogPrintf("Out of memory: entity %u of kind %u could not be listed for %u.", id,
                  static_cast<uint32_t>(kind), row);
        return;
    }
    node->m_nId = static_cast<int32_t>(id);
    LinkFront(&state.m_aLists[row], node);
    // Set only once the node is linked, so that a failed allocation does not leave the guard
    // claiming a node that does not exist.
    state.m_Listed.Set(row, id);
}

void CStreamer::DropNode(StreamKind kind, uint32_t row, StreamNode* node)
{
    KindState& state = m_aKinds[kind];
    // Read before FreeNode resets it to -1; the bits below still need it.
    uint32_t id = static_cast<uint32_t>(node->m_nId);
    Unlink(node);
    // A player's list is keyed by the one being seen. Dropping node 12 from player 7's list clears
    // set bit (12, 7), but guard bit (7, 12), since the guard is keyed like the list for every
    // kind.
    if (kind == STREAM_KIND_PLAYER)
        state.m_Streamed.Clear(id, row);  // viewer id's bit for player row
    else
        state.m_Streamed.Clear(row, id);
    state.m_Listed.Clear(row, id);
    FreeNode(node);
}

void CStreamer::ReleaseRows(StreamKind kind, uint32_t row)
{
    if (!IsPlayerSlot(row))
        return;
    KindState& state = m_aKinds[kind];
    StreamNode* head = &state.m_aLists[row];
    // The front is read afresh each time because DropNode takes it out of the list.
    while (head->m_pNext != head)
        DropNode(kind, row, head->m_pNext);
    // For entity kinds this also clears bits that never got a node. For players, the loop cleared
    // the observers' bits and this clears whom the slot itself sees; its nodes in other players'
    // lists stay until PrunePlayerList finds the bits clear.
    state.m_Streamed.ClearRow(row);
    state.m_Listed.ClearRow(row);
}

// Membership.

bool CStreamer::IsPlayerStreamed(const CPlayer* viewer, const CPlayer* player) const
{
    return IsStreamed(viewer, STREAM_KIND_PLAYER, player->GetId());
}

bool CStreamer::IsStreamed(const CPlayer* viewer, StreamKind kind, uint32_t id) const
{
    return kind < kStreamKinds && m_aKinds[kind].m_Streamed.Test(viewer->GetId(), id);
}

void CStreamer::MarkIn(const CPlayer* viewer, StreamKind kind, uint32_t id)
{
    uint32_t v = viewer->GetId();
    KindState& state = m_aKinds[kind];
    // For players the id also becomes the list row in AddNode, so the limit of 100 keeps that
    // index inside the array.
    if (IsLeaving(viewer) || !IsPlayerSlot(v) || id >= state.m_Streamed.GetIdLimit() ||
        state.m_Streamed.Test(v, id))
        return;
    state.m_Streamed.Set(v, id);
    // A player's node goes into his observer list, an entity's into the
    // viewer's list.
    if (kind == STREAM_KIND_PLAYER)
        AddNode(kind, id, v);
    else
        AddNode(kind, v, id);
}

void CStreamer::MarkOut(const CPlayer* viewer, StreamKind kind, uint32_t id)
{
    m_aKinds[kind].m_Streamed.Clear(viewer->GetId(), id);
}

void CStreamer::MarkPlayerIn(const CPlayer* viewer, const CPlayer* player)
{
    if (!IsLeaving(player))
        MarkIn(viewer, STREAM_KIND_PLAYER, player->GetId());
}

void CStreamer::MarkPlayerOut(const CPlayer* viewer, const CPlayer* player)
{
    MarkOut(viewer, STREAM_KIND_PLAYER, player->GetId());
}

void CStreamer::PrunePlayerList(CPlayer* player)
{
    uint32_t p = player->GetId();
    if (!IsPlayerSlot(p))
        return;
    KindState& state = m_aKinds[STREAM_KIND_PLAYER];
    StreamNode* head = &state.m_aLists[p];
    for (StreamNode* node = head->m_pNext; node != head;) {
        // Taken before the drop, because DropNode moves the node to the free list and its next
        // pointer would then lead there.
        StreamNode* next = node->m_pNext;
        uint32_t viewer = static_cast<uint32_t>(node->m_nId);
        if (!FindPlayer(viewer) || !state.m_Streamed.Test(viewer, p))
            DropNode(STREAM_KIND_PLAYER, p, node);
        node = next;
    }
}

void CStreamer::PruneList(const CPlayer* viewer, StreamKind kind)
{
    uint32_t v = viewer->GetId();
    // Player lists are keyed by the player being seen, not the viewer, so they need
    // PrunePlayerList with its swapped bit test.
    if (!IsPlayerSlot(v) || kind == STREAM_KIND_PLAYER || kind >= kStreamKinds)
        return;
    KindState& state = m_aKinds[kind];
    StreamNode* head = &state.m_aLists[v];
    for (StreamNode* node = head->m_pNext; node != head;) {
        StreamNode* next = node->m_pNext;
        uint32_t id = static_cast<uint32_t>(node->m_nId);
        if (!FindEntity(kind, id) || !state.m_Streamed.Test(v, id))
            DropNode(kind, v, node);
        node = next;
    }
}

void CStreamer::ForEachPlayerObserving(CPlayer* player, ObserverCallback callback, void* arg)
{
    // The visit below does not test the bit, so this prune is what keeps viewers who were already
    // streamed out from being called.
    PrunePlayerList(player);
    ForEachListed(STREAM_KIND_PLAYER, player->GetId(), [&](uint32_t viewer) {
        if (CPlayer* observer = FindPlayer(viewer))
            callback(observer, player, arg);
    });
}

// Primitives.

void CStreamer::StreamInPlayer(CPlayer* viewer, CPlayer* player)
{
    if (IsLeaving(viewer) || IsLeaving(player))
        return;
    // Vehicle ids start at 1, so 0 means none. The vehicle therefore has to be streamed in before
    // its occupants; a refused player keeps a clear bit and can be tried again later.
    uint16_t vehicle = player->GetEntryVehicleId();
    if (vehicle != 0 && !IsStreamed(viewer, STREAM_KIND_VEHICLE, vehicle))
        return;
    player->SendCreate(viewer);
    MarkPlayerIn(viewer, player);
}

void CStreamer::StreamOutPlayer(CPlayer* viewer, CPlayer* player)
{
    // Unlike streaming in, this has no test for leaving, since a player in his leave sequence must
    // still be taken out of the views that hold him.
    player->SendDestroy(viewer);
    MarkPlayerOut(viewer, player);
}

void CStreamer::StreamIn(CPlayer* viewer, StreamKind kind, IRefCounter* entity)
{
    // The player kind never has a table, so passing it here does nothing; players go through
    // StreamInPlayer.
    const StreamKindOps* ops = kind < kStreamKinds ? m_aKinds[kind].m_pOps : nullptr;
    if (!ops || IsLeaving(viewer) || IsLeaving(entity))
        return;
    ops->sendCreate(entity, viewer);
    MarkIn(viewer, kind, ops->getId(entity));
}

void CStreamer::StreamOut(CPlayer* viewer, StreamKind kind, IRefCounter* entity)
{
    const StreamKindOps* ops = kind < kStreamKinds ? m_aKinds[kind].m_pOps : nullptr;
    // The table is tested first because IsOccupantStreamed dereferences it. To remove a vehicle
    // from a view, its occupants must be streamed out beforehand; otherwise no message goes out
    // and the bit stays set.
    if (!ops || (kind == STREAM_KIND_VEHICLE && IsOccupantStreamed(viewer, entity)))
        return;
    ops->sendDestroy(entity, viewer);
    MarkOut(viewer, kind, ops->getId(entity));
}

// A vehicle and the players in it travel together: the viewer who holds an
// occupant keeps the vehicle.
bool CStreamer::IsOccupantStreamed(const CPlayer* viewer, const IRefCounter* vehicle) const
{
    const StreamVehicleOps* seats = m_aKinds[STREAM_KIND_VEHICLE].m_pOps->vehicle;
    if (!seats)
        return false;
    for (uint32_t seat = 0; seat < StreamVehicleOps::kSeats; ++seat) {
        // An empty seat gives 255, which lies beyond the 100 player ids, so the membership test
        // answers false without a special case.
        if (IsStreamed(viewer, STREAM_KIND_PLAYER, seats->getOccupant(vehicle, seat)))
            return true;
    }
    return false;
}

// Players and vehicles must share the viewer's world; the other kinds need
// only a world he sees.
bool CStreamer::IsVisible(const CPlayer* viewer, StreamKind kind, IRefCounter* entity) const
{
    // Needs an installed table, so it cannot be asked about the player kind.
    uint32_t world = m_aKinds[kind].m_pOps->getWorld(entity);
    return kind == STREAM_KIND_VEHICLE ? world == viewer->GetWorld()
                                       : viewer->IsWorldCompatible(world);
}

// Range tests.

float CStreamer::DistanceSquared(const CVector& a, const CVector& b)
{
    return (b - a).LengthSquared();
}

float CStreamer::Distance(const CVector& a, const CVector& b)
{
    return std::sqrt(DistanceSquared(a, b));
}

bool CStreamer::IsInRange(const CPlayer* player, const CVector& position, float radius)
{
    if (!player->IsSpawned())
        return false;
    float limit = radius * radius;
    const CVector& from = *player->GetPosition();
    // Written as "not above", so that a distance that is not a number passes.
    if (!(DistanceSquared(from, position) > limit))
        return true;
    // Tried only when the position itself is too far. At an average speed of 0.5 the second centre
    // lies 20 units ahead: with a radius of 280, a point 295 units straight ahead fails the first
    // test but passes here at 275.
    CVector ahead = from + player->GetAverageSpeed() * kLookAhead;
    return !(DistanceSquared(ahead, position) > limit);
}

bool CStreamer::IsInRangeOfSpectated(const CPlayer* player, const CVector& position,
                                     float radius) const
{
    // A target who is leaving counts as none. Only one step is followed: whom the target himself
    // spectates plays no part.
    const CPlayer* target = FindPlayer(player->GetSpectateTarget());
    return target && IsInRange(target, position, radius);
}

bool CStreamer::IsInRangeOfView(const CPlayer* player, const CVector& position,
                                float radius) const
{
    // A viewer who is not spawned fails the first test, so his spectate target alone decides.
    return IsInRange(player, position, radius) || IsInRangeOfSpectated(player, position, radius);
}

bool CStreamer::IsInRangeFor(const CPlayer* viewer, const CVector& position, float radius,
                             bool spectate) const
{
    // Picks one centre, where IsInRangeOfView accepts either, so that each centre can be judged
    // separately.
    return spectate ? IsInRangeOfSpectated(viewer, position, radius)
                    : IsInRange(viewer, position, radius);
}
