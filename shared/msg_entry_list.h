// The form of the messages that carry a list of fixed-size entries: u8
// count (1 to kMax), then the entries one after another. An Entry provides
// kBits (its size on the wire), Write, and Read (the list has checked that
// enough bits are left).
#pragma once

#include <cstdint>

#include <BitStream.h>

template <class Entry, uint32_t kMax>
struct MsgEntryList {
    static constexpr uint32_t kMaxEntries = kMax;

    uint8_t nCount = 0;
    Entry aEntries[kMax] = {};

    // Appends one entry; false, with nothing changed, when the list is full.
    bool Add(const Entry& entry)
    {
        if (IsFull())
            return false;
        aEntries[nCount++] = entry;
        return true;
    }
    bool IsFull() const { return nCount >= kMax; }

    // Writes the payload (the caller has written the identifier).
    void Write(RakNet::BitStream& bs) const
    {
        bs.Write(nCount);
        for (uint32_t i = 0; i < nCount; ++i)
            aEntries[i].Write(bs);
    }

    // False, with the list and the read position unchanged, for a count
    // outside 1..kMax or fewer bytes than it needs.
    bool Read(RakNet::BitStream& bs)
    {
        const RakNet::BitSize_t start = bs.GetReadOffset();
        MsgEntryList list;
        if (!bs.Read(list.nCount) || list.nCount == 0 || list.nCount > kMax ||
            bs.GetNumberOfUnreadBits() < list.nCount * Entry::kBits) {
            bs.SetReadOffset(start);
            return false;
        }
        for (uint32_t i = 0; i < list.nCount; ++i)
            list.aEntries[i].Read(bs);
        *this = list;
        return true;
    }
};
