#include "fuzz/fuzz_world.h"

#include <cstdio>

#include <MessageIdentifiers.h>
#include <RakNetTypes.h>

#include "core/client_state.h"
#include "core/globals.h"
#include "core/server.h"
#include "entities/player_pool.h"
#include "fuzz/packet_input.h"
#include "network/message_handlers.h"
#include "platform/platform.h"
#include "plugins/plugin_manager.h"
#include "shared/file_request_record.h"
#include "shared/msg_join_request.h"
#include "shared/msg_player_requests.h"
#include "shared/network_manager.h"
#include "shared/send_record.h"
#include "world/key_binds.h"

namespace {

// 65 s before the tick wraps: a run of long frames crosses it.
constexpr uint32_t kStartTick = 0xFFFF0000u;
// The step of a frame record without bytes: 5 ms.
constexpr uint8_t kShortStep = 1;
const char* const kJoinedNames[kJoinedPlayers] = {"Fuzz0", "Fuzz1"};
const char* const kLeftovers[] = {"ostl-svr.banlist", "ostl-svr.banlist.old",
                                  "ostl-svr.banlist.new"};

uint32_t g_nFuzzTick = kStartTick;

uint32_t FuzzTick() { return g_nFuzzTick; }

CPlayerPool* Players() { return g_pServer->GetPlayerPool(); }

}  // namespace

void CFuzzWorld::UseFuzzClock() { platform::SetTickSource(FuzzTick); }

bool CFuzzWorld::Start()
{
    g_nFuzzTick = kStartTick;
    m_nFrames = 0;
    g_pServer = new CServer(CServer::DefaultsOnly{});
    g_pNetworkManager = new CNetworkManager;
    RegisterMessageHandlers(g_pNetworkManager);
    g_pServer->CreatePools();
    g_pServer->CreateStreamer();
    g_pServer->SetRunning(true);
    char adminPassword[] = "adminpass f";
    g_pServer->ParseConfigLine(adminPassword);
    CKeyBinds::Register(0, 1, 44, 0, 0);
    // The owned checkpoint and sphere need their players first; spawning
    // after the world is built streams all of it in.
    for (uint32_t player = 0; player < kJoinedPlayers; ++player)
        Join(player);
    PopulateWorld();
    for (uint32_t player = 0; player < kJoinedPlayers; ++player) {
        EnsureJoined(player);
        const CPlayer* spawned = Players()->Get(player);
        if (g_pServer->GetClientState(player) != CLIENT_STATE_JOINED || !spawned ||
            !spawned->IsSpawned())
            return false;
    }
    return true;
}

void CFuzzWorld::Stop()
{
    // What the last records queued is carried out first.
    g_pServer->Process();
    CKeyBinds::RemoveAll();
    delete g_pServer;  // deletes the network manager too
    g_pServer = nullptr;
    for (const char* name : kLeftovers)
        remove(name);
}

void CFuzzWorld::Deliver(uint32_t connection, const uint8_t* data, size_t size)
{
    // An exact-size copy: a read one byte past the message trips the
    // address sanitizer.
    std::vector<uint8_t> bytes(data, data + size);
    RakNet::Packet packet{};
    packet.data = bytes.data();
    packet.length = static_cast<unsigned>(size);
    packet.bitSize = static_cast<RakNet::BitSize_t>(size * 8);
    int32_t id = 0;
    const uint8_t* payload = nullptr;
    uint32_t length = 0;
    if (CNetworkManager::DecodePacket(packet, &id, &payload, &length))
        g_pNetworkManager->RouteMessage(connection, id, payload, length);
}

void CFuzzWorld::DeliverMessage(uint32_t connection, const RakNet::BitStream& message)
{
    Deliver(connection, message.GetData(), message.GetNumberOfBytesUsed());
}

void CFuzzWorld::DeliverTargeted(uint32_t player, int32_t id, const uint8_t* payload,
                                 size_t size)
{
    EnsureJoined(player);
    RakNet::BitStream message;
    CNetworkManager::WriteMessageId(message, id);
    message.Write(reinterpret_cast<const char*>(payload), static_cast<unsigned>(size));
    DeliverMessage(player, message);
}

void CFuzzWorld::RunFrames(const uint8_t* steps, size_t count)
{
    if (count == 0) {
        steps = &kShortStep;
        count = 1;
    }
    for (size_t i = 0; i < count && m_nFrames < kMaxFrames; ++i, ++m_nFrames) {
        g_nFuzzTick += FrameStepMs(steps[i]);
        g_pServer->Process();
    }
}

