/*
 * Forwards pool changes to a single hook, which runs to its end before the raiser continues.
 */
#include "entities/entity_pool_change.h"

namespace {
EntityPoolChangeHook s_pfnHook = nullptr;
}

void SetEntityPoolChangeHook(EntityPoolChangeHook hook) { s_pfnHook = hook; }

void RaiseEntityPoolChange(EntityPoolType type, int32_t id, bool deleted)
{
    if (type != ENTITY_POOL_NONE && s_pfnHook)
        s_pfnHook(type, id, deleted);
}
