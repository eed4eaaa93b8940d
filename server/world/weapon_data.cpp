/*
 * Keeps a sparse map of overrides on top of a constant table of defaults, and tells clients about
 * each change as it is made. A lookup tries the map first and falls back to the table, so removing
 * a map entry is all it takes to restore a default. Values are held in their encoded 32-bit form,
 * the same form that is sent, and are decoded only when read. Set and the resets change the map
 * and send one entry to everyone, while a joining player gets the whole map packed into as few
 * messages as it needs.
 */
#include "world/weapon_data.h"

#include <BitStream.h>

#include "core/rule_value.h"
#include "shared/message_ids.h"
#include "shared/msg_weapon_data.h"
#include "shared/send_record.h"

// A missing key means the default applies. An override equal to the default is still an entry: it
// counts as set and is sent to joining players.
WeaponDataMap g_WeaponData;

// One weapon per row, fields 1..13 on the first line, 14..25 on the second;
// fields 22 and 25 are the weapon's pickup model and inventory slot, field 23
// its second model.
const double g_adWeaponDataDefaults[kWeaponDataWeaponCount * kWeaponDataFieldCount] = {
    /*  0 */ 0, 2.4f, 250, 100, 1000, 8, -1, 0.6f, -1, -1, 0.1f, 0.65f, 0.3f,
             7, 0, 99, 6, 0, 99, 12, 99, -1, -1, 0x102000, 0,
    /*  1 */ 0, 1.6f, 250, 100, 1000, 14, -1, 0.6f, -1, -1, 0.1f, 0.65f, 0.3f,
             7, 0, 99, 6, 0, 99, 12, 99, 259, -1, 0x102000, 0,
    /*  2 */ 0, 1.8f, 250, 100, 1000, 20, -1, 0.5f, -1, -1, 0.1f, 0.65f, 0.35f,
             8, 3, 12, 8, 3, 12, 8, 99, 260, -1, 0x2000, 1,
    /*  3 */ 0, 2, 250, 100, 1000, 36, -1, 0.7f, -1, -1, 0.1f, 0.65f, 0.4f,
             9, 4, 14, 10, 4, 14, 10, 99, 261, -1, 0x100000, 1,
    /*  4 */ 0, 1.5f, 250, 100, 1000, 30, -1, 0.6f, -1, -1, 0.1f, 0.65f, 0.4f,
             9, 4, 14, 10, 4, 14, 10, 99, 262, -1, 0x100000, 1,
    /*  5 */ 0, 1.8f, 250, 100, 1000, 45, -1, 0.5f, -1, -1, 0.1f, 0.65f, 0.35f,
             8, 3, 12, 8, 3, 12, 8, 99, 263, -1, 0x2000, 1,
    /*  6 */ 0, 2, 250, 100, 1000, 40, -1, 0.7f, -1, -1, 0.1f, 0.65f, 0.4f,
             9, 4, 14, 10, 4, 14, 10, 99, 264, -1, 0x100000, 1,
    /*  7 */ 0, 1.8f, 250, 100, 1000, 42, -1, 0.6f, -1, -1, 0.1f, 0.65f, 0.4f,
             10, 5, 16, 11, 5, 16, 11, 99, 265, -1, 0x100000, 1,
    /*  8 */ 0, 1.8f, 250, 100, 1000, 50, -1, 0.6f, -1, -1, 0.1f, 0.65f, 0.45f,
             10, 5, 16, 11, 5, 16, 11, 99, 266, -1, 0x102000, 1,
    /*  9 */ 0, 2, 250, 100, 1000, 55, -1, 0.7f, -1, -1, 0.1f, 0.65f, 0.45f,
             10, 5, 16, 11, 5, 16, 11, 99, 267, -1, 0x102000, 1,
    /* 10 */ 0, 2.1f, 250, 100, 1000, 60, -1, 0.8f, -1, -1, 0.1f, 0.65f, 0.5f,
             11, 6, 18, 12, 6, 18, 12, 99, 268, -1, 0x102000, 1,
    /* 11 */ 0, 2, 30, 1, 1000, 140, -1, 0.8f, -1, -1, 0.2f, 0.8f, 0.5f,
             12, 2, 10, 3, 2, 10, 3, 99, 269, -1, 0x115000, 1,
    /* 12 */ 2, 30, 900, 1, 1, 75, 0.25f, 0.4f, 2000, 1, 0, 1.3f, 0,
             13, 14, 30, 30, 14, 30, 30, 30, 270, -1, 0x14000, 2,
    /* 13 */ 2, 30, 900, 1, 1, 75, 0.25f, 0.4f, 2000, 1, 0, 1.3f, 0,
             13, 14, 30, 30, 14, 30, 30, 30, 270, 291, 0x14000, 2,
    /* 14 */ 2, 30, 900, 1, 1, 8, 0.25f, 0.4f, 2000, 1, 0, 1.3f, 0,
             13, 14, 30, 30, 14, 30, 30, 30, 271, -1, 0x14000, 2,
    /* 15 */ 2, 25, 900, 1, 1, 50, 0.25f, 0.3f, 800, 1, 0, 1.3f, 0,
             13, 14, 30, 30, 14, 30, 30, 30, 272, -1, 0x14000, 2,
    /* 16 */ 2, 100, 900, 1, 1, 140, 2, -1, 1000, 5, 0, 0, 0,
             22, 0, 8, 3, 0, 8, 3, 25, 273, -1, 0x1E, 2,
    /* 17 */ 1, 30, 300, 450, 17, 25, -1, -1, -1, -1, 0.11f, 0.45f, 0.12f,
             15, 8, 11, 9, 8, 11, 9, 40, 274, -1, 0x30C0, 3,
    /* 18 */ 1, 35, 400, 700, 6, 135, -1, -1, -1, -1, 0.11f, 0.45f, 0.12f,
             15, 8, 13, 10, 8, 13, 10, 40, 275, -1, 0x30C0, 3,
    /* 19 */ 1, 15, 700, 1000, 1, 80, -1, -1, -1, 5, 0.8f, -0.06f, 0.15f,
             16, 12, 25, 18, 12, 25, 18, 35, 277, -1, 0x2C0, 4,
    /* 20 */ 1, 20, 500, 900, 7, 100, -1, -1, -1, 5, 0.8f, -0.06f, 0.15f,
             16, 12, 25, 18, 12, 25, 18, 35, 278, -1, 0x2C0, 4,
    /* 21 */ 1, 10, 800, 1000, 2, 120, -1, -1, -1, 5, 0.6f, -0.05f, 0.15f,
             17, 13, 27, 20, 13, 27, 20, 35, 279, -1, 0x2C0, 4,
    /* 22 */ 1, 30, 119, 500, 50, 20, -1, -1, -1, -1, 0.45f, -0.05f, 0.11f,
             14, 11, 15, 14, 11, 15, 12, 99, 281, -1, 0x280C0, 5,
    /* 23 */ 1, 45, 119, 500, 30, 20, -1, -1, -1, -1, 0.45f, -0.05f, 0.11f,
             14, 11, 15, 14, 11, 15, 12, 99, 282, -1, 0x280C0, 5,
    /* 24 */ 1, 30, 119, 500, 30, 21, -1, -1, -1, -1, 0.45f, -0.05f, 0.11f,
             14, 11, 15, 14, 11, 15, 12, 99, 283, -1, 0x280C0, 5,
    /* 25 */ 1, 45, 119, 500, 30, 35, -1, -1, -1, -1, 0.5f, 0, 0.15f,
             18, 11, 15, 14, 11, 15, 14, 99, 284, -1, 0x20C0, 5,
    /* 26 */ 1, 90, 119, 800, 30, 40, -1, -1, -1, -1, 0.9f, 0, 0.2f,
             19, 10, 14, 13, 10, 14, 13, 99, 280, -1, 0x20C0, 6,
    /* 27 */ 1, 90, 119, 800, 30, 35, -1, -1, -1, -1, 0.9f, 0, 0.2f,
             19, 10, 14, 13, 10, 14, 13, 99, 276, -1, 0x20C0, 6,
    /* 28 */ 1, 100, 119, 1401, 1, 125, -1, -1, -1, -1, 0, 0, 0,
             20, 0, 14, 8, 0, 14, 8, 30, 285, -1, 0x8C0, 8,
    /* 29 */ 1, 100, 119, 1401, 7, 125, -1, -1, -1, -1, 0, 0, 0,
             20, 0, 14, 8, 0, 14, 8, 30, 286, -1, 0x8C0, 8,
    /* 30 */ 2, 55, 119, 1200, 1, 75, 0.65f, -1, 800, 1, 0, 0, 0,
             21, 0, 8, 3, 0, 8, 3, 25, 287, -1, 0x1E, 7,
    /* 31 */ 3, 5.1f, 100, 100, 500, 25, 0.65f, 0.075f, 1000, 3, 1.3f, 0, 0.56f,
             23, 12, 13, 12, 6, 7, 7, 25, 288, -1, 0x1E, 7,
    /* 32 */ 1, 75, 80, 1000, 100, 130, -1, -1, -1, -1, 1, 0.05f, 0.3f,
             21, 0, 8, 5, 0, 8, 5, 25, 289, -1, 0x4C0, 7,
    /* 33 */ 1, 75, 30, 1000, 500, 140, -1, -1, -1, -1, 1.1f, 0.05f, 0.3f,
             21, 0, 99, 30, 0, 99, 48, 25, 290, 294, 0x4C0, 7,
};

