// The server's own log and chat lines go out through the plugin function
// table, the way the lines of plugins do.
#pragma once

#include <cstdint>

// Formats a line and logs it through the table's LogMessage (straight to the
// log while no table exists).
void ServerLogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats a chat line and sends it to every player through the table's
// SendClientMessage; nothing is sent while no table exists.
void ServerChatLine(uint32_t colour, const char* format, ...) __attribute__((format(printf, 2, 3)));
