/*
 * Creates pickups, runs their frame pass and turns a client's claim into a pick-up. A serial joins
 * the slot id in its low bits with a per-slot count above them: the pool hands out the count, the
 * pickup builds the serial, and HandleClaim takes the id out again. The counts outlive the
 * pickups, so they are kept in the pool.
 */
#include "entities/pickup_pool.h"

#include "core/globals.h"
#include "core/server.h"
#include "entities/player.h"
#include "plugins/plugin_manager.h"
#include "shared/msg_pickup.h"

namespace {

IRefCounter* FindPickupForEvents(int32_t id)
{
    CPickupPool* pool = g_pServer ? g_pServer->GetPickupPool() : nullptr;
    return pool ? pool->Get(static_cast<uint32_t>(id)) : nullptr;
}

}  // namespace

static_assert(CPickupPool::kSlots <= kPickupSerialIdMask + 1, "ids fit the serial's low bits");

CPickupPool::CPickupPool() : m_Slots(ENTITY_POOL_PICKUP)
{
    for (uint32_t& count : m_anSerialCounter)
        count = 0;
    if (g_pPluginManager)
        g_pPluginManager->SetEntityLookup(EventEntityKind::Pickup, FindPickupForEvents);
}

// The pickups go while the pool still answers lookups from their deleted
// events.
CPickupPool::~CPickupPool()
{
    m_Slots.DestroyAll();
    if (g_pPluginManager)
        g_pPluginManager->SetEntityLookup(EventEntityKind::Pickup, nullptr);
}

int32_t CPickupPool::Create(const PickupSpec& spec) { return m_Slots.Create(*this, spec); }

uint32_t CPickupPool::NextSerialCount(uint32_t id)
{
    return id < kSlots ? ++m_anSerialCounter[id] : 0;
}

bool CPickupPool::HandleClaim(CPlayer& player, uint32_t serial)
{
    // The low bits only find the slot; the whole serial must match, so a claim made before a
    // Refresh or for an earlier pickup in the slot is refused.
    CPickup* pickup = Get(serial & kPickupSerialIdMask);
    if (!pickup || pickup->GetSerial() != serial)
        return false;
    ScopedEntityLock holdPickup(pickup);
    ScopedEntityLock holdPlayer(&player);
    return pickup->PickUp(&player);
}

void CPickupPool::Process()
{
    m_Slots.Process([](CPickup& pickup) { pickup.Process(); });
}
