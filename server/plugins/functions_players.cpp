// Table slots 125-232 and 349: players.
//
// Each slot looks the player up by id and calls one player operation. An id
// outside 0-99, a free slot, or a call before the core exists (inside an
// entry point) names no player: the slot changes nothing and answers its
// failure value. A player pending delete is still found; his setters then
// do nothing, and the slot still answers 1.
#include <cmath>
#include <cstring>

#include "core/globals.h"
#include "core/safe_str.h"
#include "core/server.h"
#include "core/server_output.h"
#include "entities/object.h"
#include "entities/player_pool.h"
#include "entities/vehicle_pool.h"
#include "plugins/entity_slots.h"
#include "plugins/find_player.h"
#include "plugins/function_table.h"
#include "plugins/out_params.h"
#include "shared/network_manager.h"
#include "streaming/streamer.h"

namespace {

// The id of SendServerAddress that means every player.
constexpr int32_t kEveryPlayer = -1;

// Plugins pass switches as any whole number.
uint8_t Switch(int32_t value) { return value != 0 ? 1 : 0; }

// Fixes FindPlayer as the lookup for the setters below. The 1 answered says that the player was
// found; whether the action changed something is not reported.
template <typename Act>
uint32_t WithPlayer(int32_t playerId, Act act)
{
    return WithEntity<FindPlayer>(playerId, act);
}

// kNone is 0 unless a slot names another failure value, as GetPlayerColour does with 0xFFFFFFFF.
// Result is deduced from the slot that the instance is assigned to.
template <auto kRead, auto kNone = 0, typename Result>
Result PlayerValue(int32_t playerId)
{
    return EntityValue<FindPlayer, kRead, kNone, Result>(playerId);
}

// Text getters: the buffer holds an empty text first, so a missing player
// leaves it empty; a null buffer or a size of 0 gets nothing.
void ClearText(char* buffer, uint32_t size)
{
    if (buffer && size > 0)
        buffer[0] = '\0';
}

// One body for the name and both unique ids, which differ only in the accessor kText. The text is
// copied out, so a plugin is not left holding a pointer into the player.
template <auto kText>
uint32_t PlayerText(int32_t playerId, char* buffer, uint32_t size)
{
    ClearText(buffer, size);
    const CPlayer* player = FindPlayer(playerId);
    if (!player)
        return 0;
    // A null buffer skips the copy but still answers 1, so the slot can also serve to ask whether
    // the player exists.
    if (buffer)
        SafeStrCopy(buffer, (player->*kText)(), size);
    return 1;
}

// Separate from PlayerText because GetIPText writes into the buffer itself instead of handing back
// a text to copy.
uint32_t GetPlayerIP(int32_t playerId, char* buffer, uint32_t size)
{
    ClearText(buffer, size);
    const CPlayer* player = FindPlayer(playerId);
    if (!player)
        return 0;
    player->GetIPText(buffer, size);
    return 1;
}

// Position and speed: through every pointer given; 0.0 for no player.
template <auto kVector>
uint32_t PlayerVector(int32_t playerId, float* x, float* y, float* z)
{
    const CPlayer* player = FindPlayer(playerId);
    if (!player) {
        // A plugin that ignores the answer then reads 0.0 and not leftovers. PlayerAim differs:
        // for a missing player it leaves the outputs as they were.
        ZeroThrough({x, y, z});
        return 0;
    }
    WriteVector(*(player->*kVector)(), x, y, z);
    return 1;
}

// The aim vectors are written only when x is given; a null y or z is
// skipped rather than written through.
template <auto kVector>
uint32_t PlayerAim(int32_t playerId, float* x, float* y, float* z)
{
    const CPlayer* player = FindPlayer(playerId);
    if (!player)
        return 0;
    if (x)
        WriteVector(*(player->*kVector)(), x, y, z);
    return 1;
}

// Slots 125-146: identity, connection, worlds and name.

uint32_t SetPlayerAdmin(int32_t playerId, int32_t admin)
{
    // Switch compares with 0 instead of cutting to a byte, so 256 still means on; a plain cast
    // would make it 0.
    return WithPlayer(playerId, [&](CPlayer& p) { p.SetAdmin(Switch(admin)); });
}

// Kicks and bans act on the connection of the index whether or not it
// carries a player, so they answer 1 in every case once the core exists.
uint32_t KickPlayer(int32_t playerId)
{
    if (!g_pServer)
        return 0;
    // The line is written before the kick, while the player and his name can still be read; a
    // connection without a player is kicked unlogged.
    if (const CPlayer* player = FindPlayer(playerId))
        ServerLogLine("Kicking player '%s' at ID %d through scripts.\n", player->GetName(),
                      playerId);
    g_pServer->KickPlayer(static_cast<uint32_t>(playerId), false);
    return 1;
}

uint32_t BanPlayer(int32_t playerId)
{
    if (!g_pServer)
        return 0;
    g_pServer->BanPlayer(static_cast<uint32_t>(playerId));
    return 1;
}

// Which member of the server runs is a template argument, so banning and unbanning an address
// share the tests for a missing core and a null text. The answer 1 says that the call was made,
// not that it changed something.
template <void (CServer::*kAction)(const char*)>
uint32_t ActOnAddress(const char* address)
{
    if (!g_pServer || !address)
        return 0;
    (g_pServer->*kAction)(address);
    return 1;
}

uint32_t IsIPBanned(const char* address) { return g_pServer && g_pServer->IsIPBanned(address); }

// Exact, case included, unlike the name test of joins and renames.
int32_t GetPlayerIdFromName(const char* name)
{
    if (!name)
        return -1;
    // Ids are tried upwards from 0 and the first match wins. Free slots give null and are passed
    // over; before the core exists every lookup is null, so the loop runs out and the answer is
    // -1.
    for (int32_t id = 0; id < static_cast<int32_t>(CPlayerPool::kSlots); ++id) {
        const CPlayer* player = FindPlayer(id);
        if (player && strcmp(player->GetName(), name) == 0)
            return id;
    }
    return -1;
}

uint32_t IsPlayerConnected(int32_t playerId) { return FindPlayer(playerId) ? 1 : 0; }

uint32_t IsPlayerStreamedForPlayer(int32_t seenPlayerId, int32_t playerId)
{
    const CPlayer* seen = FindPlayer(seenPlayerId);
    const CPlayer* viewer = FindPlayer(playerId);
    const CStreamer* streamer = g_pServer ? g_pServer->GetStreamer() : nullptr;
    // The slot names the seen player first but the streamer takes the viewer first, so the two
    // change places here.
    return seen && viewer && streamer && streamer->IsPlayerStreamed(viewer, seen) ? 1 : 0;
}

uint32_t SetPlayerWorld(int32_t playerId, int32_t world)
{
    // The world goes on at full width because the setter clamps it. Cut to 16 bits first, 65536
    // would arrive as 0 and the clamp could not tell.
    return WithPlayer(playerId, [&](CPlayer& p) { p.SetWorld(world); });
}

uint32_t SetPlayerSecondaryWorld(int32_t playerId, int32_t world)
{
    // Cut to 16 bits, without the clamp of the main world.
    return WithPlayer(playerId,
                      [&](CPlayer& p) { p.SetSecondaryWorld(static_cast<uint16_t>(world)); });
}

uint32_t IsPlayerWorldCompatible(int32_t playerId, int32_t world)
{
    const CPlayer* player = FindPlayer(playerId);
    return player && player->IsWorldCompatible(static_cast<uint32_t>(world)) ? 1 : 0;
}

uint32_t SetPlayerName(int32_t playerId, const char* name)
{
    CPlayer* player = FindPlayer(playerId);
    // Unlike the setters built on WithPlayer, this answers what the operation itself reports, so a
    // name that SetName refuses gives 0, just like a missing player or a null name. The null test
    // must come before the call.
    return player && name && player->SetName(name) ? 1 : 0;
}

// Slots 147-165: looks, money, score and what the client reported.

uint32_t SetPlayerTeam(int32_t playerId, uint8_t team)
{
    return WithPlayer(playerId, [&](CPlayer& p) { p.SetTeam(team, true); });
}

uint32_t SetPlayerSkin(int32_t playerId, uint8_t skin)
{
    return WithPlayer(playerId, [&](CPlayer& p) { p.SetSkin(skin, true); });
}

uint32_t SetPlayerColour(int32_t playerId, uint32_t colour)
{
    return WithPlayer(playerId, [&](CPlayer& p) { p.SetColour(colour, true); });
}

uint32_t GivePlayerMoney(int32_t playerId, int32_t amount)
{
    return WithPlayer(playerId, [&](CPlayer& p) {
        // Wraps around as the 32-bit sum does.
        uint32_t sum = static_cast<uint32_t>(p.GetMoney()) + static_cast<uint32_t>(amount);
        // Added as unsigned numbers because signed overflow is undefined in C++. 2147483647 plus 1
        // gives 2147483648, which reads as -2147483648 after the cast; 100 plus -30 wraps round to
        // 70, so negative amounts take money away.
        p.SetMoney(static_cast<int32_t>(sum), true);
    });
}

uint32_t SetPlayerMoney(int32_t playerId, int32_t money)
{
    return WithPlayer(playerId, [&](CPlayer& p) { p.SetMoney(money, true); });
}

uint32_t SetPlayerScore(int32_t playerId, int32_t score)
{
    return WithPlayer(playerId, [&](CPlayer& p) { p.SetScore(score); });
}

int32_t GetPlayerPing(int32_t playerId)
{
    const CPlayer* player = FindPlayer(playerId);
    // The ping comes from the network manager and not from the player, so both must exist. -1
    // keeps a failure apart from a measured 0.
    if (!player || !g_pNetworkManager)
        return -1;
    return g_pNetworkManager->GetPlayerPing(player->GetId());
}

// Slots 166-186: health, armour, the option byte, movement and what the
// last synchronisation carried.

// Health and armour are bytes: the value truncated toward zero, then its
// low 8 bits (-1.0 gives 255, 256.0 gives 0). A value that is no number at
// all gives 0 rather than an undefined conversion.
uint8_t LowByteOfWhole(float value)
{
    // Covers NaN and both infinities: fmod would make NaN of each of them.
    if (!std::isfinite(value))
        return 0;
    // fmod is exact and keeps the sign of its first argument, so low lies between -255 and 255.
    // For 300.7 the steps are 300, then 44; for -1.5 they are -1, then -1.
    double low = std::fmod(std::trunc(static_cast<double>(value)), 256.0);
    // A negative remainder moves up by 256, so -1 becomes 255 and -255 becomes 1. -256.0 leaves a
    // negative zero, which is not below 0 and gives 0. The cast thus sees 0 to 255.
    return static_cast<uint8_t>(low < 0 ? low + 256.0 : low);
}

// Fractions are dropped, not rounded: 99.9 reaches SetHealth as 99, and 0.5 as 0. A plugin has to
// keep its values within 0 to 255 if it does not want them wrapped.
uint32_t SetPlayerHealth(int32_t playerId, float health)
{
    return WithPlayer(playerId, [&](CPlayer& p) { p.SetHealth(LowByteOfWhole(health), true); });
}

uint32_t SetPlayerArmour(int32_t playerId, float armour)
{
    return WithPlayer(playerId, [&](CPlayer& p) { p.SetArmour(LowByteOfWhole(armour), true); });
}

uint32_t SetPlayerOptionByte(int32_t playerId, uint8_t value)
{
    return WithPlayer(playerId, [&](CPlayer& p) { p.SetOptionByte(value); });
}

uint32_t SetPlayerPosition(int32_t playerId, float x, float y, float z)
{
    return WithPlayer(playerId, [&](CPlayer& p) { p.SetPosition(x, y, z, true); });
}

uint32_t SetPlayerSpeed(int32_t playerId, float x, float y, float z)
{
    return WithPlayer(playerId, [&](CPlayer& p) { p.SetSpeed(x, y, z, true); });
}

uint32_t AddPlayerSpeed(int32_t playerId, float x, float y, float z)
{
    return WithPlayer(playerId, [&](CPlayer& p) { p.AddSpeed(x, y, z, true); });
}

uint32_t SetPlayerHeading(int32_t playerId, float heading)
{
    return WithPlayer(playerId, [&](CPlayer& p) { p.SetHeading(heading, true); });
}

uint32_t SetPlayerAlpha(int32_t playerId, int32_t alpha, int32_t fadeTime)
{
    return WithPlayer(playerId, [&](CPlayer& p) { p.SetAlpha(alpha, fadeTime); });
}

template <uint8_t kBit>
uint32_t GetSyncFlag(int32_t playerId)
{
    const CPlayer* player = FindPlayer(playerId);
    return player && (player->GetSyncFlags() & kBit) ? 1 : 0;
}

// Slots 189-211: vehicle entry and the option bits.

CVehicle* FindVehicle(int32_t vehicleId)
{
    CVehiclePool* pool = g_pServer ? g_pServer->GetVehiclePool() : nullptr;
    return pool ? pool->Get(vehicleId) : nullptr;
}

int32_t PutPlayerInVehicle(int32_t playerId, int32_t vehicleId, int32_t slot, int32_t makeRoom,
                           int32_t direct)
{
    CPlayer* player = FindPlayer(playerId);
    CVehicle* vehicle = FindVehicle(vehicleId);
    return player && vehicle ? player->PutInVehicle(*vehicle, slot, makeRoom, direct) : 0;
}

// Put on foot where he is, which takes him out with its message, then
// released; his exit event may remove him in between.
uint32_t RemovePlayerFromVehicle(int32_t playerId)
{
    CPlayer* player = FindPlayer(playerId);
    if (!player || player->GetVehicleEntryState() == VEHICLE_ENTRY_NONE)
        return 0;
    // Keeps the player object in being until the function returns. Without it, an exit event that
    // removes him could leave the IsPendingDelete test below reading an object that is gone.
    ScopedEntityLock hold(player);
    player->SetPositionVec(*player->GetPosition(), true);
    // A player removed by his own exit event is left alone from here on, and the slot still
    // answers 1.
    if (!player->IsPendingDelete())
        player->ReleaseVehicle(true);
    return 1;
}

int32_t GetPlayerStandingOnVehicle(int32_t playerId)
{
    const CPlayer* player = FindPlayer(playerId);
    const CVehicle* vehicle = player ? player->GetStandingOnVehicle() : nullptr;
    return vehicle ? vehicle->GetId() : -1;
}

int32_t GetPlayerInVehicleSlot(int32_t playerId)
{
    const CPlayer* player = FindPlayer(playerId);
    // The state has to be tested before the seat, because the seat value kDriverOrNoSeat stands
    // for the driver and for nobody alike. Without the test a player on foot would answer 0, the
    // driver's slot.
    if (!player || player->GetVehicleEntryState() == VEHICLE_ENTRY_NONE)
        return -1;
    uint8_t seat = player->GetEntrySeat();
    // Slot 0 is the driver, and the other seats move up by one to make room: seat byte 0 answers
    // 1, and 2 answers 3.
    return seat == kDriverOrNoSeat ? 0 : seat + 1;
}

template <uint16_t kMask>
uint32_t SetOptionBit(int32_t playerId, int32_t enable)
{
    return WithPlayer(playerId, [&](CPlayer& p) { p.SetOption(kMask, Switch(enable)); });
}

template <uint16_t kMask>
uint32_t GetOptionBit(int32_t playerId)
{
    const CPlayer* player = FindPlayer(playerId);
    return player && player->HasOption(kMask) ? 1 : 0;
}

// Bit 0x0100 the other way round, as the server's new-player setting of
// this bit: on means the bit is clear.
uint32_t SetOptionBit8(int32_t playerId, int32_t enable)
{
    // With enable 1 the comparison is false and the bit is cleared; with 0 it is true and the bit
    // is set.
    return WithPlayer(playerId, [&](CPlayer& p) { p.SetOption(kOptionBit8, enable == 0); });
}

uint32_t GetOptionBit8(int32_t playerId)
{
    const CPlayer* player = FindPlayer(playerId);
    // The player test comes first so that the inversion applies to a player who exists; a missing
    // one answers 0 and does not read as on.
    return player && !player->HasOption(kOptionBit8) ? 1 : 0;
}

// Slots 214-219: weapons held.

int32_t GetPlayerAmmo(int32_t playerId)
{
    const CPlayer* player = FindPlayer(playerId);
    // Asks for the slot in hand first and then for that slot's ammunition, so it agrees with
    // GetPlayerAmmoAtSlot called for GetPlayerWeaponSlot's answer.
    return player ? player->GetSlotAmmo(player->GetWeaponSlot()) : 0;
}

uint32_t GetPlayerWeaponAtSlot(int32_t playerId, int32_t slot)
{
    const CPlayer* player = FindPlayer(playerId);
    return player ? player->GetSlotWeapon(static_cast<uint32_t>(slot)) : 0;
}

int32_t GetPlayerAmmoAtSlot(int32_t playerId, int32_t slot)
{
    const CPlayer* player = FindPlayer(playerId);
    return player ? player->GetSlotAmmo(static_cast<uint32_t>(slot)) : 0;
}

// Slots 222-232 and 349: camera, plugin bytes, away, spectating and the
// server address.

uint32_t SetCameraPosition(int32_t playerId, float posX, float posY, float posZ, float lookX,
                           float lookY, float lookZ)
{
    return WithPlayer(playerId, [&](CPlayer& p) {
        CVector position(posX, posY, posZ);
        // The position goes first and the point looked at second; both are vectors, so the
        // compiler would not notice an exchange.
        p.SetCamera(position, CVector(lookX, lookY, lookZ));
    });
}

uint32_t RestoreCamera(int32_t playerId)
{
    return WithPlayer(playerId, [](CPlayer& p) { p.RestoreCamera(); });
}

uint32_t SendPlayerCodePair(int32_t playerId, int32_t code1, int32_t code2)
{
    return WithPlayer(playerId, [&](CPlayer& p) {
        // Both codes are cut to their low byte: 257 is sent as 1 and -1 as 255.
        p.BroadcastCodePair(static_cast<uint8_t>(code1), static_cast<uint8_t>(code2));
    });
}

uint32_t SetPlayerClientByte(int32_t playerId, uint8_t value)
{
    return WithPlayer(playerId, [&](CPlayer& p) { p.SetClientByte(value); });
}

int32_t GetPlayerStandingOnObject(int32_t playerId)
{
    const CPlayer* player = FindPlayer(playerId);
    const CObject* object = player ? player->GetStandingOnObject() : nullptr;
    return object ? object->GetId() : -1;
}

uint32_t ForcePlayerSpawn(int32_t playerId)
{
    return WithPlayer(playerId, [](CPlayer& p) { p.AllowSpawn(); });
}

uint32_t ForcePlayerSelect(int32_t playerId)
{
    return WithPlayer(playerId, [](CPlayer& p) { p.ForceClassSelection(); });
}

// The pool is read afresh for each id: the events of one player's return
// may remove others.
uint32_t ForceAllSelect()
{
    if (!g_pServer || !g_pServer->GetPlayerPool())
        return 0;
    // Goes through the one-player slot, which does nothing for a free id. Its answers are dropped,
    // so the result is 1 even when nobody is connected.
    for (int32_t id = 0; id < static_cast<int32_t>(CPlayerPool::kSlots); ++id)
        ForcePlayerSelect(id);
    return 1;
}

uint32_t GivePlayerWeapon(int32_t playerId, int32_t weapon, int32_t ammo)
{
    return WithPlayer(playerId, [&](CPlayer& p) {
        p.GiveWeapon(static_cast<uint32_t>(weapon), static_cast<uint32_t>(ammo), 1);
    });
}

uint32_t SetPlayerWeapon(int32_t playerId, int32_t weapon, int32_t ammo)
{
    return WithPlayer(playerId,
                      [&](CPlayer& p) { p.SetWeapon(static_cast<uint32_t>(weapon), ammo, 1); });
}

uint32_t SetPlayerWeaponSlot(int32_t playerId, int32_t slot)
{
    return WithPlayer(playerId, [&](CPlayer& p) { p.SetWeaponSlot(slot); });
}

uint32_t RemovePlayerWeapon(int32_t playerId, int32_t weapon)
{
    return WithPlayer(playerId,
                      [&](CPlayer& p) { p.RemoveWeapon(static_cast<uint32_t>(weapon), true); });
}

uint32_t RemoveAllWeapons(int32_t playerId)
{
    return WithPlayer(playerId, [](CPlayer& p) { p.ClearWeapons(true); });
}

uint32_t SetPlayerSpectateTarget(int32_t playerId, int32_t targetId)
{
    // The target is looked up here and passed as a pointer, which is null for an id that names
    // nobody, -1 included. The answer depends on the spectator alone.
    return WithPlayer(playerId, [&](CPlayer& p) { p.Spectate(FindPlayer(targetId)); });
}

int32_t GetPlayerSpectateTarget(int32_t playerId)
{
    const CPlayer* player = FindPlayer(playerId);
    if (!player)
        return 0;
    uint8_t target = player->GetSpectateTarget();
    // The stored byte kNoSpectateTarget is turned into -1, so a plugin need not know it. A missing
    // spectator has already answered 0 above.
    return target == kNoSpectateTarget ? -1 : target;
}

// Player -1 sends to every player, once each, and answers 1 whatever each
// send answered.
uint32_t SendServerAddress(int32_t playerId, const char* address, uint16_t port,
                           const char* text1, const char* text2, const char* text3)
{
    // -1 must be caught before the lookup, where it would simply find nobody. For one player the
    // answer is that of the send itself, so 0 can also mean a send that failed.
    if (playerId != kEveryPlayer) {
        const CPlayer* player = FindPlayer(playerId);
        return player && player->SendServerAddress(address, port, text1, text2, text3) ? 1 : 0;
    }
    if (!g_pServer || !g_pServer->GetPlayerPool())
        return 0;
    for (int32_t id = 0; id < static_cast<int32_t>(CPlayerPool::kSlots); ++id) {
        if (const CPlayer* player = FindPlayer(id))
            player->SendServerAddress(address, port, text1, text2, text3);
    }
    return 1;
}

}  // namespace

