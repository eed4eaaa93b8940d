// Message 222, the weapon data: up to 20 entries, each one weapon field set
// or reset. Payload after the identifier:
//   u8 count (1..20), then per entry u8 weapon, u8 field, u32 value (big-endian).
#pragma once

#include <cstdint>

namespace RakNet {
class BitStream;
}

// Weapon byte of an entry that concerns every weapon.
constexpr uint8_t kWeaponDataEveryWeapon = 0xFF;
// Field byte of an entry that concerns every field of its weapon.
constexpr uint8_t kWeaponDataEveryField = 0;
// Added to the field byte for the reset of that field.
constexpr uint8_t kWeaponDataResetFlag = 0x80;
// Value of every reset entry.
constexpr uint32_t kWeaponDataResetValue = 0xFFFFFFFF;

struct WeaponDataEntry {
    uint8_t nWeapon;
    uint8_t nField;
    uint32_t nValue;
};

struct MsgWeaponData {
    static constexpr uint32_t kMaxEntries = 20;

    uint8_t nCount = 0;
    WeaponDataEntry aEntries[kMaxEntries] = {};

    // Appends one entry; false, with nothing changed, when the message is full.
    bool Add(uint8_t weapon, uint8_t field, uint32_t value);
    bool IsFull() const { return nCount >= kMaxEntries; }

    // Writes the payload (the caller has written the identifier).
    void Write(RakNet::BitStream& bs) const;
    // Reads a payload; false, with the message and the read position
    // unchanged, for a count outside 1..20 or fewer bytes than it needs.
    bool Read(RakNet::BitStream& bs);
};
