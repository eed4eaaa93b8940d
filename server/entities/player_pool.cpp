/*
 * Keeps the players of all connections in fixed slots and decides who may enter and when a slot is
 * free again. Create checks the name, makes a key and builds the player under a lock, so a plugin
 * can refuse him in the connect event. Delete only asks the player to go; his destruction comes
 * back through ClearSlot, which lowers the count. The constructor also hands the world tables and
 * the plugins functions that look players up through the global server, and the destructor takes
 * them back after the last removal.
 */
#include "entities/player_pool.h"

#include <cstring>

#include "core/globals.h"
#include "core/server.h"
#include "plugins/plugin_manager.h"

namespace {

constexpr uint32_t kMinNameLength = 2;
constexpr uint32_t kMaxNameLength = 23;

// The bytes a name may keep, 0x21 to 0x5E, one bit each from 0x21: ! ( ) *
// + - . 0-9 = A-Z [ ] ^. The lower-case letters are the one range beyond.
constexpr uint64_t NameBits(uint8_t first, uint8_t last)
{
    // Bit 0 stands for 0x21, so '(' to '+' (0x28 to 0x2B) sets bits 7 to 10. The highest byte,
    // 0x5E, lands on bit 61 and still fits the 64 bits.
    uint64_t bits = 0;
    for (uint32_t c = first; c <= last; ++c)
        bits |= uint64_t{1} << (c - 0x21);
    return bits;
}
constexpr uint64_t kNameMask = NameBits('!', '!') | NameBits('(', '+') | NameBits('-', '.') |
                               NameBits('0', '9') | NameBits('=', '=') | NameBits('A', '[') |
                               NameBits(']', '^');

bool IsNameByte(uint8_t c)
{
    if (c >= 'a' && c <= 'z')
        return true;
    // The range test comes first because a byte outside it would give a negative or too large
    // shift.
    return c >= 0x21 && c <= 0x5E && ((kNameMask >> (c - 0x21)) & 1);
}

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool NamesEqualFolded(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        if (FoldCase(*a) != FoldCase(*b))
            return false;
    }
    // One string has ended here, so this is true only if both have: "bob" against "Bobby" compares
    // the end with 'b' and fails.
    return *a == *b;
}

// What the world tables see of the players: the pool's list, newest first.
uint32_t ListPlayerWorlds(PlayerWorlds* out)
{
    CPlayerPool* pool = g_pServer ? g_pServer->GetPlayerPool() : nullptr;
    if (!pool)
        return 0;
    uint32_t count = 0;
    const EntityLink* head = pool->GetList();
    // The list is a ring closed by its head, and the count limit keeps the writes within kSlots
    // entries of out.
    for (const EntityLink* link = head->m_pNext; link != head && count < CPlayerPool::kSlots;
         link = link->m_pNext)
        out[count++] = static_cast<CPlayer*>(link->m_pOwner)->GetWorlds();
    return count;
}

IRefCounter* FindPlayerForEvents(int32_t id)
{
    CPlayerPool* pool = g_pServer ? g_pServer->GetPlayerPool() : nullptr;
    // A negative id becomes a huge unsigned one, for which Get returns null.
    return pool ? pool->Get(static_cast<uint32_t>(id)) : nullptr;
}

}  // namespace

CPlayerPool::CPlayerPool() : m_Slots(ENTITY_POOL_NONE), m_nCount(0)
{
    memset(m_anGeneration, 0, sizeof(m_anGeneration));
    SetLivePlayerSource(ListPlayerWorlds);
    if (g_pPluginManager)
        g_pPluginManager->SetEntityLookup(EventEntityKind::Player, FindPlayerForEvents);
}

CPlayerPool::~CPlayerPool()
{
    // Runs while both lookups are still installed, so events raised by the removals can find the
    // players.
    DeleteAll();
    SetLivePlayerSource(nullptr);
    if (g_pPluginManager)
        g_pPluginManager->SetEntityLookup(EventEntityKind::Player, nullptr);
}

bool CPlayerPool::Create(uint32_t id, char* name, const char* uniqueId1, const char* uniqueId2)
{
    // The name is sanitised before the comparison because the stored names are: "a b" becomes
    // "a_b" and then clashes with "A_B". The id is checked before it indexes the generations.
    if (Get(id) || !SanitiseName(name) || !IsNameFree(name) || id >= kSlots)
        return false;
    // Generation above, id in the low byte: generation 2 in slot 5 gives 0x205, so a reused slot
    // yields a different key.
    uint32_t key = (++m_anGeneration[id] << 8) | id;
    CPlayer* player = m_Slots.Construct(id, *this, key, name, uniqueId1, uniqueId2);
    if (!player)
        return false;
    // Held across the event: a plugin that removes him there only marks
    // him, and the unlock below carries the removal out.
    player->Lock();
    if (g_pPluginManager)
        g_pPluginManager->OnPlayerConnect(static_cast<int32_t>(id));
    // Counted before the unlock, since a removal carried out there takes one off again in
    // ClearSlot.
    ++m_nCount;
    return !player->Unlock();
}

bool CPlayerPool::Delete(uint32_t id, uint8_t reason)
{
    CPlayer* player = Get(id);
    if (!player)
        return false;
    // Must precede the request: once he is pending delete, the reason can no longer be set.
    player->SetDisconnectReason(reason);
    return player->RequestDelete();
}

void CPlayerPool::DeleteAll()
{
    for (uint32_t id = 0; id < kSlots; ++id)
        Delete(id, DISCONNECT_TIMEOUT);
}

void CPlayerPool::ClearSlot(uint32_t id)
{
    // A slot already empty must not lower the count a second time.
    if (!Get(id))
        return;
    m_Slots.ClearSlot(id);
    --m_nCount;
}

void CPlayerPool::SendAllInfo(const CPlayer* joiner) const
{
    for (uint32_t id = 0; id < kSlots; ++id) {
        const CPlayer* player = Get(id);
        if (player && player != joiner)
            player->SendInfo(joiner);
    }
}

bool CPlayerPool::IsNameFree(const char* name) const
{
    for (uint32_t id = 0; id < kSlots; ++id) {
        const CPlayer* player = Get(id);
        if (player && NamesEqualFolded(player->GetName(), name))
            return false;
    }
    return true;
}

bool CPlayerPool::SanitiseName(char* name)
{
    if (!name)
        return false;
    // Looks at 24 bytes at most, enough to tell a name of 23 from one that is too long.
    size_t length = strnlen(name, kMaxNameLength + 1);
    if (length < kMinNameLength || length > kMaxNameLength)
        return false;
    for (size_t i = 0; i < length; ++i) {
        if (!IsNameByte(static_cast<uint8_t>(name[i])))
            name[i] = '_';
    }
    return true;
}

void CPlayerPool::Process() { m_Slots.Process(ProcessPlayer); }

void CPlayerPool::ProcessPlayer(CPlayer& player)
{
    if (player.GetPendingRemoval() == REMOVAL_KICK) {
        // Kick notice, removal with DISCONNECT_KICKED, connection closed:
        // he gets no update this frame.
        g_pServer->KickPlayer(player.GetId(), false);
        return;
    }
    player.Process();
}