// Each assignment is checked against the slot's declared signature, and templates such as
// PlayerValue take their Result from it. A wrong type stops the build here; two slots of equal
// type that are exchanged do not, so the names on both sides must be compared.
void FillPlayerFunctions(PluginFunctionTable& t)
{
    t.IsPlayerAdmin = PlayerValue<&CPlayer::IsAdmin>;
    t.SetPlayerAdmin = SetPlayerAdmin;
    t.GetPlayerIP = GetPlayerIP;
    t.KickPlayer = KickPlayer;
    t.BanPlayer = BanPlayer;
    t.BanIP = ActOnAddress<&CServer::BanIP>;
    t.UnbanIP = ActOnAddress<&CServer::UnbanIP>;
    t.IsIPBanned = IsIPBanned;
    t.GetPlayerIdFromName = GetPlayerIdFromName;
    t.IsPlayerConnected = IsPlayerConnected;
    t.IsPlayerSpawned = PlayerValue<&CPlayer::IsSpawned>;
    t.IsPlayerStreamedForPlayer = IsPlayerStreamedForPlayer;
    t.GetPlayerKey = PlayerValue<&CPlayer::GetKey>;
    t.SetPlayerWorld = SetPlayerWorld;
    t.GetPlayerWorld = PlayerValue<&CPlayer::GetWorld>;
    t.SetPlayerSecondaryWorld = SetPlayerSecondaryWorld;
    t.GetPlayerSecondaryWorld = PlayerValue<&CPlayer::GetSecondaryWorld>;
    t.GetPlayerUniqueWorld = PlayerValue<&CPlayer::GetUniqueWorld>;
    t.IsPlayerWorldCompatible = IsPlayerWorldCompatible;
    t.GetPlayerState = PlayerValue<&CPlayer::GetState>;
    t.GetPlayerName = PlayerText<&CPlayer::GetName>;
    t.SetPlayerName = SetPlayerName;
    t.SetPlayerTeam = SetPlayerTeam;
    t.GetPlayerTeam = PlayerValue<&CPlayer::GetTeam>;
    t.SetPlayerSkin = SetPlayerSkin;
    t.GetPlayerSkin = PlayerValue<&CPlayer::GetSkin>;
    t.SetPlayerColour = SetPlayerColour;
    // Fails with all 32 bits set, so a missing player does not read as colour 0.
    t.GetPlayerColour = PlayerValue<&CPlayer::GetColour, 0xFFFFFFFFu>;
    t.ForcePlayerSpawn = ForcePlayerSpawn;
    t.ForcePlayerSelect = ForcePlayerSelect;
    t.ForceAllSelect = ForceAllSelect;
    t.GivePlayerMoney = GivePlayerMoney;
    t.SetPlayerMoney = SetPlayerMoney;
    t.GetPlayerMoney = PlayerValue<&CPlayer::GetMoney>;
    t.SetPlayerScore = SetPlayerScore;
    t.GetPlayerScore = PlayerValue<&CPlayer::GetScore>;
    t.GetPlayerPing = GetPlayerPing;
    t.IsPlayerClientFlagSet = PlayerValue<&CPlayer::IsClientFlagSet>;
    t.GetPlayerReportedNumber = PlayerValue<&CPlayer::GetReportedNumber>;
    t.GetPlayerUniqueId1 = PlayerText<&CPlayer::GetUniqueId1>;
    t.GetPlayerClientByte = PlayerValue<&CPlayer::GetClientByte>;
    t.SetPlayerHealth = SetPlayerHealth;
    t.GetPlayerHealth = PlayerValue<&CPlayer::GetHealth>;
    t.SetPlayerArmour = SetPlayerArmour;
    t.GetPlayerArmour = PlayerValue<&CPlayer::GetArmour>;
    t.SetPlayerOptionByte = SetPlayerOptionByte;
    t.GetPlayerOptionByte = PlayerValue<&CPlayer::GetOptionByte>;
    t.SetPlayerPosition = SetPlayerPosition;
    t.GetPlayerPosition = PlayerVector<&CPlayer::GetPosition>;
    t.SetPlayerSpeed = SetPlayerSpeed;
    t.GetPlayerSpeed = PlayerVector<&CPlayer::GetSpeed>;
    t.AddPlayerSpeed = AddPlayerSpeed;
    t.SetPlayerHeading = SetPlayerHeading;
    t.GetPlayerHeading = PlayerValue<&CPlayer::GetHeading>;
    t.SetPlayerAlpha = SetPlayerAlpha;
    t.GetPlayerAlpha = PlayerValue<&CPlayer::GetAlpha>;
    t.GetPlayerSyncFlag0 = GetSyncFlag<0x01>;
    t.GetPlayerSyncFlag1 = GetSyncFlag<0x02>;
    t.GetPlayerAction = PlayerValue<&CPlayer::GetAction, -1>;
    t.GetPlayerGameKeys = PlayerValue<&CPlayer::GetKeys, -1>;
    t.GetPlayerAim2 = PlayerAim<&CPlayer::GetAim2>;
    t.GetPlayerAim1 = PlayerAim<&CPlayer::GetAim1>;
    t.PutPlayerInVehicle = PutPlayerInVehicle;
    t.RemovePlayerFromVehicle = RemovePlayerFromVehicle;
    t.GetPlayerInVehicleStatus = PlayerValue<&CPlayer::GetVehicleEntryState>;
    t.GetPlayerInVehicleSlot = GetPlayerInVehicleSlot;
    t.GetPlayerVehicleId = PlayerValue<&CPlayer::GetEntryVehicleId>;
    // The number in a slot's name is the bit's position and the template argument its mask: bit 3
    // is 0x0008 and bit 12 is 0x1000.
    t.SetPlayerOptionBit0 = SetOptionBit<0x0001>;
    t.GetPlayerOptionBit0 = GetOptionBit<0x0001>;
    t.SetPlayerOptionBit1 = SetOptionBit<0x0002>;
    t.GetPlayerOptionBit1 = GetOptionBit<0x0002>;
    t.SetPlayerOptionBit2 = SetOptionBit<0x0004>;
    t.GetPlayerOptionBit2 = GetOptionBit<0x0004>;
    t.SetPlayerOptionBit3 = SetOptionBit<0x0008>;
    t.GetPlayerOptionBit3 = GetOptionBit<0x0008>;
    t.SetPlayerOptionBit4 = SetOptionBit<0x0010>;
    t.GetPlayerOptionBit4 = GetOptionBit<0x0010>;
    t.SetPlayerOptionBit5 = SetOptionBit<0x0020>;
    t.GetPlayerOptionBit5 = GetOptionBit<0x0020>;
    t.SetPlayerOptionBit6 = SetOptionBit<0x0040>;
    t.GetPlayerOptionBit6 = GetOptionBit<0x0040>;
    t.SetPlayerOptionBit12 = SetOptionBit<0x1000>;
    t.GetPlayerOptionBit12 = GetOptionBit<0x1000>;
    // These two take no mask, as they invert the bit: on clears it. An instance of
    // SetOptionBit<0x0100> here would compile and swap on and off for plugins.
    t.SetPlayerOptionBit8 = SetOptionBit8;
    t.GetPlayerOptionBit8 = GetOptionBit8;
    // On sets bit 0x0080, as the clients receive it; the getter agrees.
    t.SetPlayerOptionBit7 = SetOptionBit<0x0080>;
    t.GetPlayerOptionBit7 = GetOptionBit<0x0080>;
    t.GivePlayerWeapon = GivePlayerWeapon;
    t.SetPlayerWeapon = SetPlayerWeapon;
    t.GetPlayerWeapon = PlayerValue<&CPlayer::GetWeapon>;
    t.GetPlayerAmmo = GetPlayerAmmo;
    t.SetPlayerWeaponSlot = SetPlayerWeaponSlot;
    t.GetPlayerWeaponSlot = PlayerValue<&CPlayer::GetWeaponSlot>;
    t.GetPlayerWeaponAtSlot = GetPlayerWeaponAtSlot;
    t.GetPlayerAmmoAtSlot = GetPlayerAmmoAtSlot;
    t.RemovePlayerWeapon = RemovePlayerWeapon;
    t.RemoveAllWeapons = RemoveAllWeapons;
    t.SetCameraPosition = SetCameraPosition;
    t.RestoreCamera = RestoreCamera;
    t.IsCameraLocked = PlayerValue<&CPlayer::IsCameraLocked>;
    t.SendPlayerCodePair = SendPlayerCodePair;
    t.SetPlayerClientByte = SetPlayerClientByte;
    t.GetPlayerStandingOnVehicle = GetPlayerStandingOnVehicle;
    t.GetPlayerStandingOnObject = GetPlayerStandingOnObject;
    t.IsPlayerAway = PlayerValue<&CPlayer::IsAway>;
    t.GetPlayerSpectateTarget = GetPlayerSpectateTarget;
    t.SetPlayerSpectateTarget = SetPlayerSpectateTarget;
    t.SendServerAddress = SendServerAddress;
    t.GetPlayerUniqueId2 = PlayerText<&CPlayer::GetUniqueId2>;
}
