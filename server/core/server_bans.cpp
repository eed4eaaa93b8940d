// Kicks and bans: the connection side (close, per-connection state), the
// player side, and RakNet's ban list with its record in the ban list file.
#include "core/ban_list_file.h"
#include "core/disconnect_reason.h"
#include "core/log.h"
#include "core/server.h"
#include "entities/player_pool.h"
#include "shared/network_manager.h"

namespace {
// Room for a dotted address, as the player formats his own.
constexpr uint32_t kAddressTextSize = 20;
}  // namespace

void CServer::LoadBanList()
{
    if (!g_pNetworkManager)
        return;
    CBanListFile::ForEach([](const char* address) { g_pNetworkManager->AddToBanList(address); });
}

void CServer::BanIP(const char* address)
{
    if (!address)
        return;
    if (g_pNetworkManager)
        g_pNetworkManager->AddToBanList(address);
    // The file is read back word by word: a text that would not come back
    // as it went in holds for this run only.
    if (!CBanListFile::IsStorable(address)) {
        LogPrintf("Not saving the ban of '%s' to the ban list: an address there is 1 to 15 "
                  "digits, dots and '*'.",
                  address);
        return;
    }
    // Either way the ban holds for this run, as RakNet has it; a list that
    // cannot be opened at all stays unreported, as it always has.
    if (CBanListFile::Append(address) == CBanListFile::Result::Failed)
        LogPrintf("Failed to write the ban of address %s to the ban list; it holds until the "
                  "server stops.",
                  address);
}

void CServer::UnbanIP(const char* address)
{
    if (!address)
        return;
    if (g_pNetworkManager)
        g_pNetworkManager->RemoveFromBanList(address);
    switch (CBanListFile::Remove(address)) {
    case CBanListFile::Result::Saved:
        break;
    case CBanListFile::Result::NotSynced:
        LogPrintf("Unbanned address %s, but the ban list's folder could not be synced to disk.",
                  address);
        break;
    default:
        LogPrintf("Failed to unban address %s due to failure to rename banlist.\n", address);
    }
}

bool CServer::IsIPBanned(const char* address) const
{
    return g_pNetworkManager && address && g_pNetworkManager->IsBanned(address);
}

void CServer::KickPlayer(uint32_t id, bool silent)
{
    if (HasRemovablePlayer(id))
        RemoveKickedPlayer(id, !silent, KICK_NOTICE_KICKED);
    CloseAndForget(id, silent);
}

void CServer::BanPlayer(uint32_t id)
{
    if (HasRemovablePlayer(id)) {
        char address[kAddressTextSize];
        m_pPlayerPool->Get(id)->GetIPText(address, sizeof(address));
        BanIP(address);
        RemoveKickedPlayer(id, true, KICK_NOTICE_BANNED);
    }
    CloseAndForget(id, false);
}

// The server does not wait for RakNet to report a connection it closes: the
// index is free for a new connection at once.
void CServer::CloseAndForget(uint32_t id, bool silent)
{
    if (g_pNetworkManager)
        g_pNetworkManager->CloseConnection(id, silent);
    ForgetConnection(id);
}

// A player already leaving is not removed again: his first reason stays.
bool CServer::HasRemovablePlayer(uint32_t id) const
{
    CPlayer* player = m_pPlayerPool ? m_pPlayerPool->Get(id) : nullptr;
    return player && !player->IsPendingDelete();
}

void CServer::RemoveKickedPlayer(uint32_t id, bool sendNotice, uint8_t notice)
{
    if (sendNotice)
        m_pPlayerPool->Get(id)->SendKickNotice(notice);
    m_pPlayerPool->Delete(id, DISCONNECT_KICKED);
}
