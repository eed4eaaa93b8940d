// Table slots 125-232 and 349: players.
//
// Waiting for the player pool: every slot but the kicks and bans answers as
// for an id that names no player and changes nothing.
#include "core/globals.h"
#include "core/server.h"
#include "core/server_output.h"
#include "entities/player_pool.h"
#include "plugins/function_table.h"
#include "plugins/waiting_slot.h"

namespace {

// Kicks and bans act on the connection of the index whether or not it
// carries a player, so they answer 1 in every case once the core exists.
uint32_t KickPlayer(int32_t playerId)
{
    if (!g_pServer)
        return 0;
    uint32_t id = static_cast<uint32_t>(playerId);
    CPlayerPool* pool = g_pServer->GetPlayerPool();
    if (CPlayer* player = pool ? pool->Get(id) : nullptr)
        ServerLogLine("Kicking player '%s' at ID %d through scripts.\n", player->GetName(),
                      playerId);
    g_pServer->KickPlayer(id, false);
    return 1;
}

uint32_t BanPlayer(int32_t playerId)
{
    if (!g_pServer)
        return 0;
    g_pServer->BanPlayer(static_cast<uint32_t>(playerId));
    return 1;
}

template <void (CServer::*kAction)(const char*)>
uint32_t ActOnAddress(const char* address)
{
    if (!g_pServer || !address)
        return 0;
    (g_pServer->*kAction)(address);
    return 1;
}

uint32_t IsIPBanned(const char* address) { return g_pServer && g_pServer->IsIPBanned(address); }

// A text getter leaves an empty text for a missing player.
uint32_t NoPlayerText(int32_t, char* buffer, uint32_t size)
{
    if (buffer && size > 0)
        buffer[0] = '\0';
    return 0;
}

// A vector getter writes 0.0 through each pointer for a missing player.
uint32_t NoPlayerVector(int32_t, float* x, float* y, float* z)
{
    ZeroThrough({x, y, z});
    return 0;
}

}  // namespace

