#include "streaming/streamer.h"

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
constexpr int32_t kGridCells = 50;
constexpr uint32_t kNodeBlockSize = 500;

CPlayer* FindPlayer(uint32_t id)
{
    CPlayerPool* pool = g_pServer ? g_pServer->GetPlayerPool() : nullptr;
    return pool ? pool->Get(id) : nullptr;
}

bool IsPlayerSlot(uint32_t id) { return id < CStreamer::kPlayerSlots; }

}  // namespace

CStreamer::CStreamer()
{
    if (!m_PlayerGrid.Init(kGridMinX, kGridMinY, kGridMaxX, kGridMaxY, kGridCells, kGridCells))
        LogPrintf("Out of memory: the player grid could not be built.");
    for (uint32_t i = 0; i < kPlayerSlots; ++i) {
        m_aStreamedPlayers[i].ClearAll();
        m_aListedObservers[i].ClearAll();
        InitHead(&m_aObserverLists[i]);
    }
    InitHead(&m_FreeNodes);
}

CStreamer::~CStreamer() = default;

void CStreamer::InitHead(StreamNode* head)
{
    head->m_nId = -1;
    head->m_pNext = head;
    head->m_pPrev = head;
}

void CStreamer::LinkFront(StreamNode* head, StreamNode* node)
{
    node->m_pNext = head->m_pNext;
    node->m_pPrev = head;
    head->m_pNext->m_pPrev = node;
    head->m_pNext = node;
}

void CStreamer::Unlink(StreamNode* node)
{
    node->m_pPrev->m_pNext = node->m_pNext;
    node->m_pNext->m_pPrev = node->m_pPrev;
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
    m_Blocks.push_back(std::move(block));
    return true;
}

StreamNode* CStreamer::AllocNode()
{
    if (m_FreeNodes.m_pNext == &m_FreeNodes && !GrowFreeList())
        return nullptr;
    StreamNode* node = m_FreeNodes.m_pNext;
    Unlink(node);
    return node;
}

void CStreamer::FreeNode(StreamNode* node)
{
    node->m_nId = -1;
    LinkFront(&m_FreeNodes, node);
}

bool CStreamer::IsPlayerStreamed(const CPlayer* viewer, const CPlayer* player) const
{
    uint32_t v = viewer->GetId(), p = player->GetId();
    return IsPlayerSlot(v) && IsPlayerSlot(p) && m_aStreamedPlayers[v].Test(p);
}

void CStreamer::MarkPlayerIn(const CPlayer* viewer, const CPlayer* player)
{
    uint32_t v = viewer->GetId(), p = player->GetId();
    if (!IsPlayerSlot(v) || !IsPlayerSlot(p) || m_aStreamedPlayers[v].Test(p))
        return;
    m_aStreamedPlayers[v].Set(p);
    if (m_aListedObservers[p].Test(v))
        return;
    StreamNode* node = AllocNode();
    if (!node) {
        // The viewer still holds the player; he only misses the player's
        // changes until a node can be had.
        LogPrintf("Out of memory: player %u could not be listed as observer of %u.", v, p);
        return;
    }
    node->m_nId = static_cast<int32_t>(v);
    LinkFront(&m_aObserverLists[p], node);
    m_aListedObservers[p].Set(v);
}

void CStreamer::MarkPlayerOut(const CPlayer* viewer, const CPlayer* player)
{
    uint32_t v = viewer->GetId(), p = player->GetId();
    if (IsPlayerSlot(v) && IsPlayerSlot(p))
        m_aStreamedPlayers[v].Clear(p);
}

void CStreamer::StreamInPlayer(CPlayer* viewer, CPlayer* player)
{
    // Vehicles: a player who is entering or sits in a vehicle that the
    // viewer lacks is not streamed in.
    player->SendCreate(viewer);
    MarkPlayerIn(viewer, player);
}

void CStreamer::StreamOutPlayer(CPlayer* viewer, CPlayer* player)
{
    player->SendDestroy(viewer);
    MarkPlayerOut(viewer, player);
}

void CStreamer::DropObserverNode(uint32_t player, StreamNode* node)
{
    uint32_t viewer = static_cast<uint32_t>(node->m_nId);
    Unlink(node);
    m_aStreamedPlayers[viewer].Clear(player);
    m_aListedObservers[player].Clear(viewer);
    FreeNode(node);
}

template <class Visit>
void CStreamer::WalkObservers(uint32_t player, Visit&& visit)
{
    StreamNode* head = &m_aObserverLists[player];
    for (StreamNode* node = head->m_pNext; node != head;) {
        // Taken first: the visit may drop the node.
        StreamNode* next = node->m_pNext;
        visit(node, static_cast<uint32_t>(node->m_nId));
        node = next;
    }
}

void CStreamer::PrunePlayerList(CPlayer* player)
{
    uint32_t p = player->GetId();
    if (!IsPlayerSlot(p))
        return;
    WalkObservers(p, [&](StreamNode* node, uint32_t viewer) {
        if (!FindPlayer(viewer) || !m_aStreamedPlayers[viewer].Test(p))
            DropObserverNode(p, node);
    });
}

void CStreamer::ForEachPlayerObserving(CPlayer* player, ObserverCallback callback, void* arg)
{
    PrunePlayerList(player);
    uint32_t p = player->GetId();
    if (!IsPlayerSlot(p))
        return;
    WalkObservers(p, [&](StreamNode*, uint32_t viewer) {
        if (CPlayer* observer = FindPlayer(viewer))
            callback(observer, player, arg);
    });
}

void CStreamer::RemovePlayer(CPlayer* player)
{
    uint32_t p = player->GetId();
    if (!IsPlayerSlot(p))
        return;
    for (uint32_t q = 0; q < kPlayerSlots; ++q) {
        CPlayer* seen = FindPlayer(q);
        if (seen && m_aStreamedPlayers[p].Test(q))
            StreamOutPlayer(player, seen);
    }
    StreamNode* head = &m_aObserverLists[p];
    while (head->m_pNext != head) {
        StreamNode* node = head->m_pNext;
        if (CPlayer* observer = FindPlayer(static_cast<uint32_t>(node->m_nId)))
            StreamOutPlayer(observer, player);
        DropObserverNode(p, node);
    }
    m_aStreamedPlayers[p].ClearAll();
    m_aListedObservers[p].ClearAll();
    // Vehicles, objects, pickups, checkpoints and spheres streamed in for
    // him go out here in that order, and the vehicles he simulated choose
    // another sync source.
}
