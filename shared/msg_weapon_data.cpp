#include "shared/msg_weapon_data.h"

void WeaponDataEntry::Write(RakNet::BitStream& bs) const
{
    bs.Write(nWeapon);
    bs.Write(nField);
    bs.Write(nValue);
}

void WeaponDataEntry::Read(RakNet::BitStream& bs)
{
    bs.Read(nWeapon);
    bs.Read(nField);
    bs.Read(nValue);
}
