// libFuzzer target over the receive path: every input is a run of received
// messages, each decoded, routed and dispatched to the client-message
// handlers exactly as the server registers them, so a handler is fuzzed as
// soon as it is registered.
//
// Input: records of [selector byte][length byte][length bytes]. A selector
// below 128 sends the bytes as a whole message (identifier included) from
// connection index selector % 101, 100 standing for a sender RakNet knows
// no connection for; RakNet's own notices in the first message byte (19, 21,
// 22) reach the handlers as the connection events they stand for, so runs of
// records can connect, talk and leave. A selector from 128 on sends the
// bytes as the payload of one of the registered client messages (picked by
// bits 1 to 6) from connection 0 or 1 (bit 0), which joins again through
// the handshake first when a kick, quit or ban has removed it: so random and
// truncated payloads reach every handler from a joined player.
//
// Before the records, the connections 0 and 1 have joined through the join
// handshake, and connection 1 is an administrator; the world runs, the
// administrator password is "f" and key bind 0 is registered. The ban list
// that the administrator's bans write in the working folder is removed after
// each input, so every input starts without one.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <BitStream.h>
#include <MessageIdentifiers.h>
#include <RakNetTypes.h>

#include "core/client_state.h"
#include "core/globals.h"
#include "core/server.h"
#include "entities/player_pool.h"
#include "entities/vehicle_pool.h"
#include "network/message_handlers.h"
#include "shared/msg_join_request.h"
#include "shared/network_manager.h"
#include "streaming/streamer.h"
#include "world/key_binds.h"

namespace {

constexpr uint32_t kPlayerChoices = kMaxConnectionSlots + 1;
constexpr size_t kRecordHeader = 2;
constexpr uint8_t kTargetedSelector = 0x80;
constexpr uint32_t kAdminIndex = 1;
const char* const kJoinedNames[] = {"Fuzz0", "Fuzz1"};

uint32_t PlayerIndex(uint8_t choice)
{
    uint32_t index = choice % kPlayerChoices;
    return index == kMaxConnectionSlots ? kNoPlayerIndex : index;
}

void Deliver(CNetworkManager& network, uint32_t player, const uint8_t* data, size_t size)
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
        network.RouteMessage(player, id, payload, length);
}

// RakNet's report of the connection, then a valid join request.
void JoinThroughHandshake(CNetworkManager& network, uint32_t player, const char* name)
{
    const uint8_t connected[] = {ID_NEW_INCOMING_CONNECTION};
    Deliver(network, player, connected, sizeof(connected));
    MsgJoinRequest request;
    request.m_Name = name;
    request.m_UniqueId1 = "fuzz-1";
    request.m_UniqueId2 = "fuzz-2";
    RakNet::BitStream message;
    CNetworkManager::WriteMessageId(message, MSG_JOIN_REQUEST);
    request.Write(message);
    Deliver(network, player, message.GetData(), message.GetNumberOfBytesUsed());
}

// The identifiers a client may send that have a handler: the local events
// never come from the wire.
std::vector<int32_t> ClientMessageIds(const CNetworkManager& network)
{
    std::vector<int32_t> ids;
    for (int32_t id = kFirstHandledMessageId; id <= kLastHandledMessageId; ++id) {
        if (network.HasHandler(id) && id != MSG_NET_DISCONNECTED && id != MSG_NET_CONNECTED &&
            id != MSG_NET_FILE_PUSHES_COMPLETE)
            ids.push_back(id);
    }
    return ids;
}

// Joins the connection again when it is no longer joined; a player left in
// its slot without the joined state goes first. The join may still be
// refused (another connection may have taken the name): the message then
// meets the guard.
void EnsureJoined(CNetworkManager& network, uint32_t player)
{
    if (g_pServer->GetClientState(player) != CLIENT_STATE_JOINED) {
        if (g_pServer->GetPlayerPool()->Get(player))
            g_pServer->KickPlayer(player, true);
        JoinThroughHandshake(network, player, kJoinedNames[player]);
    }
    if (CPlayer* joined = g_pServer->GetPlayerPool()->Get(player)) {
        joined->SetAdmin(player == kAdminIndex ? 1 : 0);
        // Spawned beside the vehicles, so that entries can be granted.
        joined->SetSpawned();
        joined->MovePosition(static_cast<float>(player), 0, 10);
    }
}

// A vehicle of each model class beside the joined players, streamed in for
// them, the nearer player simulating each: entry requests, records and
// reports reach real vehicles.
void CreateVehicles()
{
    CVehiclePool* vehicles = g_pServer->GetVehiclePool();
    for (int32_t model : {130, 198, 190}) {
        int32_t id = vehicles->Create(model, 1, 5, 0, 10, 0, 1, 2);
        if (CVehicle* vehicle = vehicles->Get(id))
            g_pServer->GetStreamer()->FindVehicleSyncSource(vehicle);
    }
}

void DeliverTargeted(CNetworkManager& network, const std::vector<int32_t>& ids, uint8_t selector,
                     const uint8_t* payload, size_t size)
{
    uint32_t player = selector & 1;
    int32_t id = ids[((selector & ~kTargetedSelector) >> 1) % ids.size()];
    EnsureJoined(network, player);
    RakNet::BitStream message;
    CNetworkManager::WriteMessageId(message, id);
    message.Write(reinterpret_cast<const char*>(payload), static_cast<unsigned>(size));
    Deliver(network, player, message.GetData(), message.GetNumberOfBytesUsed());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A fresh core for every input, so each run reproduces on its own. The
    // network manager is not started: sends and closes do nothing.
    g_pServer = new CServer(CServer::DefaultsOnly{});
    g_pNetworkManager = new CNetworkManager;
    RegisterMessageHandlers(g_pNetworkManager);
    // The world the handlers act on: the pools and the streamer.
    g_pServer->CreatePools();
    g_pServer->CreateStreamer();
    g_pServer->SetRunning(true);
    char adminPassword[] = "adminpass f";
    g_pServer->ParseConfigLine(adminPassword);
    CKeyBinds::Register(0, 1, 44, 0, 0);
    const std::vector<int32_t> ids = ClientMessageIds(*g_pNetworkManager);
    for (uint32_t player : {0u, 1u})
        EnsureJoined(*g_pNetworkManager, player);
    // A join that no longer went through would leave the handlers of joined
    // players unfuzzed without a sign.
    if (g_pServer->GetClientState(0) != CLIENT_STATE_JOINED ||
        g_pServer->GetClientState(1) != CLIENT_STATE_JOINED)
        abort();
    CreateVehicles();

    while (size >= kRecordHeader) {
        uint8_t selector = data[0];
        size_t length = data[1];
        data += kRecordHeader;
        size -= kRecordHeader;
        if (length > size)
            length = size;
        if (selector & kTargetedSelector)
            DeliverTargeted(*g_pNetworkManager, ids, selector, data, length);
        else
            Deliver(*g_pNetworkManager, PlayerIndex(selector), data, length);
        data += length;
        size -= length;
    }

    CKeyBinds::RemoveAll();
    delete g_pServer;  // deletes the network manager too
    g_pServer = nullptr;
    remove("ostl-svr.banlist");
    return 0;
}
