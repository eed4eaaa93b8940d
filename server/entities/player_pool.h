// The players: 100 slots indexed by player id (the network manager's
// connection index), one generation per slot from which the player keys
// are made, the list of live players that the frame walks newest first, and
// the count. Main thread only.
#pragma once

#include <cstdint>

#include "entities/player.h"

class CPlayerPool {
public:
    static constexpr uint32_t kSlots = 100;

    // Every slot free; installs the plugins' player lookup.
    CPlayerPool();
    // DeleteAll; removes the lookup.
    ~CPlayerPool();
    CPlayerPool(const CPlayerPool&) = delete;
    CPlayerPool& operator=(const CPlayerPool&) = delete;

    // Creates the player of a joining connection: the name is changed in
    // place by the name rule; the player receives the join sequence, the
    // others his 152, and the plugins OnPlayerConnect. False, with nothing
    // created, for a used slot, an invalid or taken name or an id above 99,
    // and false when a plugin removed the new player in OnPlayerConnect
    // (his leave sequence has then run and the slot is free again).
    bool Create(uint32_t id, char* name, const char* uniqueId1, const char* uniqueId2);
    // Removes a player with a reason (DisconnectReason, or a client's own
    // value). True when he was destroyed at once; false for an empty slot
    // and when the destruction waits for the last unlock. The first
    // removal's reason stays.
    bool Delete(uint32_t id, uint8_t reason);
    // Delete(id, DISCONNECT_TIMEOUT) for every player, ids ascending.
    void DeleteAll();

    // The player, also while pending delete or being destroyed; null for a
    // free slot and any id above 99.
    CPlayer* Get(uint32_t id) const { return m_Slots.Get(id); }
    const EntityLink* GetList() const { return m_Slots.GetList(); }
    // Players in slots. While OnPlayerConnect runs the new player is in
    // his slot but not yet counted.
    uint32_t GetCount() const { return m_nCount; }
    uint32_t GetGeneration(uint32_t id) const { return id < kSlots ? m_anGeneration[id] : 0; }

    // Message 152 of every player but the joiner to the joiner, ids
    // ascending.
    void SendAllInfo(const CPlayer* joiner) const;
    // False when any player's name equals name with A-Z folded to a-z;
    // his own name counts for every player.
    bool IsNameFree(const char* name) const;
    // The name rule: false, name untouched, unless it has 2 to 23 bytes;
    // otherwise every byte outside the allowed set becomes '_' and true.
    static bool SanitiseName(char* name);

    // The player pass of the frame, newest first: a pending kick is carried
    // out, otherwise the player's update.
    void Process();

    // The player's constructor and destructor only.
    void AddToList(CPlayer* player, EntityLink& link) { m_Slots.AddToList(player, link); }
    void RemoveFromList(EntityLink& link) { m_Slots.RemoveFromList(link); }
    void ClearSlot(uint32_t id);

private:
    static void ProcessPlayer(CPlayer& player);

    PlayerSlots m_Slots;
    uint32_t m_anGeneration[kSlots];
    uint32_t m_nCount;
};
