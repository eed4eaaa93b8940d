// Base of every world entity that plugins can delete while the server is
// still calling out of it. Code that calls out of an entity locks it first;
// a deletion requested while it is locked only marks it, and the last
// unlock destroys it.
#pragma once

#include <cstdint>

template <class TEntity, uint32_t kFirstId, uint32_t kLastId>
class CEntityPool;

class IRefCounter {
public:
    IRefCounter() = default;
    IRefCounter(const IRefCounter&) = delete;
    IRefCounter& operator=(const IRefCounter&) = delete;

    void Lock() { ++m_nLockCounter; }
    // Releases one lock. True when this call destroyed the entity: the
    // caller must not touch it afterwards. Unlocking an entity that nobody
    // holds ends the process, in release builds too.
    bool Unlock();
    // Requests deletion; true when the entity was destroyed at once, false
    // when the destruction waits for the last unlock or is under way.
    bool RequestDelete();
    bool IsPendingDelete() const { return m_bPendingDelete != 0; }
    bool IsDeleted() const { return m_bDeleted != 0; }
    int32_t GetLockCount() const { return m_nLockCounter; }

protected:
    // Only through Unlock, RequestDelete and Destroy, so that the flags are
    // always set while a destructor runs.
    virtual ~IRefCounter() = default;

private:
    // Pools destroy what is left at shutdown, locked or not.
    template <class TEntity, uint32_t kFirstId, uint32_t kLastId>
    friend class CEntityPool;

    // Marks the entity as deleted and destroys it; false (and nothing done)
    // when its destructor is already running.
    bool Destroy();

    int32_t m_nLockCounter = 0;
    uint8_t m_bPendingDelete = 0;
    uint8_t m_bDeleted = 0;
};

// Keeps an entity locked for a scope; Release() reports whether the unlock
// destroyed it. Safe on a null entity.
class ScopedEntityLock {
public:
    explicit ScopedEntityLock(IRefCounter* entity) : m_pEntity(entity)
    {
        if (m_pEntity)
            m_pEntity->Lock();
    }
    ~ScopedEntityLock() { Release(); }
    ScopedEntityLock(const ScopedEntityLock&) = delete;
    ScopedEntityLock& operator=(const ScopedEntityLock&) = delete;

    // True when the entity is gone or going: destroyed by this unlock, or
    // still pending because an outer holder keeps it (also true for a null
    // entity). A second call does nothing and answers true.
    bool Release();

private:
    IRefCounter* m_pEntity;
};
