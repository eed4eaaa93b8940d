#include "entities/refcounter.h"

#include <cstdio>
#include <cstdlib>

bool IRefCounter::Unlock()
{
    if (m_nLockCounter <= 0) {
        // Stays active in release builds: an unbalanced unlock would free an
        // entity that a caller still uses.
        fprintf(stderr, "Assertion failed: m_nLockCounter > 0 (server/refcounter)\n");
        abort();
    }
    --m_nLockCounter;
    if (m_nLockCounter == 0 && m_bPendingDelete && !m_bDeleted) {
        Destroy();
        return true;
    }
    return false;
}

bool IRefCounter::RequestDelete()
{
    m_bPendingDelete = 1;
    if (m_nLockCounter != 0 || m_bDeleted)
        return false;
    Destroy();
    return true;
}

void IRefCounter::Destroy()
{
    m_bPendingDelete = 1;
    m_bDeleted = 1;
    delete this;
}

bool ScopedEntityLock::Release()
{
    if (!m_pEntity)
        return true;
    IRefCounter* entity = m_pEntity;
    m_pEntity = nullptr;
    bool pending = entity->IsPendingDelete();
    return entity->Unlock() || pending;
}
