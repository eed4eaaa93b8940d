// The checkpoints or the spheres: 2000 slots indexed by id and the list of
// the live ones (never walked). Owned by the core. Main thread only.
#pragma once

#include <cstdint>

#include "entities/crossing_zone.h"

class CPlayer;

template <ZoneKind kKind>
class CCrossingZonePool {
public:
    static constexpr uint32_t kSlots = 2000;

    // Every slot free; installs the plugins' lookup of the kind.
    CCrossingZonePool();
    // Destroys every zone (each raises its deleted event); removes the
    // lookup.
    ~CCrossingZonePool();
    CCrossingZonePool(const CCrossingZonePool&) = delete;
    CCrossingZonePool& operator=(const CCrossingZonePool&) = delete;

    // A new zone under the lowest free id, streamed in, and the created
    // event; its id, or -1 when all 2000 are in use.
    int32_t Create(const ZoneSpec& spec) { return m_Slots.Create(spec); }
    // Null for a free id and any id above 1999; also finds a zone pending
    // delete or being destroyed.
    CCrossingZone<kKind>* Get(uint32_t id) const { return m_Slots.Get(id); }
    // True when destroyed at once; false for a free id and when the
    // destruction waits for the last unlock.
    bool Delete(uint32_t id) { return m_Slots.Delete(id); }

    // Client message 186 or 187 from a joined player: ignored (false) when
    // the id names no zone, otherwise the zone's own test.
    bool HandleCrossingReport(CPlayer& player, uint32_t id, bool entered);

private:
    ZoneSlots<kKind> m_Slots;
};

extern template class CCrossingZonePool<ZONE_CHECKPOINT>;
extern template class CCrossingZonePool<ZONE_SPHERE>;
