#include "entities/entity_pool.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace {

// A pooled entity as the real kinds are built: it links itself in its
// constructor and raises the deleted event, unlinks and clears its slot in
// its destructor.
template <uint32_t kFirst, uint32_t kLast>
class CTestEntity : public IRefCounter {
public:
    using Pool = CEntityPool<CTestEntity, kFirst, kLast>;

    CTestEntity(Pool& pool, uint32_t id, int value) : m_pPool(&pool), m_nId(id), m_nValue(value)
    {
        pool.AddToList(this, m_PoolLink);
    }
    uint32_t GetId() const { return m_nId; }
    int GetValue() const { return m_nValue; }

private:
    ~CTestEntity() override
    {
        m_pPool->RaiseChange(m_nId, true);
        m_pPool->RemoveFromList(m_PoolLink);
        m_pPool->ClearSlot(m_nId);
    }

    Pool* m_pPool;
    uint32_t m_nId;
    int m_nValue;
    EntityLink m_PoolLink;
};

using CSmallEntity = CTestEntity<0, 3>;
using CSmallPool = CSmallEntity::Pool;
using CVehicleLikePool = CTestEntity<1, 3>::Pool;

struct PoolEvent {
    EntityPoolType type;
    int32_t id;
    bool deleted;
    bool operator==(const PoolEvent&) const = default;
};

// Records the pool-change events and lets a test react to them, as a
// plugin does from its callback.
class EntityPoolTest : public testing::Test {
protected:
    void SetUp() override
    {
        s_pFixture = this;
        SetEntityPoolChangeHook(&EntityPoolTest::Record);
    }
    void TearDown() override
    {
        SetEntityPoolChangeHook(nullptr);
        s_pFixture = nullptr;
    }

    static void Record(EntityPoolType type, int32_t id, bool deleted)
    {
        s_pFixture->m_Events.push_back({type, id, deleted});
        if (s_pFixture->m_OnEvent)
            s_pFixture->m_OnEvent(s_pFixture->m_Events.back());
    }

    // Ids in the order a pass over the live list meets them.
    static std::vector<uint32_t> ListOrder(const CSmallPool& pool)
    {
        std::vector<uint32_t> ids;
        const EntityLink* head = pool.GetList();
        for (const EntityLink* l = head->m_pNext; l != head; l = l->m_pNext)
            ids.push_back(static_cast<const CSmallEntity*>(l->m_pOwner)->GetId());
        return ids;
    }

    static inline EntityPoolTest* s_pFixture = nullptr;
    std::vector<PoolEvent> m_Events;
    std::function<void(const PoolEvent&)> m_OnEvent;
};

TEST_F(EntityPoolTest, CreatesUnderTheLowestFreeIdAndReusesIt)
{
    CSmallPool pool(ENTITY_POOL_OBJECT);
    EXPECT_EQ(pool.Create(10), 0);
    EXPECT_EQ(pool.Create(11), 1);
    EXPECT_EQ(pool.Create(12), 2);
    EXPECT_EQ(pool.Get(1)->GetValue(), 11);
    EXPECT_EQ(ListOrder(pool), (std::vector<uint32_t>{2, 1, 0}));

    EXPECT_TRUE(pool.Delete(1));
    EXPECT_EQ(pool.Get(1), nullptr);
    EXPECT_EQ(pool.Create(13), 1);
    EXPECT_EQ(pool.Create(14), 3);
    EXPECT_EQ(pool.Create(15), -1);  // full: nothing created, no event
    EXPECT_EQ(ListOrder(pool), (std::vector<uint32_t>{3, 1, 2, 0}));

    const std::vector<PoolEvent> expected = {
        {ENTITY_POOL_OBJECT, 0, false}, {ENTITY_POOL_OBJECT, 1, false},
        {ENTITY_POOL_OBJECT, 2, false}, {ENTITY_POOL_OBJECT, 1, true},
        {ENTITY_POOL_OBJECT, 1, false}, {ENTITY_POOL_OBJECT, 3, false},
    };
    EXPECT_EQ(m_Events, expected);
}

