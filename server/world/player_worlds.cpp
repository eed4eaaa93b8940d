/*
 * Holds the one replaceable function that lists the live players and asks it afresh on every call,
 * caching nothing.
 */
#include "world/player_worlds.h"

namespace {
LivePlayerSource s_pfnSource = nullptr;
}

void SetLivePlayerSource(LivePlayerSource source) { s_pfnSource = source; }

uint32_t GetLivePlayers(PlayerWorlds (&out)[kMaxConnectionSlots])
{
    if (!s_pfnSource)
        return 0;
    uint32_t count = s_pfnSource(out);
    // Callers loop up to this count over arrays of that size.
    return count < kMaxConnectionSlots ? count : kMaxConnectionSlots;
}

bool IsLivePlayer(uint32_t playerId)
{
    PlayerWorlds players[kMaxConnectionSlots];
    uint32_t count = GetLivePlayers(players);
    for (uint32_t i = 0; i < count; ++i) {
        if (players[i].m_nPlayerId == playerId)
            return true;
    }
    return false;
}
