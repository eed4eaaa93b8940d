// The map markers: up to 100 points on the clients' maps, each tied to a
// virtual world. A player is shown the markers of the worlds he can see
// (PlayerWorlds::IsWorldCompatible), and a change of his worlds swaps them.
// Creation and removal raise the plugins' pool-change event
// (ENTITY_POOL_MARKER). Main thread only.
#pragma once

#include <cstdint>

#include "entities/vector.h"
#include "world/player_worlds.h"

constexpr uint32_t kMaxMarkers = 100;
// CMarkers::Create's id for the lowest free one, and its failure result.
constexpr uint32_t kAnyMarker = 0xFFFFFFFF;
constexpr uint32_t kNoMarker = 0xFFFFFFFF;

struct Marker {
    uint8_t m_bUsed;
    uint32_t m_nWorld;  // 0: every world
    CVector m_vecPosition;  // stored as given, not held to the world bounds
    // The plugin's; values 1 and 3 reach the clients as their low byte.
    uint32_t m_nValue1;
    uint32_t m_nValue2;
    uint32_t m_nValue3;
};

// Indexed by marker id 0..99.
extern Marker g_aMarkers[kMaxMarkers];

class CMarkers {
public:
    // Creates the marker at id, or at the lowest free id for kAnyMarker; a
    // marker already there is destroyed first. Sends it to every live
    // player who can see it and raises the created event. The id, or
    // kNoMarker with nothing changed for an id above 99 or a full table.
    static uint32_t Create(uint32_t id, uint32_t world, const CVector* position, uint32_t value1,
                           uint32_t value2, uint32_t value3);
    // When a marker exists at id: its removal to every live player who can
    // see it, the entry cleared, the deleted event. Otherwise nothing.
    static void Destroy(uint32_t id);
    // The entry of a used id 0..99, else null.
    static Marker* Get(int32_t id);

    static void SendCreateToWorld(uint8_t id, const Marker* marker);
    static void SendCreate(uint8_t id, const Marker* marker, uint32_t playerId);
    // Every used marker the player can see, ids ascending (his join).
    static void SendAllTo(const PlayerWorlds& player);
    static void SendDestroyToWorld(uint8_t id, const Marker* marker);
    static void SendDestroy(uint8_t id, uint32_t playerId);
    // The removal of every used marker the player can see, ids ascending.
    static void SendDestroyAllTo(const PlayerWorlds& player);
    // A player's world or secondary world changed from before to after:
    // removes every marker he saw, then shows every marker he now sees
    // (those that stay visible too). Nothing when the worlds are the same.
    static void SwapForWorldChange(const PlayerWorlds& before, const PlayerWorlds& after);
};