TEST_F(EntityPoolTest, IdsOutsideTheRangeNameNothing)
{
    CVehicleLikePool pool(ENTITY_POOL_VEHICLE);
    EXPECT_EQ(pool.Create(1), 1);  // the range starts at 1
    for (uint32_t id : {0u, 4u, 0xFFFFFFFFu /* -1 from a plugin */}) {
        EXPECT_EQ(pool.Get(id), nullptr) << id;
        EXPECT_FALSE(pool.Delete(id)) << id;
        EXPECT_EQ(pool.Construct(id, 0), nullptr) << id;
    }
    EXPECT_EQ(pool.Construct(1, 0), nullptr);  // taken
}

TEST_F(EntityPoolTest, DeletionUnderALockWaitsAndKeepsTheId)
{
    CSmallPool pool(ENTITY_POOL_PICKUP);
    pool.Create(1);
    CSmallEntity* e = pool.Get(0);
    e->Lock();
    EXPECT_FALSE(pool.Delete(0));
    EXPECT_TRUE(e->IsPendingDelete());
    EXPECT_EQ(pool.Get(0), e);      // still answers to its id
    EXPECT_EQ(pool.Create(2), 1);   // which is not free yet
    EXPECT_EQ(m_Events.size(), 2u);  // no deleted event yet

    EXPECT_TRUE(e->Unlock());
    EXPECT_EQ(pool.Get(0), nullptr);
    EXPECT_EQ(m_Events.back(), (PoolEvent{ENTITY_POOL_PICKUP, 0, true}));
    EXPECT_EQ(pool.Create(3), 0);
}

// During its deleted event the entity is still in its slot; deleting it
// again from there changes nothing.
TEST_F(EntityPoolTest, DeletedEventFindsTheEntityAndIgnoresASecondDelete)
{
    CSmallPool pool(ENTITY_POOL_CHECKPOINT);
    pool.Create(1);
    bool found = false, deletedAgain = true;
    m_OnEvent = [&](const PoolEvent& ev) {
        if (!ev.deleted)
            return;
        found = pool.Get(0) != nullptr && pool.Get(0)->IsDeleted();
        deletedAgain = pool.Delete(0);
    };
    EXPECT_TRUE(pool.Delete(0));
    EXPECT_TRUE(found);
    EXPECT_FALSE(deletedAgain);
    EXPECT_EQ(m_Events.size(), 2u);
}

TEST_F(EntityPoolTest, PlayersRaiseNoPoolEvents)
{
    CSmallPool pool(ENTITY_POOL_NONE);
    EXPECT_NE(pool.Construct(2, 0), nullptr);
    EXPECT_EQ(pool.Create(0), 0);
    EXPECT_TRUE(pool.Delete(2));
    EXPECT_TRUE(m_Events.empty());
}

// Each case: four entities created with ids 0..3 (so the pass meets 3, 2,
// 1, 0); while the stepper is processed it deletes the listed ids in
// order; a deleted event of a key in `cascade` deletes its value, as a
// plugin reacting to that event would.
struct PassCase {
    const char* name;
    uint32_t stepper;
    std::vector<uint32_t> deletes;
    std::map<uint32_t, uint32_t> cascade;
    std::vector<uint32_t> visited;
    std::vector<uint32_t> destroyedOrder;
};

