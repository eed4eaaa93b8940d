// The key binds: one table of 50 key combinations that every client watches
// and reports when pressed or released. Changes are collected and sent to
// all players once per frame; a joining player receives the whole table.
// Plain table entries: no pool, no pool-change event. Main thread only.
#pragma once

#include <cstdint>

constexpr uint32_t kMaxKeyBinds = 50;

struct KeyBind {
    uint8_t m_bPending;        // changed since the last flush
    uint8_t m_bReportRelease;  // the release is reported to the plugins too
    // Stored whole; only the low byte of each reaches the clients.
    uint32_t m_nKey1;
    uint32_t m_nKey2;
    uint32_t m_nKey3;

    // A slot is registered when any of its keys is not 0.
    bool IsRegistered() const { return m_nKey1 != 0 || m_nKey2 != 0 || m_nKey3 != 0; }
};

// Indexed by bind slot 0..49.
extern KeyBind g_aKeyBinds[kMaxKeyBinds];
// Set whenever a slot is registered or removed; cleared by the next flush.
extern uint8_t g_bKeyBindsDirty;

class CKeyBinds {
public:
    // Stores the flag and keys and marks the slot for the next flush; keys
    // 0, 0, 0 remove the bind. False, with nothing changed, for a slot
    // above 49.
    static bool Register(uint32_t slot, uint8_t reportRelease, uint32_t key1, uint32_t key2,
                         uint32_t key3);
    // A copy of the slot; false with the flag and keys of out zeroed for a
    // slot above 49.
    static bool Get(uint32_t slot, KeyBind* out);
    // The lowest slot whose keys are all 0; -1 when every slot is registered.
    static int32_t FindFreeSlot();
    // Empties every slot and sends the clear-all form to every player at
    // once (when the network manager exists); the next flush finds nothing
    // pending.
    static void RemoveAll();
    // The registered slots to a joining player; nothing when none is.
    // Pending flags stay, so a slot changed this frame comes again with the
    // flush.
    static void SendAllTo(uint32_t playerId);
    // Once per frame: the slots changed since the last flush to every
    // player in one message, each with its latest contents.
    static void Flush();
    // A client's report of a bind: raises OnKeyBindDown (down 1) or, for a
    // bind that reports its release, OnKeyBindUp (any other value). False,
    // with nothing raised, for a player that is not live, a slot above 49
    // or a free slot.
    static bool HandleClientEvent(uint32_t playerId, uint32_t slot, int32_t down);
};
