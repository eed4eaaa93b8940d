/*
 * Links and unlinks nodes without any search; the circular head spares both operations a special
 * case for the ends.
 */
#include "entities/entity_link.h"

void EntityLink::InsertFront(EntityLink* head, EntityLink* link, IRefCounter* owner)
{
    if (link->m_pOwner || !owner)
        return;
    link->m_pOwner = owner;
    link->m_pNext = head->m_pNext;
    // In an empty list this neighbour is the head itself, whose m_pPrev then becomes the new link.
    head->m_pNext->m_pPrev = link;
    link->m_pPrev = head;
    head->m_pNext = link;
}

void EntityLink::Remove(EntityLink* link)
{
    if (!link->m_pOwner)
        return;
    link->m_pPrev->m_pNext = link->m_pNext;
    link->m_pNext->m_pPrev = link->m_pPrev;
    link->m_pOwner = nullptr;
    link->m_pNext = nullptr;
    link->m_pPrev = nullptr;
}
