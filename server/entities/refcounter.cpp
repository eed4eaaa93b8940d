#include "entities/refcounter.h"

#include <cstdio>
#include <cstdlib>

#include "core/log.h"

namespace {

// An unbalanced unlock would free an entity that a caller still uses, so
// this check is not compiled out with NDEBUG.
[[noreturn]] void FailLockAssertion(const char* file, int line)
{
    fprintf(stderr, "%s:%d: Assertion failed: m_nLockCounter > 0\n", file, line);
    fflush(stderr);
    // abort() leaves buffered files unwritten: the frame's log lines go
    // first.
    FlushLog();
    abort();
}

}  // namespace

bool IRefCounter::Unlock()
{
    if (m_nLockCounter <= 0)
        FailLockAssertion(__FILE__, __LINE__);
    --m_nLockCounter;
    if (m_nLockCounter != 0 || !m_bPendingDelete)
        return false;
    return Destroy();
}

bool IRefCounter::RequestDelete()
{
    m_bPendingDelete = 1;
    if (m_nLockCounter != 0)
        return false;
    return Destroy();
}

bool IRefCounter::Destroy()
{
    if (m_bDeleted)
        return false;
    m_bPendingDelete = 1;
    m_bDeleted = 1;
    delete this;
    return true;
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
