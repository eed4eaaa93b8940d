// libFuzzer target over the receive path: every input is a run of received
// messages, each decoded, routed and dispatched to the client-message
// handlers exactly as the server registers them, so a handler is fuzzed as
// soon as it is registered.
//
// Input: records of [player byte][length byte][length bytes of message]. The
// player byte picks connection index 0 to 99, or (100) a sender RakNet knows
// no connection for. RakNet's own notices in the first message byte (19, 21,
// 22) reach the handlers as the connection events they stand for, so runs of
// records can connect, talk and leave. Before the records, the connections
// 0 and 1 have joined through the join handshake, so every input reaches
// joined players as well as connections without one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <BitStream.h>
#include <MessageIdentifiers.h>
#include <RakNetTypes.h>

#include "core/client_state.h"
#include "core/globals.h"
#include "core/server.h"
#include "network/message_handlers.h"
#include "shared/msg_join_request.h"
#include "shared/network_manager.h"

namespace {

constexpr uint32_t kPlayerChoices = kMaxConnectionSlots + 1;
constexpr size_t kRecordHeader = 2;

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
    JoinThroughHandshake(*g_pNetworkManager, 0, "Fuzz0");
    JoinThroughHandshake(*g_pNetworkManager, 1, "Fuzz1");
    // A join that no longer went through would leave the handlers of joined
    // players unfuzzed without a sign.
    if (g_pServer->GetClientState(0) != CLIENT_STATE_JOINED ||
        g_pServer->GetClientState(1) != CLIENT_STATE_JOINED)
        abort();

    while (size >= kRecordHeader) {
        uint32_t player = PlayerIndex(data[0]);
        size_t length = data[1];
        data += kRecordHeader;
        size -= kRecordHeader;
        if (length > size)
            length = size;
        Deliver(*g_pNetworkManager, player, data, length);
        data += length;
        size -= length;
    }

    delete g_pServer;  // deletes the network manager too
    g_pServer = nullptr;
    return 0;
}
