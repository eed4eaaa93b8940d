// The weapon data: 25 numbered fields for each stock weapon 0..33, built-in
// defaults and the plugins' overrides. Every override and reset is sent to
// all players in message 222; a joining player receives the overrides in
// force. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

struct MsgWeaponData;

constexpr int32_t kWeaponDataWeaponCount = 34;  // weapons 0..33
constexpr int32_t kWeaponDataFieldCount = 25;   // fields 1..25

// (weapon, field) to the encoded value, ordered by weapon, then field.
using WeaponDataMap = std::map<std::pair<int32_t, int32_t>, uint32_t>;

// The overrides in force; empty at start.
extern WeaponDataMap g_WeaponData;
// Row = weapon, column = field - 1; each an f32 value widened.
extern const double g_adWeaponDataDefaults[kWeaponDataWeaponCount * kWeaponDataFieldCount];

class CWeaponData {
public:
    // Stores the override and sends it to every player (also when the value
    // is unchanged). False, with nothing changed or sent, unless weapon is
    // 0..33 and field 1..25.
    static bool Set(int32_t weapon, int32_t field, double value);
    // The override decoded, else the built-in default (0.0 outside the table).
    static double Get(int32_t weapon, int32_t field);
    static bool IsSet(int32_t weapon, int32_t field);
    // Tells every player and removes the override when it is set; otherwise
    // nothing. Always true.
    static bool ResetField(int32_t weapon, int32_t field);
    // Removes every override of the weapon and tells every player when there
    // was one. Always true.
    static bool ResetWeapon(int32_t weapon);
    // Removes every override and tells every player, even when none was set.
    static void ResetAll();

    // 0.0 outside weapons 0..33 and fields 1..25.
    static double GetDefault(int32_t weapon, int32_t field);
    // Fields 1, 3..6, 14, 22..25 hold whole numbers; every other number a
    // float.
    static bool IsIntegerField(int32_t field);
    // Integer field: truncated toward zero to 64 bits, the low 32 bits kept
    // (NaN and values beyond the 64-bit range give 0). Float field: the f32
    // bit pattern.
    static uint32_t Encode(int32_t field, double value);
    static double Decode(int32_t field, uint32_t value);

    // One message 222 with one entry to the player, or to every player for
    // kAllPlayers. Nothing while there is no network manager.
    static void SendEntry(uint32_t player, uint8_t weapon, uint8_t field, uint32_t value);
    // The map in messages of up to 20 entries to the player; nothing for an
    // empty map.
    static void SendMap(uint32_t player, const WeaponDataMap& map);
    // Every override in force to a joining player; nothing when none is set.
    static void SendAllTo(uint32_t player);
    // The messages SendMap sends, in order.
    static void BuildMapMessages(const WeaponDataMap& map, std::vector<MsgWeaponData>* out);
};
