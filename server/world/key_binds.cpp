/*
 * Keeps one server-wide table of key binds, mirrors it to the clients and passes their key events
 * to the plugins. Registering only changes the table and raises a dirty flag; Flush later sends
 * the pending entries to all players in one message. SendAllTo gives a single player the whole
 * registered set, independent of what is pending.
 */
#include "world/key_binds.h"

#include "plugins/plugin_manager.h"
#include "shared/message_ids.h"
#include "shared/msg_key_binds.h"
#include "shared/send_record.h"
#include "world/player_worlds.h"

KeyBind g_aKeyBinds[kMaxKeyBinds];
uint8_t g_bKeyBindsDirty = 0;

namespace {

KeyBindEntry EntryOf(uint32_t slot)
{
    const KeyBind& bind = g_aKeyBinds[slot];
    // The message carries each key as its low eight bits.
    return KeyBindEntry{static_cast<uint8_t>(slot), bind.m_bReportRelease,
                        static_cast<uint8_t>(bind.m_nKey1), static_cast<uint8_t>(bind.m_nKey2),
                        static_cast<uint8_t>(bind.m_nKey3)};
}

}  // namespace

bool CKeyBinds::Register(uint32_t slot, uint8_t reportRelease, uint32_t key1, uint32_t key2,
                         uint32_t key3)
{
    if (slot >= kMaxKeyBinds)
        return false;
    g_aKeyBinds[slot] = KeyBind{1, reportRelease, key1, key2, key3};
    g_bKeyBindsDirty = 1;
    return true;
}

bool CKeyBinds::Get(uint32_t slot, KeyBind* out)
{
    if (slot >= kMaxKeyBinds) {
        *out = KeyBind{};
        return false;
    }
    *out = g_aKeyBinds[slot];
    return true;
}

int32_t CKeyBinds::FindFreeSlot()
{
    for (uint32_t slot = 0; slot < kMaxKeyBinds; ++slot) {
        if (!g_aKeyBinds[slot].IsRegistered())
            return static_cast<int32_t>(slot);
    }
    return -1;
}

void CKeyBinds::RemoveAll()
{
    for (KeyBind& bind : g_aKeyBinds)
        bind = KeyBind{};
    // The clear goes out at once, so binds registered afterwards reach the clients behind it, with
    // a later Flush.
    MsgKeyBinds msg;
    msg.m_bClearAll = true;
    SendRecord(kAllPlayers, MSG_KEY_BINDS, msg);
}

void CKeyBinds::SendAllTo(uint32_t playerId)
{
    MsgKeyBinds msg;
    for (uint32_t slot = 0; slot < kMaxKeyBinds; ++slot) {
        // Pending marks stay set, so a bind sent here can go out again with the next Flush.
        if (g_aKeyBinds[slot].IsRegistered())
            msg.Add(EntryOf(slot));
    }
    if (msg.m_nCount > 0)
        SendRecord(playerId, MSG_KEY_BINDS, msg);
}

void CKeyBinds::Flush()
{
    if (!g_bKeyBindsDirty)
        return;
    g_bKeyBindsDirty = 0;
    MsgKeyBinds msg;
    for (uint32_t slot = 0; slot < kMaxKeyBinds; ++slot) {
        if (!g_aKeyBinds[slot].m_bPending)
            continue;
        msg.Add(EntryOf(slot));
        g_aKeyBinds[slot].m_bPending = 0;
    }
    // The dirty flag survives RemoveAll, so a scan may find nothing pending; no message is sent
    // then.
    if (msg.m_nCount > 0)
        SendRecord(kAllPlayers, MSG_KEY_BINDS, msg);
}

bool CKeyBinds::HandleClientEvent(uint32_t playerId, uint32_t slot, int32_t down)
{
    if (slot >= kMaxKeyBinds || !g_aKeyBinds[slot].IsRegistered() || !IsLivePlayer(playerId))
        return false;
    const int32_t player = static_cast<int32_t>(playerId);
    const int32_t bind = static_cast<int32_t>(slot);
    if (down == 1) {
        if (g_pPluginManager)
            g_pPluginManager->OnKeyBindDown(player, bind);
        return true;
    }
    // Any value of down other than 1 counts as a release, which is dropped unless the bind asked
    // for it.
    if (!g_aKeyBinds[slot].m_bReportRelease)
        return false;
    if (g_pPluginManager)
        g_pPluginManager->OnKeyBindUp(player, bind);
    return true;
}
