/*
 * Builds the fixed table that pairs each client message identifier with its handler, and copies
 * the pairs into the network manager at start-up. Nothing here decodes a message or touches a
 * player: from then on the manager holds the function pointers and the handlers do the work. A new
 * client message needs a row in the table and a higher count in the assertion below it.
 */
#include "network/message_handlers.h"

#include "network/admin_handlers.h"
#include "network/file_request_handlers.h"
#include "network/join_handlers.h"
#include "network/player_handlers.h"
#include "network/spawn_handlers.h"
#include "network/sync_handlers.h"
#include "network/vehicle_handlers.h"
#include "network/world_handlers.h"
#include "shared/message_ids.h"
#include "shared/network_manager.h"

namespace {

// One row of the table: a message identifier and the function registered for it.
struct HandlerEntry {
    int32_t id;
    MessageHandler handler;
};

// In the order of the identifiers, 145 up, then the crossing reports, key
// binds, file requests, the end of downloads and the reported number.
constexpr HandlerEntry kHandlers[] = {
    {MSG_NET_DISCONNECTED, HandleConnectionLost},
    {MSG_NET_CONNECTED, HandleNewConnection},
    {MSG_ONFOOT_SYNC, HandleOnFootSync},
    {MSG_AIM_SYNC, HandleAimSync},
    {MSG_DRIVER_SYNC, HandleDriverSync},
    {MSG_PASSENGER_SYNC, HandlePassengerSync},
    {MSG_UNOCCUPIED_SYNC, HandleUnoccupiedVehicleSync},
    {MSG_JOIN_REQUEST, HandleJoin},
    {MSG_QUIT, HandleQuit},
    {MSG_CLIENT_REPORT, HandleClientReport},
    {MSG_CLIENT_FLAG_ON, HandleClientFlagOn},
    {MSG_CLIENT_FLAG_OFF, HandleClientFlagOff},
    {MSG_PLAYER_LIST_REQUEST, HandlePlayerListRequest},
    {MSG_ADMIN_LOGIN, HandleAdminLogin},
    {MSG_ADMIN_KICK, HandleAdminKick},
    {MSG_ADMIN_BAN, HandleAdminBan},
    {MSG_CHAT_MESSAGE, HandleChatMessage},
    {MSG_PRIVATE_MESSAGE, HandlePrivateMessage},
    {MSG_COMMAND, HandleCommand},
    {MSG_CLASS_SELECT, HandleClassSelect},
    {MSG_SPAWN_REQUEST, HandleSpawnRequest},
    {MSG_SPAWN, HandleSpawn},
    {MSG_DEATH_REPORT, HandleDeath},
    {MSG_PLAYER_EVENT_168, HandlePlayerEvent168},
    {MSG_PLAYER_EVENT_169, HandlePlayerEvent169},
    {MSG_ENTER_VEHICLE_REQUEST, HandleEnterVehicleRequest},
    {MSG_ENTRY_ACK, HandleEntryAck},
    {MSG_PLAYER_EVENT_172, HandlePlayerEvent172},
    {MSG_WEAPON_SHOT, HandleWeaponShot},
    {MSG_PROJECTILE_LAUNCH, HandleProjectileLaunch},
    {MSG_PROJECTILE_EXPLODE, HandleProjectileExplode},
    {MSG_WEAPON_REMOVED, HandleWeaponRemoved},
    {MSG_PICKUP_CLAIM, HandlePickupClaim},
    {MSG_VEHICLE_EXPLODE_REPORT, HandleVehicleExplode},
    {MSG_VEHICLE_FLAG_BIT3, HandleVehicleFlagBit3},
    {MSG_VEHICLE_RADIO_CHANGE, HandleVehicleRadioChange},
    {MSG_OBJECT_SHOT, HandleObjectShot},
    {MSG_OBJECT_TOUCH, HandleObjectTouch},
    {MSG_CHECKPOINT_CROSSING, HandleCheckpointCrossing},
    {MSG_SPHERE_CROSSING, HandleSphereCrossing},
    {MSG_KEY_BIND_EVENT, HandleKeyBind},
    {MSG_FILE_REQUEST, HandleFileRequest},
    {MSG_NET_FILE_PUSHES_COMPLETE, HandleDownloadsComplete},
    {MSG_REPORTED_NUMBER, HandleReportedNumber},
};
// The assertion compares only the number of rows, so a new row does not compile until 44 is raised
// with it. It does not look at the identifiers: a row entered twice in place of another would keep
// the count.
static_assert(sizeof(kHandlers) / sizeof(kHandlers[0]) == 44, "every client message has one");

}  // namespace

// The network manager must exist already, as it is used without a test for null. The table is
// constant data and is only read here.
void RegisterMessageHandlers(CNetworkManager* network)
{
    for (const HandlerEntry& entry : kHandlers)
        network->RegisterHandler(entry.id, entry.handler);
}