namespace {

// Passing this check and the next keeps the index into the defaults in bounds and lets both
// numbers fit the single bytes of a message entry.
bool IsTableWeapon(int32_t weapon) { return weapon >= 0 && weapon < kWeaponDataWeaponCount; }
// Fields count from 1, so 0 is refused and 25 is accepted.
bool IsTableField(int32_t field) { return field >= 1 && field <= kWeaponDataFieldCount; }

// No field number is below INT32_MIN, so the search lands on the weapon's lowest field. For a
// weapon without overrides it lands on the next weapon's first entry, or on the end.
WeaponDataMap::iterator FirstOfWeapon(int32_t weapon)
{
    return g_WeaponData.lower_bound({weapon, INT32_MIN});
}

}  // namespace

bool CWeaponData::Set(int32_t weapon, int32_t field, double value)
{
    if (!IsTableWeapon(weapon) || !IsTableField(field))
        return false;
    // Encoded once, so the stored value and the sent one cannot differ. Get returns what survives
    // the encoding: 5.9 set in an integer field reads back as 5.
    uint32_t encoded = Encode(field, value);
    g_WeaponData[{weapon, field}] = encoded;
    SendEntry(kAllPlayers, static_cast<uint8_t>(weapon), static_cast<uint8_t>(field), encoded);
    return true;
}

