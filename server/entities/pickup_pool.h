// The pickups: 2000 slots indexed by pickup id, and per id the count of
// pickups and refreshes it has seen, from which the serials are made, so
// that a serial names one incarnation of one pickup. Owned by the core.
// Main thread only.
#pragma once

#include <cstdint>

#include "entities/pickup.h"

class CPlayer;

class CPickupPool {
public:
    static constexpr uint32_t kSlots = 2000;

    // Every slot free, every count 0; installs the plugins' pickup lookup.
    CPickupPool();
    // Destroys every pickup (each raises its deleted event); removes the
    // lookup.
    ~CPickupPool();
    CPickupPool(const CPickupPool&) = delete;
    CPickupPool& operator=(const CPickupPool&) = delete;

    // A new pickup under the lowest free id with a new serial, streamed in,
    // and the created event; its id, or -1 when all 2000 are in use.
    int32_t Create(const PickupSpec& spec);
    // Null for a free id and any id above 1999; also finds a pickup pending
    // delete or being destroyed.
    CPickup* Get(uint32_t id) const { return m_Slots.Get(id); }
    // True when destroyed at once; false for a free id and when the
    // destruction waits for the last unlock.
    bool Delete(uint32_t id) { return m_Slots.Delete(id); }
    const EntityLink* GetList() const { return m_Slots.GetList(); }

    // Adds one to the id's count and answers it; 0 for an id above 1999.
    // Counts are never reset, so a reused id gets a new serial.
    uint32_t NextSerialCount(uint32_t id);

    // Client message 177 from a joined player: taken only when the pickup
    // at the serial's id still carries that whole serial; the pickup and
    // then the player are held around the pick-up. True when picked up.
    bool HandleClaim(CPlayer& player, uint32_t serial);

    // The frame's pickup pass, newest first.
    void Process();

private:
    PickupSlots m_Slots;
    uint32_t m_anSerialCounter[kSlots];
};
