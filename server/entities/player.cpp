// The player's lifecycle: construction with the join sequence, the leave
// sequence of the destructor, and the four messages that introduce him to
// other clients and take him away again (152, 153, 156, 157).
#include "entities/player.h"

#include <cstring>

#include <BitStream.h>

#include "core/globals.h"
#include "core/safe_str.h"
#include "core/server.h"
#include "entities/object_pool.h"
#include "entities/player_pool.h"
#include "entities/vehicle_pool.h"
#include "plugins/plugin_manager.h"
#include "shared/send_record.h"
#include "shared/msg_player.h"
#include "shared/network_manager.h"
#include "streaming/receiver_send.h"
#include "streaming/streamer.h"
#include "world/key_binds.h"
#include "world/markers.h"
#include "world/radio_streams.h"
#include "world/weapon_data.h"

namespace {

// Plugins are told states and reasons in the public header's values.
constexpr bool Same(int server, int plugin) { return server == plugin; }
// SetState and the leave sequence hand these values to plugins without a conversion table, so a
// value changed on one side alone has to stop the build here.
static_assert(Same(PLAYER_STATE_ON_FOOT, SANDRETH_PLAYER_STATE_ON_FOOT) &&
              Same(PLAYER_STATE_AIM, SANDRETH_PLAYER_STATE_AIM) &&
              Same(PLAYER_STATE_DRIVER, SANDRETH_PLAYER_STATE_DRIVER) &&
              Same(PLAYER_STATE_PASSENGER, SANDRETH_PLAYER_STATE_PASSENGER) &&
              Same(PLAYER_STATE_NONE, SANDRETH_PLAYER_STATE_NONE));
static_assert(Same(DISCONNECT_TIMEOUT, SANDRETH_DISCONNECT_TIMEOUT) &&
              Same(DISCONNECT_QUIT, SANDRETH_DISCONNECT_QUIT) &&
              Same(DISCONNECT_KICKED, SANDRETH_DISCONNECT_KICKED) &&
              Same(DISCONNECT_CRASHED, SANDRETH_DISCONNECT_CRASHED) &&
              Same(DISCONNECT_PROBABLE_CHEATING, SANDRETH_DISCONNECT_PROBABLE_CHEATING));

constexpr uint8_t kNoDoor = 255;

// Players live only inside the core, which owns their pool.
CStreamer* Streamer() { return g_pServer->GetStreamer(); }

}  // namespace

// The id is the low byte of the key: key 0x0305 gives id 5. The slots and id arguments are not
// used. The fields are filled first and the join sequence runs last, because its messages read
// them.
CPlayer::CPlayer(PlayerSlots& slots, uint32_t id, CPlayerPool& pool, uint32_t key,
                 const char* name, const char* uniqueId1, const char* uniqueId2)
    : m_pPool(&pool), m_nId(static_cast<uint8_t>(key & 0xFF)), m_nKey(key)
{
    (void)slots;
    (void)id;
    m_pPool->AddToList(this, m_PoolLink);
    CStreamer* streamer = Streamer();
    // Stays null when there is no streamer, which is why every use of the grid in this file tests
    // it first.
    m_pGrid = streamer ? streamer->GetPlayerGrid() : nullptr;

    // A new player is not away before 4000 ms without synchronisation.
    m_nLastSyncTime = g_pServer->GetTick();
    // Starts at 1 because 0 is what StampServerChange answers when nothing was recorded; the
    // acknowledged sequence starts at 0, below the first real change.
    m_nNextChangeSeq = 1;
    m_nAckedChangeSeq = 0;
    memset(m_anChangeSeq, 0, sizeof(m_anChangeSeq));
    memset(m_anChangeTime, 0, sizeof(m_anChangeTime));
    m_nLastShotTime = 0;
    m_nNextProjectileId = 1;
    memset(m_anProjectileWeapon, 0, sizeof(m_anProjectileWeapon));
    memset(m_anProjectileId, 0, sizeof(m_anProjectileId));
    memset(m_anProjectileExpiry, 0, sizeof(m_anProjectileExpiry));
    m_nLastBlipTime = 0;
    m_nPendingSync = SYNC_KIND_NONE;
    m_nState = PLAYER_STATE_NONE;
    m_bSpawned = 0;
    m_bAway = 0;
    m_bClientFlag = 0;
    // 255 and not 0, since 0 is a real player id: the slots run from 0 to 99.
    m_nSpectateTarget = kNoSpectateTarget;
    m_nPendingRemoval = REMOVAL_NONE;
    m_nWorld = 1;
    m_nSecondaryWorld = 0;
    m_nVehicleId = 0;
    m_nKeys = 0;
    m_fHeading = 0.0f;
    m_bCameraLocked = 1;
    m_nAlpha = 255;
    m_nHealth = 100;
    m_nArmour = 0;
    m_nOptionByte = 0;
    m_nOnFootByte37 = 0;
    m_nSyncFlags = 0;
    m_nAction = 0;
    m_nClientByte = 0;
    m_nWeapon = 0;
    m_nAmmo = 0;
    m_nWeaponSlot = 0;
    memset(m_anSlotWeapon, 0, sizeof(m_anSlotWeapon));
    memset(m_anSlotAmmo, 0, sizeof(m_anSlotAmmo));
    m_nSkin = 0;
    m_nTeam = 0;
    m_nClassIndex = 0;
    m_nColour = 0xFFFFFFFF;
    m_nMoney = 0;
    m_nScore = 0;
    m_nStandingOn = 0;
    m_nVehicleEntryState = VEHICLE_ENTRY_NONE;
    m_nEntryVehicleId = 0;
    m_nEntryDeadline = 0;
    m_nEntryDoor = kNoDoor;
    m_nEntrySeat = kDriverOrNoSeat;
    m_bEntryAckPending = 0;
    m_nEntryAckDeadline = 0;
    // The reason that the leave message and the plugins get if nothing sets another before he is
    // destroyed.
    m_nDisconnectReason = DISCONNECT_TIMEOUT;
    m_bAdmin = 0;
    m_bWorldChanged = 0;
    m_bDownloading = 0;
    SafeStrCopy(m_szName, name, sizeof(m_szName));
    SafeStrCopy(m_szUniqueId1, uniqueId1, sizeof(m_szUniqueId1));
    SafeStrCopy(m_szUniqueId2, uniqueId2, sizeof(m_szUniqueId2));
    m_fReportedNumber = 0.0;
    m_bSpawnPending = 0;

    SendJoinSequence();
}

