// Intrusive link of a circular doubly linked list. A head has no owner and,
// when empty, points to itself both ways; a link without owner is in no list.
// Every entity embeds one for its pool's list and one for its grid cell.
#pragma once

class IRefCounter;

struct EntityLink {
    IRefCounter* m_pOwner = nullptr;
    EntityLink* m_pNext = nullptr;
    EntityLink* m_pPrev = nullptr;

    void InitHead()
    {
        m_pOwner = nullptr;
        m_pNext = this;
        m_pPrev = this;
    }
    bool IsLinked() const { return m_pOwner != nullptr; }

    // Inserts link right after head (newest first), only when it is unlinked
    // and given an owner: an ownerless link in a list would pass for a head.
    static void InsertFront(EntityLink* head, EntityLink* link, IRefCounter* owner);
    // Unlinks link, only when linked.
    static void Remove(EntityLink* link);
};
