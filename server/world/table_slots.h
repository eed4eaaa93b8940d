// Id helpers of the fixed world tables whose entries carry an m_bUsed flag.
#pragma once

#include <cstddef>
#include <cstdint>

// The first entry not in use; N when every entry is.
template <typename Entry, size_t N>
uint32_t FindUnusedEntry(const Entry (&table)[N])
{
    for (uint32_t i = 0; i < N; ++i) {
        if (!table[i].m_bUsed)
            return i;
    }
    return static_cast<uint32_t>(N);
}

// The entry of a used id; null for an unused one and for every id outside
// the table (negative ones included).
template <typename Entry, size_t N>
Entry* FindUsedEntry(Entry (&table)[N], int32_t id)
{
    uint32_t index = static_cast<uint32_t>(id);
    return index < N && table[index].m_bUsed ? &table[index] : nullptr;
}

template <size_t N>
bool IsTableId(int32_t id)
{
    return static_cast<uint32_t>(id) < N;
}

// The id a creator works on: id itself, or for -1 the first entry not in
// use; -1 for any other id outside the table and for -1 on a full table.
template <typename Entry, size_t N>
int32_t ResolveCreateId(const Entry (&table)[N], int32_t id)
{
    if (id == -1)
        id = static_cast<int32_t>(FindUnusedEntry(table));
    return IsTableId<N>(id) ? id : -1;
}

// Applies store to the entry of a used id; false, with nothing done, for
// any other id.
template <typename Entry, size_t N, typename Store>
bool UpdateUsedEntry(Entry (&table)[N], int32_t id, Store store)
{
    Entry* entry = FindUsedEntry(table, id);
    if (!entry)
        return false;
    store(*entry);
    return true;
}