double CWeaponData::Get(int32_t weapon, int32_t field)
{
    // The ids need no check here: Set stores only table ids, so any other pair misses and
    // GetDefault answers 0.0.
    auto it = g_WeaponData.find({weapon, field});
    if (it != g_WeaponData.end())
        return Decode(field, it->second);
    return GetDefault(weapon, field);
}

bool CWeaponData::IsSet(int32_t weapon, int32_t field)
{
    // Looks for the key alone; the stored value plays no part.
    return g_WeaponData.count({weapon, field}) != 0;
}

bool CWeaponData::ResetField(int32_t weapon, int32_t field)
{
    auto it = g_WeaponData.find({weapon, field});
    if (it == g_WeaponData.end())
        return true;
    // The flag added to the field number marks the entry as a reset rather than a new value. The
    // key was found in the map, so weapon and field are already known to be in range.
    SendEntry(kAllPlayers, static_cast<uint8_t>(weapon),
              static_cast<uint8_t>(field + kWeaponDataResetFlag), kWeaponDataResetValue);
    g_WeaponData.erase(it);
    return true;
}

bool CWeaponData::ResetWeapon(int32_t weapon)
{
    auto first = FirstOfWeapon(weapon);
    auto last = first;
    // The map is ordered by weapon first, so the weapon's entries are adjacent. With (5,2), (5,9)
    // and (7,1) stored, weapon 5 spans the first two; weapon 6 starts and stops at (7,1), an empty
    // range.
    while (last != g_WeaponData.end() && last->first.first == weapon)
        ++last;
    if (first == last)
        return true;
    g_WeaponData.erase(first, last);
    // One entry covers all the weapon's fields, however many were erased. An unknown weapon never
    // gets this far, because its range is empty.
    SendEntry(kAllPlayers, static_cast<uint8_t>(weapon), kWeaponDataEveryField,
              kWeaponDataResetValue);
    return true;
}

