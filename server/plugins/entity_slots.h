// The two shapes of most entity slots, for a kind whose lookup kFind takes
// the plugin's id and answers null when it names no entity (also before
// the core exists).
#pragma once

#include <cstdint>

// An action slot: act on the entity and 1, or 0 when the id names none.
template <auto kFind, typename Act>
uint32_t WithEntity(int32_t id, Act act)
{
    auto* entity = kFind(id);
    if (!entity)
        return 0;
    act(*entity);
    return 1;
}

// A getter slot: the accessor's value, or kNone when the id names no
// entity. The result type is the slot's.
template <auto kFind, auto kRead, auto kNone, typename Result>
Result EntityValue(int32_t id)
{
    const auto* entity = kFind(id);
    return entity ? static_cast<Result>((entity->*kRead)()) : static_cast<Result>(kNone);
}
