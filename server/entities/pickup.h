// A pickup: an item a plugin places in the world (a model, a quantity, a
// world, a position, an alpha), which clients claim by its serial. The
// server tests the claim, lets the plugins refuse it, hands automatic items
// to the player itself, tells the plugins, and with a respawn delay hides
// the pickup under a new serial until the delay has passed.
//
// Pickups are created and destroyed only through CPickupPool. While a
// pickup is pending delete its getters answer, and everything that would
// change it, send a message or raise an event does nothing. Main thread
// only.
#pragma once

#include <cstdint>

#include "entities/entity_link.h"
#include "entities/entity_pool.h"
#include "entities/refcounter.h"
#include "entities/vector.h"
#include "streaming/stream_kind.h"

namespace RakNet {
class BitStream;
}

class CPickup;
class CPickupPool;
class CPlayer;
class CSpatialGrid;

using PickupSlots = CEntityPool<CPickup, 0, 1999>;

// What a plugin gives a new pickup.
struct PickupSpec {
    uint32_t m_nModel;
    uint16_t m_nWorld;
    uint32_t m_nQuantity;
    CVector m_vecPosition;
    uint8_t m_nAlpha;
    bool m_bAutomatic;
};

class CPickup : public IRefCounter {
public:
    static constexpr StreamKind kStreamKind = STREAM_KIND_PICKUP;
    // How the streamer reaches pickups; installed by the core.
    static const StreamKindOps kStreamOps;
    // A claim counts from this far away, the distance itself included.
    static constexpr float kClaimDistance = 10.0f;

    // Takes a new serial from the pool, holds the position to the world,
    // joins the pickup grid and is streamed in. Only through PickupSlots.
    CPickup(PickupSlots& slots, uint32_t id, CPickupPool& pool, const PickupSpec& spec);

    // A player's claim, the caller holding both: from within 10 units and
    // unless a plugin refuses, the item is applied (automatic pickups
    // only), the plugins are told, and with a respawn delay the pickup is
    // hidden under a new serial. True when picked up. The pickup may be
    // destroyed by the time this returns when nobody else holds it.
    bool PickUp(CPlayer* player);
    // The frame's pickup pass: shows a hidden pickup again once its respawn
    // delay has passed.
    void Process();

    // 216 to every player streaming it, also when the alpha is unchanged.
    void SetAlpha(uint8_t alpha);
    // No message: only the server's own handling of a claim changes.
    void SetAutomatic(bool automatic);
    // 0 turns the respawn off; a showing already due is not moved.
    void SetRespawnDelay(uint32_t ms);
    // Held to the world, moved in the grid, re-streamed, then 217 to every
    // player streaming it.
    void SetPosition(float x, float y, float z);
    // Re-streamed when it changes; no message of its own.
    void SetWorld(uint16_t world);
    // A new serial, so that claims of the old one name nothing; 218 to
    // every player streaming it.
    void Refresh();

    // The streamer's senders, to one viewer: 214 (nothing while pending)
    // and 215.
    void SendCreate(const CPlayer* viewer) const;
    void SendDestroy(const CPlayer* viewer) const;

    uint32_t GetId() const { return m_nId; }
    uint32_t GetSerial() const { return m_nSerial; }
    uint32_t GetModel() const { return m_nModel; }
    uint32_t GetQuantity() const { return m_nQuantity; }
    uint16_t GetWorld() const { return m_nWorld; }
    const CVector& GetPosition() const { return m_vecPosition; }
    uint8_t GetAlpha() const { return m_nAlpha; }
    bool IsAutomatic() const { return m_bAutomatic != 0; }
    uint32_t GetRespawnDelay() const { return m_bHasRespawnDelay ? m_nRespawnDelay : 0; }

private:
    // Only through the virtual destructor: streamed out of every view, the
    // deleted event, then the slot freed.
    ~CPickup() override;

    void ApplyItem(CPlayer* player) const;

    // Not part of the pickup's data: its pool and its slots.
    CPickupPool* m_pPool;
    PickupSlots* m_pSlots;

    CSpatialGrid* m_pGrid;
    EntityLink m_GridLink;
    EntityLink m_PoolLink;
    uint16_t m_nWorld;
    uint32_t m_nId;
    uint32_t m_nSerial;
    uint32_t m_nModel;
    uint32_t m_nQuantity;
    CVector m_vecPosition;
    uint8_t m_nAlpha;
    uint8_t m_bAutomatic;
    uint8_t m_bHasRespawnDelay;
    uint32_t m_nRespawnDelay;
    // Tick at which the hidden pickup is shown again; 0: none is due.
    uint32_t m_nRespawnAt;
};
