// The guards that client-message handlers call first: a message from a
// connection in the wrong state is logged and the connection kicked
// silently (no kick notice, no RakNet disconnection notice; a joined
// player leaves as kicked), and the message is not processed.
#pragma once

#include <cstdint>

// Guard of the join message: true, with the connection kicked, unless the
// sender is connected and has not joined yet.
bool RejectUnexpectedJoin(uint32_t playerIndex);
// Guard of every other client message: true, with the connection kicked,
// unless the sender has joined.
bool RejectIfNotJoined(uint32_t playerIndex);
