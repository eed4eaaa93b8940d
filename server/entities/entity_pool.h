// The one pool that every entity kind uses: a fixed array of entity
// pointers indexed by id (kFirstId..kLastId) and the intrusive list of the
// live entities, newest first.
//
// What the pool expects of TEntity:
// - it derives publicly from IRefCounter and embeds an EntityLink for the
//   pool's list;
// - it is constructed as TEntity(pool, id, args...), and its constructor
//   links itself with pool.AddToList(this, link);
// - its destructor, in the order of its kind, raises pool.RaiseChange(id,
//   true), unlinks with pool.RemoveFromList(link) and ends with
//   pool.ClearSlot(id), so the slot still finds it while it is destroyed.
#pragma once

#include <cstdint>
#include <new>
#include <utility>

#include "core/log.h"
#include "entities/entity_link.h"
#include "entities/entity_pool_change.h"
#include "entities/refcounter.h"

template <class TEntity, uint32_t kFirstId, uint32_t kLastId>
class CEntityPool {
    static_assert(kFirstId <= kLastId && kLastId < 0x7FFFFFFF, "id range");

public:
    static constexpr uint32_t kFirst = kFirstId;
    static constexpr uint32_t kLast = kLastId;

    // type is the kind that creations and deletions report;
    // ENTITY_POOL_NONE for players, who raise their own events.
    explicit CEntityPool(EntityPoolType type) : m_eType(type)
    {
        for (TEntity*& slot : m_apSlots)
            slot = nullptr;
        m_List.InitHead();
    }
    ~CEntityPool() { DestroyAll(); }
    CEntityPool(const CEntityPool&) = delete;
    CEntityPool& operator=(const CEntityPool&) = delete;

    // Lowest free id of the range, or -1 when every id is in use.
    int32_t FindFreeId() const
    {
        for (uint32_t id = kFirstId; id <= kLastId; ++id) {
            if (!m_apSlots[id])
                return static_cast<int32_t>(id);
        }
        return -1;
    }

    // Creates an entity under the lowest free id and raises the created
    // event. The new id, or -1 when the pool is full, out of memory or being
    // torn down (nothing is then created).
    template <class... Args>
    int32_t Create(Args&&... args)
    {
        int32_t id = m_bTearingDown ? -1 : FindFreeId();
        if (id < 0 || !Construct(static_cast<uint32_t>(id), std::forward<Args>(args)...))
            return -1;
        RaiseChange(static_cast<uint32_t>(id), false);
        return id;
    }

    // Constructs an entity under a given free id and stores it, without the
    // event: for pools whose creation raises events of their own (players).
    // Null when the id is outside the range or taken, or memory runs out.
    template <class... Args>
    TEntity* Construct(uint32_t id, Args&&... args)
    {
        if (!IsInRange(id) || m_apSlots[id])
            return nullptr;
        TEntity* entity = new (std::nothrow) TEntity(*this, id, std::forward<Args>(args)...);
        if (!entity) {
            LogPrintf("Out of memory: entity %u could not be created.", id);
            return nullptr;
        }
        m_apSlots[id] = entity;
        return entity;
    }

    // The entity with that id, also while it is pending delete or being
    // destroyed; null for a free id and every id outside the range (a
    // negative id arrives as a large unsigned one).
    TEntity* Get(uint32_t id) const { return IsInRange(id) ? m_apSlots[id] : nullptr; }

    // The deletion request on the entity with that id: true when it was
    // destroyed at once; false when the id names no entity or the
    // destruction waits for the last unlock.
    bool Delete(uint32_t id)
    {
        TEntity* entity = Get(id);
        return entity && entity->RequestDelete();
    }

    // Destroys every entity still in a slot, ids ascending, as deletions
    // that no lock defers; creations are refused meanwhile, so a plugin that
    // creates from a deleted event cannot leave one behind.
    void DestroyAll()
    {
        m_bTearingDown = true;
        for (uint32_t id = kFirstId; id <= kLastId; ++id) {
            if (m_apSlots[id] && m_apSlots[id]->Destroy())
                m_apSlots[id] = nullptr;
        }
        m_bTearingDown = false;
    }

    // The entity's destructor only.
    void ClearSlot(uint32_t id)
    {
        if (IsInRange(id))
            m_apSlots[id] = nullptr;
    }
    // The entity's constructor only.
    void AddToList(TEntity* entity, EntityLink& link)
    {
        EntityLink::InsertFront(&m_List, &link, entity);
    }
    // The entity's destructor only.
    void RemoveFromList(EntityLink& link) { EntityLink::Remove(&link); }
    void RaiseChange(uint32_t id, bool deleted) const
    {
        RaiseEntityPoolChange(m_eType, static_cast<int32_t>(id), deleted);
    }

    // Head of the live list; walk from its next link back to it.
    const EntityLink* GetList() const { return &m_List; }

    // The frame's pass: step(entity) for every live entity, newest first,
    // skipping those pending delete. Entities created during the pass are
    // linked in front of it and wait for the next one.
    //
    // A step may raise plugin events, and a plugin may delete any entity of
    // this pool from them: the entity being processed (it may be destroyed
    // at once, the pass never touches it again) or the one the pass goes to
    // next. So the pass holds a lock on the next entity while the current
    // one is processed: deleting it then only marks it, and when the pass
    // arrives there its unlock destroys it, and the pass moves on without
    // processing it. That unlock, too, is made while the entity after it is
    // already locked, because its destructor raises the deleted event.
    template <class Step>
    void Process(Step&& step)
    {
        EntityLink* link = m_List.m_pNext;
        LockOwner(link);
        while (link != &m_List) {
            EntityLink* next = link->m_pNext;
            LockOwner(next);
            TEntity* entity = static_cast<TEntity*>(link->m_pOwner);
            if (!entity->Unlock() && !entity->IsPendingDelete())
                step(*entity);
            link = next;
        }
    }

private:
    static bool IsInRange(uint32_t id) { return id >= kFirstId && id <= kLastId; }
    void LockOwner(EntityLink* link)
    {
        if (link != &m_List)
            link->m_pOwner->Lock();
    }

    TEntity* m_apSlots[kLastId + 1];
    EntityLink m_List;
    EntityPoolType m_eType;
    bool m_bTearingDown = false;
};
