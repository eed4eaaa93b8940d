// The objects: 3000 slots indexed by object id, the list of live objects
// that the object pass walks newest first, and the plugins' object lookup
// for their events. Main thread only.
#pragma once

#include <cstdint>

#include "entities/object.h"

class CPlayer;

class CObjectPool {
public:
    static constexpr uint32_t kSlots = 3000;

    // Every slot free; installs the plugins' object lookup.
    CObjectPool();
    // Destroys every object still there (each streamed out and reported
    // deleted); removes the lookup.
    ~CObjectPool();
    CObjectPool(const CObjectPool&) = delete;
    CObjectPool& operator=(const CObjectPool&) = delete;

    // A new object under the lowest free id, streamed in where players see
    // it, then OnEntityPoolChange (2, id, 0); -1 when all 3000 are in use.
    int32_t Create(int32_t model, int32_t world, float x, float y, float z, int32_t alpha)
    {
        return m_Slots.Create(model, world, x, y, z, alpha);
    }
    // The object, also while pending delete or being destroyed; null for a
    // free slot and any id above 2999.
    CObject* Get(uint32_t id) const { return m_Slots.Get(id); }
    // True when it was destroyed at once; false for a free slot and when
    // the destruction waits for the last unlock.
    bool Delete(uint32_t id) { return m_Slots.Delete(id); }
    const EntityLink* GetList() const { return m_Slots.GetList(); }

    // The object pass of the frame, newest first.
    void Process();

    // Client messages 181 and 182 from a joined player: ignored for an id
    // that names no object; otherwise the object and then the player are
    // held around the report.
    void HandleShotReport(CPlayer& player, uint32_t objectId, uint8_t weapon);
    void HandleTouchReport(CPlayer& player, uint32_t objectId);

private:
    ObjectSlots m_Slots;
};