void FillPlayerFunctions(PluginFunctionTable& t)
{
    t.IsPlayerAdmin = Waiting<0>;
    t.SetPlayerAdmin = Waiting<0>;
    t.GetPlayerIP = NoPlayerText;
    t.KickPlayer = KickPlayer;
    t.BanPlayer = BanPlayer;
    t.BanIP = ActOnAddress<&CServer::BanIP>;
    t.UnbanIP = ActOnAddress<&CServer::UnbanIP>;
    t.IsIPBanned = IsIPBanned;
    t.GetPlayerIdFromName = Waiting<-1>;
    t.IsPlayerConnected = Waiting<0>;
    t.IsPlayerSpawned = Waiting<0>;
    t.IsPlayerStreamedForPlayer = Waiting<0>;
    t.GetPlayerKey = Waiting<0>;
    t.SetPlayerWorld = Waiting<0>;
    t.GetPlayerWorld = Waiting<0>;
    t.SetPlayerSecondaryWorld = Waiting<0>;
    t.GetPlayerSecondaryWorld = Waiting<0>;
    t.GetPlayerUniqueWorld = Waiting<0>;
    t.IsPlayerWorldCompatible = Waiting<0>;
    t.GetPlayerState = Waiting<0>;
    t.GetPlayerName = NoPlayerText;
    t.SetPlayerName = Waiting<0>;
    t.SetPlayerTeam = Waiting<0>;
    t.GetPlayerTeam = Waiting<0>;
    t.SetPlayerSkin = Waiting<0>;
    t.GetPlayerSkin = Waiting<0>;
    t.SetPlayerColour = Waiting<0>;
    t.GetPlayerColour = Waiting<0xFFFFFFFFu>;
    t.ForcePlayerSpawn = Waiting<0>;
    t.ForcePlayerSelect = Waiting<0>;
    t.ForceAllSelect = Waiting<0>;
    t.GivePlayerMoney = Waiting<0>;
    t.SetPlayerMoney = Waiting<0>;
    t.GetPlayerMoney = Waiting<0>;
    t.SetPlayerScore = Waiting<0>;
    t.GetPlayerScore = Waiting<0>;
    t.GetPlayerPing = Waiting<-1>;
    t.IsPlayerClientFlagSet = Waiting<0>;
    t.GetPlayerReportedNumber = Waiting<0>;
    t.GetPlayerUniqueId1 = NoPlayerText;
    t.GetPlayerClientByte = Waiting<0>;
    t.SetPlayerHealth = Waiting<0>;
    t.GetPlayerHealth = Waiting<0>;
    t.SetPlayerArmour = Waiting<0>;
    t.GetPlayerArmour = Waiting<0>;
    t.SetPlayerOptionByte = Waiting<0>;
    t.GetPlayerOptionByte = Waiting<0>;
    t.SetPlayerPosition = Waiting<0>;
    t.GetPlayerPosition = NoPlayerVector;
    t.SetPlayerSpeed = Waiting<0>;
    t.GetPlayerSpeed = NoPlayerVector;
    t.AddPlayerSpeed = Waiting<0>;
    t.SetPlayerHeading = Waiting<0>;
    t.GetPlayerHeading = Waiting<0>;
    t.SetPlayerAlpha = Waiting<0>;
    t.GetPlayerAlpha = Waiting<0>;
    t.GetPlayerSyncFlag0 = Waiting<0>;
    t.GetPlayerSyncFlag1 = Waiting<0>;
    t.GetPlayerAction = Waiting<-1>;
    t.GetPlayerGameKeys = Waiting<-1>;
    t.GetPlayerAim2 = Waiting<0>;
    t.GetPlayerAim1 = Waiting<0>;
    t.PutPlayerInVehicle = Waiting<0>;
    t.RemovePlayerFromVehicle = Waiting<0>;
    t.GetPlayerInVehicleStatus = Waiting<0>;
    t.GetPlayerInVehicleSlot = Waiting<-1>;
    t.GetPlayerVehicleId = Waiting<0>;
    t.SetPlayerOptionBit0 = Waiting<0>;
    t.GetPlayerOptionBit0 = Waiting<0>;
    t.SetPlayerOptionBit1 = Waiting<0>;
    t.GetPlayerOptionBit1 = Waiting<0>;
    t.SetPlayerOptionBit2 = Waiting<0>;
    t.GetPlayerOptionBit2 = Waiting<0>;
    t.SetPlayerOptionBit3 = Waiting<0>;
    t.GetPlayerOptionBit3 = Waiting<0>;
    t.SetPlayerOptionBit4 = Waiting<0>;
    t.GetPlayerOptionBit4 = Waiting<0>;
    t.SetPlayerOptionBit5 = Waiting<0>;
    t.GetPlayerOptionBit5 = Waiting<0>;
    t.SetPlayerOptionBit6 = Waiting<0>;
    t.GetPlayerOptionBit6 = Waiting<0>;
    t.SetPlayerOptionBit12 = Waiting<0>;
    t.GetPlayerOptionBit12 = Waiting<0>;
    t.SetPlayerOptionBit8 = Waiting<0>;
    t.GetPlayerOptionBit8 = Waiting<0>;
    t.SetPlayerOptionBit7 = Waiting<0>;
    t.GetPlayerOptionBit7 = Waiting<0>;
    t.GivePlayerWeapon = Waiting<0>;
    t.SetPlayerWeapon = Waiting<0>;
    t.GetPlayerWeapon = Waiting<0>;
    t.GetPlayerAmmo = Waiting<0>;
    t.SetPlayerWeaponSlot = Waiting<0>;
    t.GetPlayerWeaponSlot = Waiting<0>;
    t.GetPlayerWeaponAtSlot = Waiting<0>;
    t.GetPlayerAmmoAtSlot = Waiting<0>;
    t.RemovePlayerWeapon = Waiting<0>;
    t.RemoveAllWeapons = Waiting<0>;
    t.SetCameraPosition = Waiting<0>;
    t.RestoreCamera = Waiting<0>;
    t.IsCameraLocked = Waiting<0>;
    t.SendPlayerCodePair = Waiting<0>;
    t.SetPlayerClientByte = Waiting<0>;
    t.GetPlayerStandingOnVehicle = Waiting<-1>;
    t.GetPlayerStandingOnObject = Waiting<-1>;
    t.IsPlayerAway = Waiting<0>;
    t.GetPlayerSpectateTarget = Waiting<0>;
    t.SetPlayerSpectateTarget = Waiting<0>;
    t.SendServerAddress = Waiting<0>;
    t.GetPlayerUniqueId2 = NoPlayerText;
}
