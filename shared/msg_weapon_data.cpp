#include "shared/msg_weapon_data.h"

#include "BitStream.h"

namespace {
constexpr uint32_t kEntryBits = (1 + 1 + 4) * 8;
}

bool MsgWeaponData::Add(uint8_t weapon, uint8_t field, uint32_t value)
{
    if (IsFull())
        return false;
    aEntries[nCount++] = WeaponDataEntry{weapon, field, value};
    return true;
}

void MsgWeaponData::Write(RakNet::BitStream& bs) const
{
    bs.Write(nCount);
    for (uint32_t i = 0; i < nCount; ++i) {
        bs.Write(aEntries[i].nWeapon);
        bs.Write(aEntries[i].nField);
        bs.Write(aEntries[i].nValue);
    }
}

bool MsgWeaponData::Read(RakNet::BitStream& bs)
{
    const RakNet::BitSize_t start = bs.GetReadOffset();
    MsgWeaponData msg;
    if (!bs.Read(msg.nCount) || msg.nCount == 0 || msg.nCount > kMaxEntries ||
        bs.GetNumberOfUnreadBits() < msg.nCount * kEntryBits) {
        bs.SetReadOffset(start);
        return false;
    }
    for (uint32_t i = 0; i < msg.nCount; ++i) {
        bs.Read(msg.aEntries[i].nWeapon);
        bs.Read(msg.aEntries[i].nField);
        bs.Read(msg.aEntries[i].nValue);
    }
    *this = msg;
    return true;
}
