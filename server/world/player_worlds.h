// What the world tables know of the players: which are live and which
// virtual worlds each can see. The player pool installs the source of the
// live players; until it does (and in tests of single tables that install
// their own), there is no live player, so nothing that goes to players by
// their worlds is sent and no single-player send finds its player.
#pragma once

#include <cstdint>

#include "shared/message_ids.h"

// A player's own world: this plus his id.
constexpr uint32_t kOwnWorldBase = 10000;
// Every world sees a marker of world 0.
constexpr uint32_t kEveryWorld = 0;

struct PlayerWorlds {
    uint32_t m_nPlayerId;
    uint32_t m_nWorld;
    uint32_t m_nSecondaryWorld;

    // The player sees things of this world: world 0, his world, his
    // secondary world, or his own world (his id + 10000).
    bool IsWorldCompatible(uint32_t world) const
    {
        return world == kEveryWorld || world == m_nWorld || world == m_nSecondaryWorld ||
               world == m_nPlayerId + kOwnWorldBase;
    }
    bool operator==(const PlayerWorlds& other) const = default;
};

// Fills out with the live players, newest first (at most kMaxConnectionSlots)
// and returns their count.
using LivePlayerSource = uint32_t (*)(PlayerWorlds* out);

// Replaces the source; null removes it.
void SetLivePlayerSource(LivePlayerSource source);
// The live players, newest first; 0 without a source.
uint32_t GetLivePlayers(PlayerWorlds (&out)[kMaxConnectionSlots]);
// True when the id names a live player.
bool IsLivePlayer(uint32_t playerId);
