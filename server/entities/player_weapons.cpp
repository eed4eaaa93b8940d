// The player's weapon slots as the server grants them: what a pickup, a
// spawn class or a plugin gives him, and message 191 that tells his client.
#include <algorithm>

#include <BitStream.h>

#include "entities/player.h"
#include "shared/msg_player_state.h"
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