void CFuzzWorld::EndDownload(uint32_t connection)
{
    g_pNetworkManager->DispatchMessage(MSG_NET_FILE_PUSHES_COMPLETE, connection,
                                       MSG_NET_FILE_PUSHES_COMPLETE, nullptr, 0);
}

// RakNet's report of the connection, then a valid join request.
void CFuzzWorld::Join(uint32_t player)
{
    const uint8_t connected[] = {ID_NEW_INCOMING_CONNECTION};
    Deliver(player, connected, sizeof(connected));
    MsgJoinRequest request;
    request.m_Name = kJoinedNames[player];
    request.m_UniqueId1 = "fuzz-1";
    request.m_UniqueId2 = "fuzz-2";
    RakNet::BitStream message;
    BuildRecordMessage(&message, MSG_JOIN_REQUEST, request);
    DeliverMessage(player, message);
}

// As a client does: it needs none of the content files, asks to spawn and
// spawns.
void CFuzzWorld::SpawnThroughMessages(uint32_t player)
{
    RakNet::BitStream noFiles;
    BuildRecordMessage(&noFiles, MSG_FILE_REQUEST, FileRequestRecord{0, 0, nullptr});
    DeliverMessage(player, noFiles);
    for (int32_t id : {MSG_SPAWN_REQUEST, MSG_SPAWN}) {
        RakNet::BitStream message;
        BuildRecordMessage(&message, id, MsgNoPayload{});
        DeliverMessage(player, message);
    }
}

// A player left in his slot without the joined state goes first. The join
// may still be refused (another connection may have taken the name, a
// plugin may veto it), and so may the spawn: the message then meets the
// guards.
void CFuzzWorld::EnsureJoined(uint32_t player)
{
    if (g_pServer->GetClientState(player) != CLIENT_STATE_JOINED) {
        if (Players()->Get(player))
            g_pServer->KickPlayer(player, true);
        Join(player);
    }
    CPlayer* joined = Players()->Get(player);
    if (!joined || joined->IsPendingDelete())
        return;
    joined->SetAdmin(player == kAdminPlayer ? 1 : 0);
    if (!joined->IsSpawned())
        SpawnThroughMessages(player);
}

// Every entity kind a few units from the spawn point, as a game mode
// creates them: a vehicle of each model class (the first respawning when
// left idle), objects moving and turning, pickups taken on touch or by
// claim (the second coming back), and checkpoints and spheres for everybody
// and for one player each. The game clock runs, a minute a second.
void CFuzzWorld::PopulateWorld()
{
    PluginFunctionTable& f = *g_pFunctionTable;
    const CVector& c = kFuzzWorldCentre;
    f.SetTimeRate(1000);
    const int32_t models[] = {130, 198, 190, 131};
    for (int32_t i = 0; i < 4; ++i)
        f.CreateVehicle(models[i], kFuzzWorld, c.x + 3.0f * static_cast<float>(i), c.y + 4.0f,
                        c.z, 0.0f, 1, 2);
    f.SetVehicleIdleRespawnTimer(1, 3000);

    int32_t moving = f.CreateObject(1000, kFuzzWorld, c.x - 4.0f, c.y, c.z, 255);
    f.MoveObjectTo(moving, c.x - 4.0f, c.y + 10.0f, c.z, 4000);
    int32_t turning = f.CreateObject(1001, kFuzzWorld, c.x - 6.0f, c.y, c.z, 255);
    f.RotateObjectToEuler(turning, 0.0f, 0.0f, 3.0f, 3000);

    f.CreatePickup(100, kFuzzWorld, 1, c.x + 1.0f, c.y - 2.0f, c.z, 255, 1);
    int32_t claimed = f.CreatePickup(101, kFuzzWorld, 1, c.x - 1.0f, c.y - 2.0f, c.z, 255, 0);
    f.SetPickupRespawnDelay(claimed, 2000);

    for (int32_t owner : {-1, 0}) {
        float dy = 2.0f + static_cast<float>(owner);
        f.CreateCheckpoint(owner, kFuzzWorld, c.x, c.y + dy, c.z, 255, 0, 0, 255, 3.0f);
    }
    for (int32_t owner : {-1, 1}) {
        float dx = 2.0f + static_cast<float>(owner);
        f.CreateSphere(owner, kFuzzWorld, c.x + dx, c.y, c.z, 0, 0, 255, 3.0f);
    }
}
