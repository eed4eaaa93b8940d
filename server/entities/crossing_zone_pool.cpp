/*
 * Ties each zone pool to the plugins' entity lookup for as long as the pool lives, and passes
 * clients' crossing reports on to the zone they name.
 */
#include "entities/crossing_zone_pool.h"

#include "entities/crossing_zone_traits.h"

namespace {

template <ZoneKind kKind>
IRefCounter* FindZoneForEvents(int32_t id)
{
    CCrossingZonePool<kKind>* pool = ZoneTraits<kKind>::Pool();
    // A negative id becomes a large unsigned one, so -1 turns into 4294967295, lies above 1999 and
    // finds nothing.
    return pool ? pool->Get(static_cast<uint32_t>(id)) : nullptr;
}

}  // namespace

template <ZoneKind kKind>
CCrossingZonePool<kKind>::CCrossingZonePool() : m_Slots(ZoneTraits<kKind>::kPoolType)
{
    if (g_pPluginManager)
        g_pPluginManager->SetEntityLookup(kZoneEventKind<kKind>, FindZoneForEvents<kKind>);
}

// The zones go while the pool still answers lookups from their deleted
// events.
template <ZoneKind kKind>
CCrossingZonePool<kKind>::~CCrossingZonePool()
{
    // The slots' own destructor would also do this, but only after this body, when the lookup is
    // already gone.
    m_Slots.DestroyAll();
    if (g_pPluginManager)
        g_pPluginManager->SetEntityLookup(kZoneEventKind<kKind>, nullptr);
}

template <ZoneKind kKind>
bool CCrossingZonePool<kKind>::HandleCrossingReport(CPlayer& player, uint32_t id, bool entered)
{
    CCrossingZone<kKind>* zone = Get(id);
    return zone && zone->HandleCrossingReport(&player, entered);
}

template class CCrossingZonePool<ZONE_CHECKPOINT>;
template class CCrossingZonePool<ZONE_SPHERE>;
