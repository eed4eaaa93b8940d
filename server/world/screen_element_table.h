// What the screen images and screen texts do alike: creating an element in
// its table and destroying it, with their pool-change events.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/safe_str.h"
#include "entities/entity_pool_change.h"
#include "world/table_slots.h"

// Builds the entry with make at id, or at the first free id for -1, after
// destroying what id held, and raises the created event. The id, or -1 with
// nothing changed (make not called) for an id outside the table or a full
// table.
template <typename Entry, size_t N, typename Make>
int32_t CreateScreenElement(Entry (&table)[N], int32_t id, EntityPoolType kind,
                            void (*destroy)(int32_t), Make make)
{
    id = ResolveCreateId(table, id);
    if (id < 0)
        return -1;
    // A plugin may create the id again inside the deleted event; what it
    // made there is destroyed in turn, so its text is never overwritten
    // unfreed and every created event has its deleted one.
    while (FindUsedEntry(table, id))
        destroy(id);
    table[id] = make();
    RaiseEntityPoolChange(kind, id, false);
    return id;
}

// A used id: hidden for every player, its text freed, the deleted event.
template <typename Entry, size_t N>
void DestroyScreenElement(Entry (&table)[N], int32_t id, char* Entry::*text, EntityPoolType kind,
                          void (*hideFromAll)(int32_t))
{
    Entry* entry = FindUsedEntry(table, id);
    if (!entry)
        return;
    hideFromAll(id);
    entry->m_bUsed = 0;
    FreeText(entry->*text);
    RaiseEntityPoolChange(kind, id, true);
}
