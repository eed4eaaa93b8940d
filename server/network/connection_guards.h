// The guard that client-message handlers call first: a message from a
// connection in the wrong state is logged and the connection kicked
// silently, and the message is not processed.
#pragma once

#include <cstdint>

// True, with the connection kicked, unless the sender has joined.
bool RejectIfNotJoined(uint32_t playerIndex);
