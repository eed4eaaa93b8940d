/*
 * Turns file names from the content store into a table of custom weapons and answers slot and
 * base-weapon queries for stock and custom ids alike. Loading frees the table, then parses each
 * listed name from left to right, and an entry is written only after the whole head has passed its
 * range tests. Stock slots come from a constant table, custom ones from the loaded entries, so
 * queries about custom ids give useful answers only after loading.
 */
#include "world/custom_weapons.h"

#include <cstdint>
#include <vector>

#include "core/log.h"
#include "shared/net_file_list.h"
#include "shared/text_util.h"

CustomWeapon g_aCustomWeapons[kCustomWeaponCount];

namespace {

constexpr int32_t kSniperRifle = 28;
constexpr int32_t kLaserSniperRifle = 29;

// Slot of each stock weapon 0..34.
constexpr int8_t kStockWeaponSlots[] = {
    0, 0,                             // 0, 1
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1,     // 2..11
    2, 2, 2, 2, 2,                    // 12..16
    3, 3,                             // 17, 18
    4, 4, 4,                          // 19..21
    5, 5, 5, 5,                       // 22..25
    6, 6,                             // 26, 27
    8, 8,                             // 28, 29
    7, 7, 7, 7,                       // 30..33
    9,                                // 34
};
constexpr int32_t kStockWeaponCount = sizeof(kStockWeaponSlots) / sizeof(kStockWeaponSlots[0]);
// Custom weapons may be based on the stock weapons up to 33 and on 80, 81.
constexpr uint32_t kLastStockBaseWeapon = 33;

bool IsCustomWeaponId(int32_t weapon)
{
    return weapon >= kFirstCustomWeapon && weapon <= kLastCustomWeapon;
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads optional white space, an optional sign and decimal digits at *pos,
// saturating at the signed 32-bit limits. Without a digit the value is 0 and
// *pos stays where the number was to start.
int32_t ReadNumber(const char** pos)
{
    const char* p = *pos;
    while (IsSpace(*p))
        ++p;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    if (*p < '0' || *p > '9')
        return 0;
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Digits past the limit are still consumed, but no longer added, so value cannot overflow
        // 64 bits. Saturating also keeps a huge number from wrapping into a valid range:
        // 4294967396, which is 2^32 + 100, reads as INT32_MAX and fails the id test instead of
        // passing as 100.
        if (value <= INT32_MAX)
            value = value * 10 + (*p - '0');
    }
    *pos = p;
    if (negative)
        return value > INT32_MAX ? INT32_MIN : static_cast<int32_t>(-value);
    return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

// The literal text at *pos, stepping over it.
bool Expect(const char** pos, const char* text)
{
    const char* p = *pos;
    for (; *text != '\0'; ++text, ++p) {
        // A name that ends early fails here too, since its terminator differs from the expected
        // character, and *pos is left unmoved.
        if (*p != *text)
            return false;
    }
    *pos = p;
    return true;
}

// Range tests on the number read as unsigned, so negative values fail.
bool InRange(int32_t value, uint32_t low, uint32_t high)
{
    // -1 becomes 4294967295, above every high bound used here.
    uint32_t u = static_cast<uint32_t>(value);
    return u >= low && u <= high;
}

bool IsValidBaseWeapon(int32_t base)
{
    return InRange(base, 0, kLastStockBaseWeapon) || InRange(base, 80, 81);
}

void RegisterCustomWeaponFile(const char* name)
{
    if (!StrEndsWithNoCase(name, ".7z"))
        return;
    int32_t id = 0;
    int32_t slot = 0;
    int32_t base = 0;
    if (!ParseCustomWeaponName(name, &id, &slot, &base)) {
        LogPrintf("[WEAPONS] Filename '%s' not in valid format for a custom weapon file.", name);
        return;
    }
    // The id is already known to be custom, so this tests its table entry, not the inventory slot:
    // w120_s5_l24_a.7z and w121_s5_l24_b.7z both register, while a second w120 is refused.
    if (GetSlotForWeapon(id) != kNoWeaponSlot) {
        LogPrintf("[WEAPONS] Error loading '%s' as weapon - slot already in use.", name);
        return;
    }
    g_aCustomWeapons[id - kFirstCustomWeapon] = CustomWeapon{slot, base};
}

}  // namespace

void InitCustomWeapons()
{
    for (CustomWeapon& weapon : g_aCustomWeapons)
        weapon = CustomWeapon{};
}

void LoadCustomWeapons(const CNetFileList& store)
{
    InitCustomWeapons();
    std::vector<const char*> names;
    store.ListByPrefix(&names, "weapons/");
    if (names.empty()) {
        LogPrintf("[WEAPONS] No custom weapons to load.");
        return;
    }
    for (const char* name : names)
        RegisterCustomWeaponFile(name);
}

bool ParseCustomWeaponName(const char* name, int32_t* id, int32_t* slot, int32_t* base)
{
    const char* p = GetFileNamePart(name);
    if (p == nullptr)
        p = name;
    if (!Expect(&p, "w"))
        return false;
    *id = ReadNumber(&p);
    if (!InRange(*id, kFirstCustomWeapon, kLastCustomWeapon) || !Expect(&p, "_s"))
        return false;
    *slot = ReadNumber(&p);
    if (!InRange(*slot, 0, kWeaponSlotCount - 1) || !Expect(&p, "_l"))
        return false;
    *base = ReadNumber(&p);
    // For weapons/w120_s5_l24_x.7z this point is reached with id 120, slot 5 and base 24. The
    // closing underscore is required, and the text after it is not examined.
    return IsValidBaseWeapon(*base) && Expect(&p, "_");
}

int32_t GetSlotForWeapon(int32_t weapon)
{
    if (weapon >= 0 && weapon < kStockWeaponCount)
        return kStockWeaponSlots[weapon];
    // Ids 100..249 map to entries 0..149; a free entry holds kNoWeaponSlot, so it needs no test of
    // its own.
    if (IsCustomWeaponId(weapon))
        return g_aCustomWeapons[weapon - kFirstCustomWeapon].m_nSlot;
    return kNoWeaponSlot;
}

int32_t GetBaseWeapon(int32_t weapon)
{
    if (IsCustomWeaponId(weapon))
        return g_aCustomWeapons[weapon - kFirstCustomWeapon].m_nBaseWeapon;
    return weapon;
}

bool IsSniperWeapon(int32_t weapon)
{
    int32_t base = GetBaseWeapon(weapon);
    // An unregistered custom id has base -1 and matches neither rifle.
    return base == kSniperRifle || base == kLaserSniperRifle;
}
