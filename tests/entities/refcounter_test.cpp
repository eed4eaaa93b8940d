#include "entities/refcounter.h"

#include <gtest/gtest.h>

namespace {

// Counts its destructions and can run a step from its destructor, as an
// entity raises its deleted event there.
class CCountedEntity : public IRefCounter {
public:
    explicit CCountedEntity(int* destroyed) : m_pnDestroyed(destroyed) {}
    void (*m_pfnOnDestroy)(CCountedEntity*) = nullptr;

private:
    ~CCountedEntity() override
    {
        ++*m_pnDestroyed;
        if (m_pfnOnDestroy)
            m_pfnOnDestroy(this);
    }
    int* m_pnDestroyed;
};

TEST(RefCounter, DeleteWithoutHolderDestroysAtOnce)
{
    int destroyed = 0;
    auto* e = new CCountedEntity(&destroyed);
    EXPECT_TRUE(e->RequestDelete());
    EXPECT_EQ(destroyed, 1);
}

TEST(RefCounter, DeleteUnderLocksWaitsForTheLastUnlock)
{
    int destroyed = 0;
    auto* e = new CCountedEntity(&destroyed);
    e->Lock();
    e->Lock();
    EXPECT_FALSE(e->RequestDelete());
    EXPECT_TRUE(e->IsPendingDelete());
    EXPECT_FALSE(e->IsDeleted());
    EXPECT_FALSE(e->RequestDelete());  // a second request changes nothing
    EXPECT_FALSE(e->Unlock());
    EXPECT_EQ(destroyed, 0);
    EXPECT_TRUE(e->Unlock());
    EXPECT_EQ(destroyed, 1);
}

TEST(RefCounter, UnlockOfALiveEntityKeepsIt)
{
    int destroyed = 0;
    auto* e = new CCountedEntity(&destroyed);
    e->Lock();
    EXPECT_FALSE(e->Unlock());
    EXPECT_EQ(e->GetLockCount(), 0);
    EXPECT_EQ(destroyed, 0);
    EXPECT_TRUE(e->RequestDelete());
}

// The destructor runs with both flags set: a delete request or a lock and
// unlock made from it (by a plugin, from the deleted event) must not
// destroy the entity a second time.
TEST(RefCounter, RequestsFromTheDestructorChangeNothing)
{
    int destroyed = 0;
    auto* e = new CCountedEntity(&destroyed);
    e->m_pfnOnDestroy = [](CCountedEntity* self) {
        EXPECT_TRUE(self->IsDeleted());
        EXPECT_TRUE(self->IsPendingDelete());
        EXPECT_FALSE(self->RequestDelete());
        self->Lock();
        EXPECT_FALSE(self->Unlock());
    };
    EXPECT_TRUE(e->RequestDelete());
    EXPECT_EQ(destroyed, 1);
}

TEST(RefCounter, UnbalancedUnlockAbortsInEveryBuild)
{
    EXPECT_DEATH(
        {
            int destroyed = 0;
            auto* e = new CCountedEntity(&destroyed);
            e->Unlock();
        },
        "Assertion failed: m_nLockCounter > 0");
}

TEST(ScopedEntityLock, ReportsWhetherTheEntityIsGoneOrGoing)
{
    int destroyed = 0;
    auto* e = new CCountedEntity(&destroyed);
    {
        ScopedEntityLock lock(e);
        EXPECT_FALSE(lock.Release());  // nobody asked for deletion
    }
    {
        ScopedEntityLock outer(e);
        {
            ScopedEntityLock inner(e);
            e->RequestDelete();
            EXPECT_TRUE(inner.Release());  // pending: the outer lock keeps it
            EXPECT_EQ(destroyed, 0);
            EXPECT_TRUE(inner.Release());  // released already
        }
        EXPECT_EQ(e->GetLockCount(), 1);
        EXPECT_TRUE(outer.Release());
        EXPECT_EQ(destroyed, 1);
    }
    ScopedEntityLock none(nullptr);
    EXPECT_TRUE(none.Release());
}

}  // namespace
