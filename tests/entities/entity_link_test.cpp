/*
 * Checks the circular list that entities are strung on: the head is itself a link, and a walk
 * along m_pNext ends when it comes back to the head. New links go in front, and inserting or
 * removing the same link twice must leave the list as it was.
 */
#include "entities/entity_link.h"

#include <gtest/gtest.h>

#include <vector>

#include "entities/refcounter.h"

namespace {

class CLinkedEntity : public IRefCounter {
public:
    EntityLink m_Link;
};

std::vector<IRefCounter*> Walk(const EntityLink& head)
{
    std::vector<IRefCounter*> owners;
    for (EntityLink* l = head.m_pNext; l != &head; l = l->m_pNext)
        owners.push_back(l->m_pOwner);
    return owners;
}

TEST(EntityLink, ListIsNewestFirstAndLinksOnlyOnce)
{
    EntityLink head;
    head.InitHead();
    CLinkedEntity a, b, c;
    EntityLink::InsertFront(&head, &a.m_Link, &a);
    EntityLink::InsertFront(&head, &b.m_Link, &b);
    EntityLink::InsertFront(&head, &c.m_Link, &c);
    EntityLink::InsertFront(&head, &a.m_Link, &a);  // already linked: ignored
    EXPECT_EQ(Walk(head), (std::vector<IRefCounter*>{&c, &b, &a}));
    // The head's m_pPrev is the oldest link, so a repeated insert that moved a to the front would
    // show here as b.
    EXPECT_EQ(head.m_pPrev, &a.m_Link);

    EntityLink::Remove(&b.m_Link);
    EXPECT_FALSE(b.m_Link.IsLinked());
    EXPECT_EQ(b.m_Link.m_pNext, nullptr);
    EntityLink::Remove(&b.m_Link);  // unlinked: ignored
    EXPECT_EQ(Walk(head), (std::vector<IRefCounter*>{&c, &a}));

    EntityLink::Remove(&c.m_Link);
    EntityLink::Remove(&a.m_Link);
    EXPECT_EQ(head.m_pNext, &head);
    EXPECT_EQ(head.m_pPrev, &head);
}

TEST(EntityLink, LinkWithoutOwnerIsRefused)
{
    EntityLink head, link;
    head.InitHead();
    EntityLink::InsertFront(&head, &link, nullptr);
    EXPECT_FALSE(link.IsLinked());
    EXPECT_EQ(head.m_pNext, &head);
}

}  // namespace
