// Message 221, the key binds, in one of two forms (payload after the
// identifier):
//   list:      u8 count (1 to 50), then per entry u8 bind slot, u8 report-
//              release flag, u8 key 1, u8 key 2, u8 key 3; an entry whose
//              keys are all 0 removes that slot's bind on the client
//   clear all: the byte 0xFF alone; the client drops every bind
// and message 183 from the client, a bind pressed or released:
//   u8 bind slot, u8 down (1 pressed, any other value released).
#pragma once

#include <cstdint>

namespace RakNet {
class BitStream;
}

struct KeyBindEntry {
    uint8_t m_nSlot;
    uint8_t m_bReportRelease;
    uint8_t m_nKey1;
    uint8_t m_nKey2;
    uint8_t m_nKey3;
};

struct MsgKeyBinds {
    static constexpr uint32_t kMaxEntries = 50;
    static constexpr uint8_t kClearAllMark = 0xFF;

    bool m_bClearAll = false;
    uint8_t m_nCount = 0;
    KeyBindEntry m_aEntries[kMaxEntries] = {};

    // Appends one entry of a list; false, with nothing changed, when full.
    bool Add(const KeyBindEntry& entry);

    // Writes the payload (the caller has written the identifier).
    void Write(RakNet::BitStream& bs) const;
    // False, with the message and the read position unchanged, for a count
    // of 0 or above 50 (other than the clear-all mark) or a short list.
    bool Read(RakNet::BitStream& bs);
};

struct MsgKeyBindEvent {
    uint8_t m_nSlot;
    uint8_t m_nDown;

    void Write(RakNet::BitStream& bs) const;
    // False, with the record and the read position unchanged, when fewer
    // than two bytes are left.
    bool Read(RakNet::BitStream& bs);
};