TEST_F(EntityPoolTest, PassSurvivesDeletionsDuringAStep)
{
    const PassCase cases[] = {
        {"itself", 3, {3}, {}, {3, 2, 1, 0}, {3}},
        {"the next one", 3, {2}, {}, {3, 1, 0}, {2}},
        {"itself, then the next one", 2, {2, 1}, {}, {3, 2, 0}, {2, 1}},
        {"the next one, then itself", 2, {1, 2}, {}, {3, 2, 0}, {2, 1}},
        {"one already passed", 1, {3}, {}, {3, 2, 1, 0}, {3}},
        {"one further on", 3, {0}, {}, {3, 2, 1}, {0}},
        {"everything", 2, {0, 1, 2, 3}, {}, {3, 2}, {0, 2, 3, 1}},
        // The next entity's deferred destruction deletes the one after it.
        {"next, whose deleted event deletes the one after", 3, {2}, {{2, 1}}, {3, 0}, {2, 1}},
        // The current entity's destruction deletes the next one.
        {"itself, whose deleted event deletes the next", 3, {3}, {{3, 2}}, {3, 1, 0}, {3, 2}},
    };
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_Events.clear();
        std::vector<uint32_t> destroyed;
        CSmallPool pool(ENTITY_POOL_SPHERE);
        for (int i = 0; i < 4; ++i)
            pool.Create(i);
        m_OnEvent = [&](const PoolEvent& ev) {
            if (!ev.deleted)
                return;
            destroyed.push_back(static_cast<uint32_t>(ev.id));
            auto it = c.cascade.find(static_cast<uint32_t>(ev.id));
            if (it != c.cascade.end())
                pool.Delete(it->second);
        };

        std::vector<uint32_t> visited;
        pool.Process([&](CSmallEntity& e) {
            uint32_t id = e.GetId();  // e may be gone after a delete below
            visited.push_back(id);
            if (id != c.stepper)
                return;
            for (uint32_t victim : c.deletes)
                pool.Delete(victim);
        });

        EXPECT_EQ(visited, c.visited);
        EXPECT_EQ(destroyed, c.destroyedOrder);
        for (uint32_t id : c.destroyedOrder)
            EXPECT_EQ(pool.Get(id), nullptr) << id;
        for (uint32_t id : visited) {
            if (pool.Get(id)) {
                EXPECT_EQ(pool.Get(id)->GetLockCount(), 0) << id;
            }
        }
        m_OnEvent = nullptr;
    }
}

TEST_F(EntityPoolTest, EntitiesCreatedDuringAPassWaitForTheNext)
{
    CSmallPool pool(ENTITY_POOL_VEHICLE);
    pool.Create(0);
    pool.Create(0);
    std::vector<uint32_t> visited;
    auto step = [&](CSmallEntity& e) {
        visited.push_back(e.GetId());
        if (e.GetId() == 1)
            pool.Create(0);
    };
    pool.Process(step);
    EXPECT_EQ(visited, (std::vector<uint32_t>{1, 0}));
    visited.clear();
    pool.Process(step);
    EXPECT_EQ(visited, (std::vector<uint32_t>{2, 1, 0}));
}

TEST_F(EntityPoolTest, PassSkipsEntitiesPendingDelete)
{
    CSmallPool pool(ENTITY_POOL_OBJECT);
    pool.Create(0);
    pool.Create(0);
    CSmallEntity* held = pool.Get(0);
    held->Lock();
    pool.Delete(0);
    std::vector<uint32_t> visited;
    pool.Process([&](CSmallEntity& e) { visited.push_back(e.GetId()); });
    EXPECT_EQ(visited, (std::vector<uint32_t>{1}));
    EXPECT_EQ(held->GetLockCount(), 1);
    EXPECT_TRUE(held->Unlock());
}

// Teardown destroys everything with the deleted events, ignores deletions
// and refuses creations made from those events.
TEST_F(EntityPoolTest, DestroyAllEmptiesThePool)
{
    CSmallPool pool(ENTITY_POOL_PICKUP);
    pool.Create(0);
    pool.Create(0);
    pool.Create(0);
    std::vector<int32_t> recreated;
    m_OnEvent = [&](const PoolEvent& ev) {
        if (!ev.deleted)
            return;
        EXPECT_FALSE(pool.Delete(static_cast<uint32_t>(ev.id)));
        recreated.push_back(pool.Create(0));
    };
    pool.DestroyAll();
    m_OnEvent = nullptr;
    EXPECT_EQ(recreated, (std::vector<int32_t>{-1, -1, -1}));
    EXPECT_EQ(m_Events.size(), 6u);
    EXPECT_EQ(m_Events.back(), (PoolEvent{ENTITY_POOL_PICKUP, 2, true}));
    EXPECT_EQ(pool.GetList()->m_pNext, pool.GetList());
    EXPECT_EQ(pool.Create(0), 0);  // usable again afterwards
}

}  // namespace
