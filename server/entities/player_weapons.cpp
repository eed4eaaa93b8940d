// The player's weapon slots as the server grants them: what a pickup, a
// spawn class or a plugin gives, sets, selects or takes away, and the
// messages that tell his client (189 to 192).
#include <algorithm>
#include <cstring>

#include <BitStream.h>

#include "entities/player.h"
#include "shared/msg_player_state.h"
#include "shared/msg_value.h"
#include "shared/send_record.h"
#include "world/custom_weapons.h"

namespace {

constexpr int32_t kMaxAmmo = 50000;

// Melee weapons and the fist carry no ammunition to count.
bool IsSingleAmmoSlot(int32_t slot) { return slot == 0 || slot == 1; }

}  // namespace

void CPlayer::SetWeapon(uint32_t weapon, int32_t ammo, uint8_t flag)
{
    int32_t slot = GetSlotForWeapon(static_cast<int32_t>(weapon));
    if (IsPendingDelete() || !IsWeaponSlot(slot))
        return;
    m_anSlotWeapon[slot] = static_cast<uint8_t>(weapon);
    m_anSlotAmmo[slot] = static_cast<uint16_t>(std::min(ammo, kMaxAmmo));
    MsgGiveWeapon msg{StampServerChange(SERVER_CHANGE_WEAPONS), m_anSlotWeapon[slot],
                      m_anSlotAmmo[slot], static_cast<uint8_t>(flag != 0 ? 1 : 0)};
    RakNet::BitStream bs;
    BuildRecordMessage(&bs, MSG_GIVE_WEAPON, msg);
    SendToSelf(bs);
}

// The sum is held to the limit before it becomes the signed ammunition of
// SetWeapon, so a huge grant never arrives there as a negative count.
void CPlayer::GiveWeapon(uint32_t weapon, uint32_t ammo, uint8_t flag)
{
    int32_t slot = GetSlotForWeapon(static_cast<int32_t>(weapon));
    if (IsPendingDelete() || !IsWeaponSlot(slot))
        return;
    uint64_t total = ammo;
    if (IsSingleAmmoSlot(slot))
        total = 1;
    else if (m_anSlotWeapon[slot] == weapon)
        total += m_anSlotAmmo[slot];
    SetWeapon(weapon, static_cast<int32_t>(std::min<uint64_t>(total, kMaxAmmo)), flag);
}

void CPlayer::RemoveWeapon(uint32_t weapon, bool send)
{
    int32_t slot = GetSlotForWeapon(static_cast<int32_t>(weapon));
    if (!IsWeaponSlot(slot))
        return;
    if (m_anSlotWeapon[slot] == weapon) {
        m_anSlotWeapon[slot] = 0;
        m_anSlotAmmo[slot] = 0;
        if (slot == m_nWeaponSlot)
            SelectFist();
    }
    if (!send)
        return;
    RakNet::BitStream bs;
    BuildRecordMessage(&bs, MSG_REMOVE_WEAPON,
                       MsgServerChange{StampServerChange(SERVER_CHANGE_WEAPONS),
                                       static_cast<uint8_t>(weapon)});
    SendToSelf(bs);
}

void CPlayer::ClearWeapons(bool send)
{
    if (IsPendingDelete())
        return;
    m_nWeapon = 0;
    m_nAmmo = 0;
    m_nWeaponSlot = 0;
    memset(m_anSlotWeapon, 0, sizeof(m_anSlotWeapon));
    memset(m_anSlotAmmo, 0, sizeof(m_anSlotAmmo));
    if (!send)
        return;
    RakNet::BitStream bs;
    BuildRecordMessage(&bs, MSG_CLEAR_WEAPONS,
                       MsgValue<uint32_t>{StampServerChange(SERVER_CHANGE_WEAPONS)});
    SendToSelf(bs);
}

void CPlayer::SetWeaponSlot(int32_t slot)
{
    if (IsPendingDelete() || !IsWeaponSlot(slot))
        return;
    m_nWeaponSlot = static_cast<uint8_t>(slot);
    m_nWeapon = m_anSlotWeapon[slot];
    m_nAmmo = m_anSlotAmmo[slot];
    RakNet::BitStream bs;
    BuildRecordMessage(&bs, MSG_SET_WEAPON_SLOT, MsgValue<uint8_t>{m_nWeaponSlot});
    SendToSelf(bs);
}
