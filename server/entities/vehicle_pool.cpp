/*
 * Creates vehicles in a fixed range of slots after checking the model, and lets plugin events find
 * them by id. The lookup is installed for the lifetime of the pool and goes through the global
 * server, not through a particular pool object.
 */
#include "entities/vehicle_pool.h"

#include "core/globals.h"
#include "core/server.h"
#include "plugins/plugin_manager.h"

namespace {

constexpr int32_t kRefusedModels[] = {165, 180, 181};

// The plugins' events find vehicles also while they are destroyed.
IRefCounter* FindVehicleForEvents(int32_t id)
{
    CVehiclePool* pool = g_pServer ? g_pServer->GetVehiclePool() : nullptr;
    return pool ? pool->Get(id) : nullptr;
}

}  // namespace

CVehiclePool::CVehiclePool() : m_Slots(ENTITY_POOL_VEHICLE), m_nRespawnDelay(kRespawnDelay)
{
    if (g_pPluginManager)
        g_pPluginManager->SetEntityLookup(EventEntityKind::Vehicle, FindVehicleForEvents);
}

CVehiclePool::~CVehiclePool()
{
    // The vehicles go first, while the lookup is still installed for events raised by their
    // deletion.
    DeleteAll();
    if (g_pPluginManager)
        g_pPluginManager->SetEntityLookup(EventEntityKind::Vehicle, nullptr);
}

bool CVehiclePool::IsModelAllowed(int32_t model)
{
    if (model < kFirstHandlingModel || model > kLastHandlingModel)
        return false;
    for (int32_t refused : kRefusedModels) {
        if (model == refused)
            return false;
    }
    return true;
}

int32_t CVehiclePool::Create(int32_t model, int32_t world, float x, float y, float z, float angle,
                             int32_t colour1, int32_t colour2)
{
    // Tested on the full integer, before the model is narrowed to a byte.
    if (!IsModelAllowed(model))
        return 0;
    int32_t id = m_Slots.Create(static_cast<uint8_t>(model), world, x, y, z, angle,
                                static_cast<uint8_t>(colour1), static_cast<uint8_t>(colour2));
    // Vehicle ids start at 1, so 0 can stand for every failure.
    return id < 0 ? 0 : id;
}

void CVehiclePool::Process() { m_Slots.Process(ProcessVehicle); }