// Everything a new client needs of the world, in the order the client
// expects it, then his arrival to the others. One line per step; the steps
// of world tables that do not exist yet stand as comments in their place.
void CPlayer::SendJoinSequence()
{
    // The answer becomes the downloading flag, and AllowSpawn grants no spawn while that is set.
    m_bDownloading = g_pServer->SendServerInfo(m_nId, m_nKey, m_szName) ? 1 : 0;
    // Assigned directly because the constructor leaves this field unset and SetOption compares
    // with the old bits. 0x1063 sets bits 0, 1, 5, 6 and 12; of these only bit 12 lies in the
    // public mask.
    m_nOptions = kNewPlayerOptions;
    SetOption(kOptionBit8, g_pServer->GetNewPlayerOptionBit8());
    // Sends the whole option word to himself only; the others get his options from BroadcastInfo
    // below.
    SendOptions(false);
    g_pServer->SendWorldSettings(m_nId);
    g_pServer->SendTime(m_nId);
    g_pServer->SendClientSettingsBlock(m_nId);
    if (CStreamer* streamer = Streamer())
        streamer->SendWorldModelMasks(this);
    m_pPool->SendAllInfo(this);
    CWeaponData::SendAllTo(m_nId);
    if (CVehiclePool* vehicles = g_pServer->GetVehiclePool())
        vehicles->SendModelHandling(this);
    CMarkers::SendAllTo(GetWorlds());
    CKeyBinds::SendAllTo(m_nId);
    if (CRadioStreamList* radio = g_pServer->GetRadioStreams())
        radio->SendAllTo(m_nId);
    BroadcastInfo();
    g_pServer->AnnounceConnect(m_nId, m_szName);
}

// The order matters. Steps that need him in his vehicle, the grid and the pool's list come first,
// then he is unlinked, and the slot is cleared last. His id, key and name stay readable
// throughout, as members outlive the destructor's body.
CPlayer::~CPlayer()
{
    StopSpectators();
    g_pServer->AnnounceDisconnect(m_nId, m_szName, m_nDisconnectReason);
    // With true, plugins get OnPlayerExitVehicle if he sat in the vehicle; at this point he is
    // still in the pool's list.
    ReleaseVehicle(true);
    // The grid and pool links are members of this object, so both must be taken out before its
    // memory goes, or the lists would point into freed storage.
    if (m_pGrid)
        m_pGrid->Remove(m_GridLink);
    if (CStreamer* streamer = Streamer())
        streamer->RemovePlayer(this);

    RakNet::BitStream bs;
    BuildRecordMessage(&bs, MSG_PLAYER_LEFT, MsgPlayerLeft{m_nKey, m_nDisconnectReason});
    if (g_pNetworkManager)
        g_pNetworkManager->SendToAllExcept(m_nId, bs);

    // Unlinked before the disconnect event, so a plugin that makes the server walk the player list
    // no longer meets him. The event carries only his id and reason.
    m_pPool->RemoveFromList(m_PoolLink);
    if (g_pPluginManager)
        g_pPluginManager->OnPlayerDisconnect(m_nId, m_nDisconnectReason);
    // Whatever the plugins did meanwhile, the next occupant starts clean.
    if (CStreamer* streamer = Streamer())
        streamer->ClearPlayerSlot(m_nId);
    m_pPool->ClearSlot(m_nId);
}

void CPlayer::MovePosition(float x, float y, float z)
{
    if (IsPendingDelete())
        return;
    m_vecPosition = CVector(x, y, z);
    // Clamped before the grid move, so the grid files him under the same coordinates that are
    // stored.
    CServer::ClampToWorld(&m_vecPosition);
    if (m_pGrid)
        m_pGrid->Move(this, m_GridLink, m_vecPosition.x, m_vecPosition.y);
}

