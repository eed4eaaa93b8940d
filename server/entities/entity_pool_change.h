// The kinds that the plugins' pool-change event reports, and the one point
// through which pools, entity destructors and the plain world tables raise
// it. The plugin host installs its dispatcher as the hook; until then (and
// in tests of single subsystems) the event goes nowhere.
#pragma once

#include <cstdint>

enum EntityPoolType : int32_t {
    ENTITY_POOL_NONE = 0,  // players: connect and disconnect events instead
    ENTITY_POOL_VEHICLE = 1,
    ENTITY_POOL_OBJECT = 2,
    ENTITY_POOL_PICKUP = 3,
    ENTITY_POOL_RADIO_STREAM = 4,
    ENTITY_POOL_SCREEN_IMAGE = 5,
    ENTITY_POOL_SCREEN_TEXT = 6,
    ENTITY_POOL_MARKER = 7,
    ENTITY_POOL_CHECKPOINT = 8,
    ENTITY_POOL_SPHERE = 9,
};

using EntityPoolChangeHook = void (*)(EntityPoolType type, int32_t id, bool deleted);

// Replaces the hook; null removes it.
void SetEntityPoolChangeHook(EntityPoolChangeHook hook);

// Raises the event (kind, id, 0 created / 1 deleted) through the hook;
// ENTITY_POOL_NONE raises nothing.
void RaiseEntityPoolChange(EntityPoolType type, int32_t id, bool deleted);
