#include "network/admin_handlers.h"

#include <cstring>

#include "core/globals.h"
#include "core/log.h"
#include "core/server.h"
#include "network/admin_login_limit.h"
#include "network/handler_steps.h"
#include "shared/ip_text.h"
#include "shared/msg_client_texts.h"
#include "shared/msg_player_requests.h"
#include "shared/network_manager.h"

namespace {

constexpr uint32_t kLoggedInColour = 0xFFFFFFFF;
constexpr uint32_t kLoginFailedColour = 0xFFFFFF00;
constexpr uint32_t kPasswordSize = 64;

// Equal lengths and equal bytes, zeros inside the text included. The time
// taken depends only on the length of the attempt, not on where it first
// differs from the password.
bool EqualsInConstantTime(const char* attempt, uint32_t attemptLength, const char* secret,
                          uint32_t secretLength)
{
    if (secretLength == 0)
        return attemptLength == 0;
    uint32_t difference = attemptLength ^ secretLength;
    for (uint32_t i = 0; i < attemptLength; ++i) {
        uint32_t at = i < secretLength ? i : 0;
        difference |= static_cast<uint8_t>(attempt[i]) ^ static_cast<uint8_t>(secret[at]);
    }
    return difference == 0;
}

bool IsAdminPassword(const MsgAdminLogin& login)
{
    char password[kPasswordSize];
    g_pServer->GetAdminPassword(password, sizeof(password));
    uint32_t passwordLength = static_cast<uint32_t>(strnlen(password, sizeof(password)));
    return passwordLength > 0 &&
           EqualsInConstantTime(login.m_szText, login.m_nLength, password, passwordLength);
}

// The first refusal of a window names who is guessing, never what.
void LogLoginRefusal(const CPlayer& player)
{
    char address[kIPv4TextSize];
    player.GetIPText(address, sizeof(address));
    LogPrintf("Too many failed admin logins from player '%s' (%d) at %s; refusing further "
              "attempts for up to a minute.",
              player.GetName(), player.GetId(), address);
}

// Compared only within the bounds on wrong attempts, which a wrong one
// counts against.
bool TriesAdminPassword(const CPlayer& player, const MsgAdminLogin& login)
{
    CAdminLoginLimit& limit = g_pServer->GetAdminLoginLimit();
    const uint32_t id = player.GetId();
    const uint32_t address = g_pNetworkManager ? g_pNetworkManager->GetPlayerIP(id) : 0;
    const uint32_t now = g_pServer->GetTick();
    AdminLoginVerdict verdict = limit.Check(id, address, now);
    if (verdict == ADMIN_LOGIN_FIRST_REFUSAL)
        LogLoginRefusal(player);
    if (verdict != ADMIN_LOGIN_COMPARE)
        return false;
    if (IsAdminPassword(login))
        return true;
    limit.RecordWrong(id, address, now);
    return false;
}

// The sender is looked up and checked; his target need not exist.
template <class Act>
void HandleFromAdmin(uint32_t playerIndex, const uint8_t* payload, uint32_t length, Act&& act)
{
    HandleFromPlayer<MsgAdminTarget>(
        playerIndex, payload, length, 0, [&](CPlayer& admin, const MsgAdminTarget& target) {
            if (admin.IsAdmin())
                act(admin, target.m_nPlayerId);
        });
}

}  // namespace

// A flag set earlier stays after a failed attempt, also a refused one.
void HandleAdminLogin(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    HandleFromPlayer<MsgAdminLogin>(
        playerIndex, payload, length, 0, [](CPlayer& player, const MsgAdminLogin& login) {
            if (TriesAdminPassword(player, login)) {
                player.SetAdmin(1);
                g_pServer->SendClientMessage(player.GetId(), kLoggedInColour,
                                             "*> Logged in as an admin. <*");
            } else {
                g_pServer->SendClientMessage(player.GetId(), kLoginFailedColour,
                                             "*> Failed to log in as an admin. <*");
            }
        });
}

// The kick may remove the administrator himself: nothing touches him after.
void HandleAdminKick(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    HandleFromAdmin(playerIndex, payload, length, [](CPlayer& admin, uint8_t targetId) {
        if (CPlayer* target = FindPlayer(targetId))
            LogPrintf("Admin '%s' (%d) kicked player '%s' (%d).", admin.GetName(), admin.GetId(),
                      target->GetName(), target->GetId());
        g_pServer->KickPlayer(targetId, false);
    });
}

void HandleAdminBan(uint32_t playerIndex, uint32_t, const uint8_t* payload, uint32_t length)
{
    HandleFromAdmin(playerIndex, payload, length,
                    [](CPlayer&, uint8_t targetId) { g_pServer->BanPlayer(targetId); });
}
