// The table slots that work on the core object: before it exists (inside a
// plugin's entry point) they do nothing and answer 0.
#pragma once

#include <cstdint>

#include "core/globals.h"
#include "core/server.h"

template <typename Action>
uint32_t WithServer(Action action)
{
    if (!g_pServer)
        return 0;
    action(*g_pServer);
    return 1;
}
