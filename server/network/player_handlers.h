// A joined player's own messages that the player handles at once: his
// client's report and flag, the player list, chat, private messages,
// commands, the relayed events and the reported number.
#pragma once

#include <cstdint>

// MSG_CLIENT_REPORT (154): a text of at most 15000 bytes to the plugins; a
// longer one is dropped whole.
void HandleClientReport(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload,
                        uint32_t length);
// MSG_CLIENT_FLAG_ON (155) and MSG_CLIENT_FLAG_OFF (156).
void HandleClientFlagOn(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload,
                        uint32_t length);
void HandleClientFlagOff(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload,
                         uint32_t length);
// MSG_PLAYER_LIST_REQUEST (157): the list goes to the sender.
void HandlePlayerListRequest(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload,
                             uint32_t length);
// MSG_CHAT_MESSAGE (161), MSG_PRIVATE_MESSAGE (162) and MSG_COMMAND (163):
// texts cut to 511 bytes, through the plugins.
void HandleChatMessage(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload,
                       uint32_t length);
void HandlePrivateMessage(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload,
                          uint32_t length);
void HandleCommand(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload, uint32_t length);
// MSG_PLAYER_EVENT_168, MSG_PLAYER_EVENT_169 and MSG_PLAYER_EVENT_172: the
// bytes relayed unchanged to the players who see him.
void HandlePlayerEvent168(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload,
                          uint32_t length);
void HandlePlayerEvent169(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload,
                          uint32_t length);
void HandlePlayerEvent172(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload,
                          uint32_t length);
// MSG_REPORTED_NUMBER (185): stored. The one client message without the
// guard: from a connection that has not joined it finds no player and is
// dropped without a kick.
void HandleReportedNumber(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload,
                          uint32_t length);
