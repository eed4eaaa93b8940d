/*
 * Forwards the frame's object pass and the players' shot and touch reports to the objects in the
 * slots. While the pool exists, the plugin manager resolves object ids through a lookup that goes
 * by the global server, not by a pool pointer. A report reaches its object only when the id still
 * finds one.
 */
#include "entities/object_pool.h"

#include "core/globals.h"
#include "core/server.h"
#include "entities/player.h"
#include "plugins/plugin_manager.h"

namespace {

IRefCounter* FindObjectForEvents(int32_t id)
{
    CObjectPool* pool = g_pServer ? g_pServer->GetObjectPool() : nullptr;
    return pool ? pool->Get(static_cast<uint32_t>(id)) : nullptr;
}

}  // namespace

CObjectPool::CObjectPool() : m_Slots(ENTITY_POOL_OBJECT)
{
    if (g_pPluginManager)
        g_pPluginManager->SetEntityLookup(EventEntityKind::Object, FindObjectForEvents);
}

// The deleted events still find the objects.
CObjectPool::~CObjectPool()
{
    m_Slots.DestroyAll();
    if (g_pPluginManager)
        g_pPluginManager->SetEntityLookup(EventEntityKind::Object, nullptr);
}

void CObjectPool::Process()
{
    m_Slots.Process([](CObject& object) { object.Process(); });
}

void CObjectPool::HandleShotReport(CPlayer& player, uint32_t objectId, uint8_t weapon)
{
    CObject* object = Get(objectId);
    if (!object)
        return;
    // The report can run plugin code, which may delete either entity; the locks put that off until
    // the call is over.
    ScopedEntityLock holdObject(object);
    ScopedEntityLock holdPlayer(&player);
    object->HandleShotReport(&player, weapon);
}

void CObjectPool::HandleTouchReport(CPlayer& player, uint32_t objectId)
{
    CObject* object = Get(objectId);
    if (!object)
        return;
    ScopedEntityLock holdObject(object);
    ScopedEntityLock holdPlayer(&player);
    object->HandleTouchReport(&player);
}
