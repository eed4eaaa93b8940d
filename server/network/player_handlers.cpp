/*
 * Turns a joined player's simple messages into calls on his player object or on the plugins. Each
 * handler but the last gives HandleFromPlayer the message type, the steps to take and a lambda,
 * which receives the player and the decoded record. The steps say whether the player is locked
 * around the call: chat, commands, the list and two of the relayed events ask for it, the others
 * pass 0. The reported number takes a path of its own, without that helper.
 */
#include "network/player_handlers.h"

#include "core/globals.h"
#include "network/handler_steps.h"
#include "plugins/plugin_manager.h"
#include "shared/msg_client_texts.h"
#include "shared/msg_player_requests.h"

// The event reaches every plugin, also after one of them has removed him;
// the event holds him itself.
void HandleClientReport(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    // The plugin manager is tested because it may be absent, and the report then ends here. The
    // text stays owned by the decoded record, so the plugins get a pointer borrowed for the call.
    HandleFromPlayer<MsgClientReport>(
        playerIndex, payload, length, 0, [](CPlayer& player, const MsgClientReport& report) {
            if (g_pPluginManager)
                g_pPluginManager->OnClientReport(player.GetId(), report.m_pText.get());
        });
}

// The flag holds him across its own event.
void HandleClientFlagOn(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    HandleFromPlayer<MsgNoPayload>(
        playerIndex, payload, length, 0,
        [](CPlayer& player, const MsgNoPayload&) { player.SetClientFlag(1); });
}

// The counterpart of the flag-on handler. Neither message carries a value: the identifier alone
// decides between 1 and 0.
void HandleClientFlagOff(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    HandleFromPlayer<MsgNoPayload>(
        playerIndex, payload, length, 0,
        [](CPlayer& player, const MsgNoPayload&) { player.SetClientFlag(0); });
}

// No lock is taken by the player method's caller other than through STEP_HOLD_PLAYER, so that step
// has to stay.
void HandlePlayerListRequest(uint32_t playerIndex, uint32_t, const uint8_t* payload,
                             uint32_t length)
{
    HandleFromPlayer<MsgNoPayload>(
        playerIndex, payload, length, STEP_HOLD_PLAYER,
        [](CPlayer& player, const MsgNoPayload&) { player.SendPlayerList(); });
}

// The text goes on as decoded. The player, not this handler, runs it through the plugins and sends
// it out.
void HandleChatMessage(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    HandleFromPlayer<MsgChatText>(
        playerIndex, payload, length, STEP_HOLD_PLAYER,
        [](CPlayer& player, const MsgChatText& chat) { player.SendChat(chat.m_szText); });
}

// A target id that names no player reaches the player as null, and he tells
// the sender so.
void HandlePrivateMessage(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    // The hold step covers the sender only. The target is looked up inside the lambda, once the
    // sender is known to be a player.
    HandleFromPlayer<MsgPrivateMessage>(
        playerIndex, payload, length, STEP_HOLD_PLAYER,
        [](CPlayer& player, const MsgPrivateMessage& message) {
            player.SendPrivateMessage(FindPlayer(message.m_nTargetId), message.m_Text.m_szText);
        });
}

// Shares the chat message's record, so a command is cut at the same length as a chat line. Only
// the identifier tells the two apart.
void HandleCommand(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    HandleFromPlayer<MsgChatText>(
        playerIndex, payload, length, STEP_HOLD_PLAYER,
        [](CPlayer& player, const MsgChatText& command) {
            player.ProcessCommand(command.m_szText);
        });
}

void HandlePlayerEvent168(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    HandleFromPlayer<MsgClientEvent168>(
        playerIndex, payload, length, STEP_HOLD_PLAYER,
        [](CPlayer& player, const MsgClientEvent168& event) {
            player.RelayEvent168(event.m_nFirst, event.m_nSecond);
        });
}

// The value goes first and the pair after it, unlike event 168, which has the pair alone.
void HandlePlayerEvent169(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    HandleFromPlayer<MsgClientEvent169>(
        playerIndex, payload, length, STEP_HOLD_PLAYER,
        [](CPlayer& player, const MsgClientEvent169& event) {
            player.RelayEvent169(event.m_nValue, event.m_nFirst, event.m_nSecond);
        });
}

// Passes no steps, unlike the other two relayed events, so the player is not locked from here.
void HandlePlayerEvent172(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    HandleFromPlayer<MsgClientEvent172>(
        playerIndex, payload, length, 0, [](CPlayer& player, const MsgClientEvent172& event) {
            player.RelayEvent172(event.m_nFirst, event.m_nSecond, event.m_nThird);
        });
}

void HandleReportedNumber(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    // The payload is decoded before the player is looked up, and a failed read ends the handler
    // with nothing stored.
    MsgReportedNumber number{};
    if (!ReadPayload(payload, length, &number))
        return;
    if (CPlayer* player = FindPlayer(playerIndex))
        player->SetReportedNumber(number.m_fValue);
}
