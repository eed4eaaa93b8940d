// The streamer decides which entities each player's client knows about and
// so who hears of an entity's changes: a player's changes go to the players
// to whom he is streamed in (his observers).
//
// What it holds so far is the player kind: the player grid, the per-viewer
// sets of streamed players, each player's list of observers, and the
// stream-in and stream-out primitives that keep the sets and the clients in
// step. The other kinds (vehicles, pickups, objects, checkpoints, spheres),
// the streaming and proximity cycles of the frame, the range tests and the
// world-model masks join this class with the streamer's own work.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "streaming/spatial_grid.h"

class CPlayer;

// One entry of an observer list; lists are circular and doubly linked
// through a head whose id is -1, newest entry first.
struct StreamNode {
    int32_t m_nId;
    StreamNode* m_pNext;
    StreamNode* m_pPrev;
};

class CStreamer {
public:
    // Called for each observer of a player; the result is ignored. It may
    // stream entities in and out but removes none.
    using ObserverCallback = bool (*)(CPlayer* observer, CPlayer* player, void* arg);

    static constexpr uint32_t kPlayerSlots = 100;

    // Every set and list empty.
    CStreamer();
    ~CStreamer();
    CStreamer(const CStreamer&) = delete;
    CStreamer& operator=(const CStreamer&) = delete;

    // The grid every player's position links into.
    CSpatialGrid* GetPlayerGrid() { return &m_PlayerGrid; }

    // Whether player is streamed in for viewer; false when either id is 100
    // or more.
    bool IsPlayerStreamed(const CPlayer* viewer, const CPlayer* player) const;
    // Prunes player's observer list, then calls callback for each observer,
    // newest first. Never includes the player himself.
    void ForEachPlayerObserving(CPlayer* player, ObserverCallback callback, void* arg);

    // Message 156 about player to viewer, then the bit set.
    void StreamInPlayer(CPlayer* viewer, CPlayer* player);
    // Message 157 about player to viewer, then the bit cleared; the bit is
    // not tested, callers decide.
    void StreamOutPlayer(CPlayer* viewer, CPlayer* player);
    // Sets the bit when both ids are below 100 and it is clear, and lists
    // the viewer in player's observer list unless he is listed already.
    void MarkPlayerIn(const CPlayer* viewer, const CPlayer* player);
    // Clears the bit; the observer node stays until the next prune.
    void MarkPlayerOut(const CPlayer* viewer, const CPlayer* player);
    // Drops the observer nodes of viewers that no longer exist or no longer
    // have the player streamed in.
    void PrunePlayerList(CPlayer* player);

    // A leaving player: he loses every player he sees, every observer loses
    // him, and his rows and his observer list are emptied, so the next
    // occupant of his slot starts with nothing streamed in. Called by his
    // destructor while he is still in the pool.
    void RemovePlayer(CPlayer* player);

private:
    // A bit per id of one kind, for one row (viewer or player).
    template <uint32_t kWords>
    struct Bits {
        uint32_t m_anWords[kWords];

        bool Test(uint32_t n) const { return (m_anWords[n >> 5] >> (n & 31)) & 1u; }
        void Set(uint32_t n) { m_anWords[n >> 5] |= 1u << (n & 31); }
        void Clear(uint32_t n) { m_anWords[n >> 5] &= ~(1u << (n & 31)); }
        void ClearAll()
        {
            for (uint32_t& word : m_anWords)
                word = 0;
        }
    };
    using PlayerBits = Bits<4>;  // 128 bits for ids 0..99

    static void InitHead(StreamNode* head);
    static void LinkFront(StreamNode* head, StreamNode* node);
    static void Unlink(StreamNode* node);
    // Null only when memory for a new block runs out.
    StreamNode* AllocNode();
    void FreeNode(StreamNode* node);
    bool GrowFreeList();
    // Visits each node of player id `player`'s observer list with the
    // viewer id it names, newest first.
    template <class Visit>
    void WalkObservers(uint32_t player, Visit&& visit);
    // Unlinks and frees the observer node of viewer id `viewer` in player
    // id `player`'s list, clearing the bit and the guard.
    void DropObserverNode(uint32_t player, StreamNode* node);

    CSpatialGrid m_PlayerGrid;
    // Row v, bit p: player p is streamed in for viewer v.
    PlayerBits m_aStreamedPlayers[kPlayerSlots];
    // Row p, bit v: p's observer list holds a node for viewer v.
    PlayerBits m_aListedObservers[kPlayerSlots];
    // Head p: the viewers that have player p streamed in.
    StreamNode m_aObserverLists[kPlayerSlots];
    StreamNode m_FreeNodes;
    // Nodes come in blocks that are reused, never returned while the
    // streamer lives.
    std::vector<std::unique_ptr<StreamNode[]>> m_Blocks;
};
