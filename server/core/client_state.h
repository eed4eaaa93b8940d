// The core's state of each connection index, from RakNet's report of a new
// connection through the join to its end.
#pragma once

#include <cstdint>

enum ClientState : uint8_t {
    // No connection, or it was lost, kicked or banned.
    CLIENT_STATE_NONE = 0,
    // Connected; only the join message is accepted and the join deadline runs.
    CLIENT_STATE_CONNECTED = 1,
    // Joined: the player exists and every other client message is accepted.
    CLIENT_STATE_JOINED = 2,
};
