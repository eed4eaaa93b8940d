// The connection lifecycle: RakNet's reports of a new and of an ended
// connection (local messages 146 and 145), the join handshake (152) that
// turns a connection into a player, and the player's own quit (153).
#pragma once

#include <cstdint>

// How long a new connection has to join.
constexpr uint32_t kJoinDeadlineMs = 2500;

// MSG_NET_CONNECTED (146): the connection may now join until the deadline.
void HandleNewConnection(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload,
                         uint32_t length);
// MSG_NET_DISCONNECTED (145): removes the player, as having quit for RakNet's
// disconnection notice (raw 21), as timed out for a lost connection (22).
void HandleConnectionLost(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload,
                          uint32_t length);
// MSG_JOIN_REQUEST (152): checks the request in a fixed order and creates
// the player, or refuses with a code in MSG_JOIN_REFUSED, a log line and a
// close with RakNet's notice. A request that ends before a part still to
// be checked is dropped; the join deadline then closes the connection.
void HandleJoin(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload, uint32_t length);
// MSG_QUIT (153): the player leaves with the reason he sent.
void HandleQuit(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload, uint32_t length);
