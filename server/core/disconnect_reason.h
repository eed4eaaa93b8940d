// Why a player leaves. The server itself uses the first three; the others
// arrive only in a client's quit message, and any other value a client sends
// passes through unchanged.
#pragma once

#include <cstdint>

enum DisconnectReason : uint8_t {
    DISCONNECT_TIMEOUT = 0,
    DISCONNECT_QUIT = 1,
    DISCONNECT_KICKED = 2,
    DISCONNECT_CRASHED = 3,
    DISCONNECT_PROBABLE_CHEATING = 4,
};

// The value of MSG_KICK_NOTICE, telling the client why it was removed.
enum KickNotice : uint8_t {
    KICK_NOTICE_KICKED = 0,
    KICK_NOTICE_BANNED = 1,
};