void CWeaponData::ResetAll()
{
    g_WeaponData.clear();
    // Both wildcards together stand for the whole table, so the overrides need not be listed one
    // by one.
    SendEntry(kAllPlayers, kWeaponDataEveryWeapon, kWeaponDataEveryField, kWeaponDataResetValue);
}

double CWeaponData::GetDefault(int32_t weapon, int32_t field)
{
    // Without the field check, weapon 0 with field 26 would read index 25, which is field 1 of
    // weapon 1, and field 0 would read index -1.
    if (!IsTableWeapon(weapon) || !IsTableField(field))
        return 0.0;
    // Weapon 17, field 4 gives 17 * 25 + 3 = 428, the 450 in row 17. The largest index is 33 * 25
    // + 24 = 849, the last of the 850 values.
    return g_adWeaponDataDefaults[weapon * kWeaponDataFieldCount + field - 1];
}

bool CWeaponData::IsIntegerField(int32_t field)
{
    // The list cannot be read off the defaults: fields 15 to 21 are whole in each row and still
    // travel as floats. Changing a case changes the meaning of stored and sent values alike.
    switch (field) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
    case 14:
    case 22:
    case 23:
    case 24:
    case 25:
        return true;
    default:
        return false;
    }
}

uint32_t CWeaponData::Encode(int32_t field, double value)
{
    // The field number alone picks the form, so a value must be decoded with the field it was
    // encoded for. In float field 2, 1.5 becomes 0x3FC00000.
    return EncodeRuleValue(IsIntegerField(field), value);
}

double CWeaponData::Decode(int32_t field, uint32_t value)
{
    return DecodeRuleValue(IsIntegerField(field), value);
}

void CWeaponData::SendEntry(uint32_t player, uint8_t weapon, uint8_t field, uint32_t value)
{
    MsgWeaponData msg;
    msg.Add(weapon, field, value);
    SendRecord(player, MSG_WEAPON_DATA, msg);
}

void CWeaponData::SendMap(uint32_t player, const WeaponDataMap& map)
{
    // The messages are all built before the first is sent, which keeps the packing usable without
    // a network.
    std::vector<MsgWeaponData> messages;
    BuildMapMessages(map, &messages);
    for (const MsgWeaponData& msg : messages)
        SendRecord(player, MSG_WEAPON_DATA, msg);
}

void CWeaponData::SendAllTo(uint32_t player)
{
    // Only a shortcut: an empty map would yield no messages anyway.
    if (g_WeaponData.empty())
        return;
    SendMap(player, g_WeaponData);
}

void CWeaponData::BuildMapMessages(const WeaponDataMap& map, std::vector<MsgWeaponData>* out)
{
    for (const auto& [key, value] : map) {
        // A message is opened only when an entry is waiting for it, so none is left empty: 45
        // entries give messages of 20, 20 and 5. The list is appended to, not cleared, and a last
        // message with room left is filled first.
        if (out->empty() || out->back().IsFull())
            out->emplace_back();
        out->back().Add(static_cast<uint8_t>(key.first), static_cast<uint8_t>(key.second), value);
    }
}
