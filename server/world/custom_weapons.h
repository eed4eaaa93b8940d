// Weapon slots and base weapons, stock and custom. Custom weapons 100..249
// come from files in the content store's "weapons/" folder, registered once
// at start-up from their names alone; nothing changes them afterwards.
// Main thread only.
#pragma once

#include <cstdint>

class CNetFileList;

// Inventory slots are 0..9; every slot array of a player has this many
// entries.
constexpr int32_t kWeaponSlotCount = 10;
// What GetSlotForWeapon answers for a weapon that belongs to no slot. Never
// an index: check with IsWeaponSlot first.
constexpr int32_t kNoWeaponSlot = 10;
// What GetBaseWeapon answers for a custom id that is not registered.
constexpr int32_t kNoBaseWeapon = -1;

constexpr int32_t kFirstCustomWeapon = 100;
constexpr int32_t kLastCustomWeapon = 249;
constexpr int32_t kCustomWeaponCount = kLastCustomWeapon - kFirstCustomWeapon + 1;

// Free until the loader registers the id, also before InitCustomWeapons.
struct CustomWeapon {
    int32_t m_nSlot = kNoWeaponSlot;        // 0..9 once registered
    int32_t m_nBaseWeapon = kNoBaseWeapon;  // 0..33, 80 or 81 once registered
};

// Index id - kFirstCustomWeapon.
extern CustomWeapon g_aCustomWeapons[kCustomWeaponCount];

// True for 0..9, the slots that may index a slot array.
inline bool IsWeaponSlot(int32_t slot) { return slot >= 0 && slot < kWeaponSlotCount; }

// Frees every custom weapon entry.
void InitCustomWeapons();
// Frees every entry, then registers one custom weapon per valid
// "weapons/w<id>_s<slot>_l<base>_<text>.7z" name of the store, first name
// (in the store's order) wins; logs each refused name.
void LoadCustomWeapons(const CNetFileList& store);
// Reads the w<id>_s<slot>_l<base>_ head of the file-name part of name.
// False when a part is missing or out of range; outputs read before the
// failure keep their values. The ".7z" ending is the caller's test.
bool ParseCustomWeaponName(const char* name, int32_t* id, int32_t* slot, int32_t* base);

// The weapon's inventory slot 0..9, or kNoWeaponSlot for a weapon without
// one (any unknown id, negative ones and unregistered custom ids included).
int32_t GetSlotForWeapon(int32_t weapon);
// A registered custom weapon's base weapon (kNoBaseWeapon while not
// registered); every other weapon is its own base.
int32_t GetBaseWeapon(int32_t weapon);
// The base weapon is one of the two sniper rifles (28, 29).
bool IsSniperWeapon(int32_t weapon);