void CPlayer::StreamNow()
{
    if (CStreamer* streamer = Streamer())
        streamer->StreamPlayerNow(this);
}

// 1001 to 4000 name object 0 to 2999; lower values name vehicles.
CObject* CPlayer::GetStandingOnObject() const
{
    constexpr uint16_t kFirstObjectCarrier = 1001;
    CObjectPool* pool = g_pServer->GetObjectPool();
    // The test must precede the subtraction: a vehicle value such as 5 would give -996, which is
    // no object id.
    if (!pool || m_nStandingOn < kFirstObjectCarrier)
        return nullptr;
    return pool->Get(m_nStandingOn - kFirstObjectCarrier);
}

// Example on one axis: samples 1, 2, 3, 4, 5 and a new 10 become 2, 3, 4, 5, 10, with sum 24 and
// mean 4.8. The mean always divides by five, so after a reset it climbs gradually over five
// samples.
void CPlayer::PushSpeedSample(const CVector& speed)
{
    CVector sum = speed;
    // The bound i + 1 keeps the read of the next sample inside the array. The oldest sample is
    // overwritten before anything is added, so it does not count in the sum.
    for (uint32_t i = 0; i + 1 < kSpeedSamples; ++i) {
        m_avecSpeedHistory[i] = m_avecSpeedHistory[i + 1];
        sum += m_avecSpeedHistory[i];
    }
    m_avecSpeedHistory[kSpeedSamples - 1] = speed;
    m_vecAverageSpeed = sum / static_cast<float>(kSpeedSamples);
}

void CPlayer::ResetSpeedHistory()
{
    for (CVector& sample : m_avecSpeedHistory)
        sample = CVector();
    // The mean is stored, not computed when asked for, so it has to be cleared with the samples.
    m_vecAverageSpeed = CVector();
}

void CPlayer::SendInfo(const CPlayer* receiver) const
{
    RakNet::BitStream bs;
    BuildRecordMessage(&bs, MSG_PLAYER_INFO, MsgPlayerInfo{m_nKey, m_nColour, m_nOptions, m_szName});
    receiver->SendToSelf(bs);
}

void CPlayer::BroadcastInfo() const
{
    RakNet::BitStream bs;
    BuildRecordMessage(&bs, MSG_PLAYER_INFO, MsgPlayerInfo{m_nKey, m_nColour, m_nOptions, m_szName});
    if (g_pNetworkManager)
        g_pNetworkManager->SendToAllExcept(m_nId, bs);
}

// Sends a snapshot of his current fields, so a receiver needs no earlier message for the values it
// carries.
void CPlayer::SendCreate(const CPlayer* receiver) const
{
    MsgPlayerStreamIn msg{};
    msg.m_nKey = m_nKey;
    msg.m_nTeam = m_nTeam;
    msg.m_nSkin = m_nSkin;
    msg.m_nAlpha = m_nAlpha;
    msg.m_vecPosition = m_vecPosition;
    msg.m_fHeading = m_fHeading;
    msg.m_nVehicleId = m_nVehicleId;
    // Passenger seats 0 to 7 travel as 1 to 8. A driver and a player on foot both send 0; the
    // vehicle id tells them apart, being 0 for none.
    msg.m_nSeat = m_nEntrySeat < kDriverOrNoSeat ? static_cast<uint8_t>(m_nEntrySeat + 1) : 0;
    // Keeps the private bits from other clients: the new player's 0x1063 goes out as 0x1000.
    msg.m_nPublicOptions = m_nOptions & kPublicOptionMask;
    RakNet::BitStream bs;
    BuildRecordMessage(&bs, MSG_PLAYER_STREAM_IN, msg);
    receiver->SendToSelf(bs);
}

void CPlayer::SendDestroy(const CPlayer* receiver) const
{
    RakNet::BitStream bs;
    BuildRecordMessage(&bs, MSG_PLAYER_STREAM_OUT, MsgPlayerStreamOut{m_nKey});
    receiver->SendToSelf(bs);
}

// The other senders call this on the receiver, so the id used is that of whoever gets the message.
// Without a network manager the message is dropped.
void CPlayer::SendToSelf(const RakNet::BitStream& stream) const
{
    if (g_pNetworkManager)
        g_pNetworkManager->Send(m_nId, stream);
}

// The message is built once and goes to each observer as it stands.
void CPlayer::SendToObservers(const RakNet::BitStream& stream)
{
    // The callback's context pointer is not const, hence the cast; every observer gets this same
    // stream, so the callback must leave it unchanged.
    if (CStreamer* streamer = Streamer())
        streamer->ForEachPlayerObserving(this, SendStreamToReceiver<CPlayer>,
                                         const_cast<RakNet::BitStream*>(&stream));
}

void CPlayer::SendToObserversAndSelf(const RakNet::BitStream& stream)
{
    SendToObservers(stream);
    SendToSelf(stream);
}
