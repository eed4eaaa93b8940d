// Message 222, the weapon data: up to 20 entries, each one weapon field set
// or reset. Payload after the identifier:
//   u8 count (1..20), then per entry u8 weapon, u8 field, u32 value (big-endian).
#pragma once

#include <cstdint>

#include "shared/msg_entry_list.h"

// Weapon byte of an entry that concerns every weapon.
constexpr uint8_t kWeaponDataEveryWeapon = 0xFF;
// Field byte of an entry that concerns every field of its weapon.
constexpr uint8_t kWeaponDataEveryField = 0;
// Added to the field byte for the reset of that field.
constexpr uint8_t kWeaponDataResetFlag = 0x80;
// Value of every reset entry.
constexpr uint32_t kWeaponDataResetValue = 0xFFFFFFFF;

struct WeaponDataEntry {
    static constexpr uint32_t kBits = (1 + 1 + 4) * 8;

    uint8_t nWeapon;
    uint8_t nField;
    uint32_t nValue;

    void Write(RakNet::BitStream& bs) const;
    void Read(RakNet::BitStream& bs);
};

struct MsgWeaponData : MsgEntryList<WeaponDataEntry, 20> {
    using MsgEntryList::Add;
    bool Add(uint8_t weapon, uint8_t field, uint32_t value)
    {
        return Add(WeaponDataEntry{weapon, field, value});
    }
};
