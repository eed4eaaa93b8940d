#include "shared/msg_weapon_data.h"

#include "shared/wire_fields.h"

void WeaponDataEntry::Write(RakNet::BitStream& bs) const
{
    WriteFields(bs, nWeapon, nField, nValue);
}

// The list has checked that the entry's bytes are there.
void WeaponDataEntry::Read(RakNet::BitStream& bs) { ReadFields(bs, nWeapon, nField, nValue); }
