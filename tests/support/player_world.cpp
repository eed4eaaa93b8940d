/*
 * Installs a server of defaults and the loopback's network manager as the globals, joins clients
 * as players and reads back what they received. Draining rests on a fence: a kick notice with a
 * known byte is sent last, and whatever lies before it in the queue is the result. The wire and
 * identifier forms go through the same Drain, so each call uses up the messages it returns. The
 * byte helpers build expected payloads in wire order, with U32 underneath floats, vectors and
 * rotations.
 */
#include "support/player_world.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <string>

#include <BitStream.h>

#include "core/client_state.h"
#include "core/globals.h"
#include "shared/msg_value.h"
#include "shared/send_record.h"

namespace {

constexpr uint8_t kFenceValue = 0xEE;
constexpr int kFenceWaitMs = 5000;

// The payload is compared too, so a kick notice with other content is not taken for the fence. The
// size check comes first and keeps the index within the message.
bool IsFence(const testclient::ReceivedMessage& message)
{
    return message.id == MSG_KICK_NOTICE && message.PayloadSize() == 1 &&
           message.bytes[message.payloadOffset] == kFenceValue;
}

}  // namespace

CPlayerWorld::CPlayerWorld(uint32_t slots)
    : m_loopback(slots, slots, ""), m_pServer(new CServer(CServer::DefaultsOnly{}))
{
    g_pServer = m_pServer.get();
    g_pNetworkManager = &m_loopback.Net();
    m_pServer->CreatePools();
    m_pServer->CreateStreamer();
}

CPlayerWorld::~CPlayerWorld()
{
    // Players leave while both globals are still set, since a leave can send messages to those who
    // remain.
    Pool().DeleteAll();
    // The network manager is the loopback server's, not the core's.
    g_pNetworkManager = nullptr;
    m_pServer.reset();
    g_pServer = nullptr;
}

CPlayer* CPlayerWorld::Join(testclient::CTestClient& client, const char* name)
{
    uint32_t index = m_loopback.Connect(client);
    if (index == kNoPlayerIndex)
        return nullptr;
    return CreatePlayer(index, name, "unique-1", "unique-2");
}

CPlayer* CPlayerWorld::CreatePlayer(uint32_t index, const char* name, const char* uniqueId1,
                                    const char* uniqueId2)
{
    // Create gets writable storage of its own, so the caller's literal cannot be changed.
    std::string buffer = name;
    m_pServer->SetClientState(index, CLIENT_STATE_JOINED);
    if (!Pool().Create(index, buffer.data(), uniqueId1, uniqueId2)) {
        m_pServer->ForgetConnection(index);
        return nullptr;
    }
    return Pool().Get(index);
}

void ThreePlayers::SetUp()
{
    ASSERT_TRUE(world.Started());
    a = world.Join(alice, "Alice");
    b = world.Join(bob, "Bob");
    c = world.Join(carol, "Carol");
    // Checked before DrainAll, which reads the id of each player through its pointer.
    ASSERT_TRUE(a && b && c);
    DrainAll();
}

// Replaces all three lists; what an earlier drain found is lost unless the test has copied it.
void ThreePlayers::DrainAll()
{
    atAlice = DrainWires(alice, a->GetId());
    atBob = DrainWires(bob, b->GetId());
    atCarol = DrainWires(carol, c->GetId());
}

std::vector<testclient::ReceivedMessage> Drain(testclient::CTestClient& client, uint32_t index)
{
    RakNet::BitStream fence;
    BuildRecordMessage(&fence, MSG_KICK_NOTICE, MsgValue<uint8_t>{kFenceValue});
    g_pNetworkManager->Send(index, fence);
    std::vector<testclient::ReceivedMessage> before;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFenceWaitMs);
    while (std::chrono::steady_clock::now() < end) {
        // The result is not used, because the identifier alone does not tell the fence from
        // another kick notice; the queue is searched instead.
        client.Received(MSG_KICK_NOTICE, 2);
        std::deque<testclient::ReceivedMessage>& queue = client.Queue();
        auto fenceAt = std::find_if(queue.begin(), queue.end(), IsFence);
        if (fenceAt == queue.end())
            continue;
        before.assign(std::make_move_iterator(queue.begin()), std::make_move_iterator(fenceAt));
        // The fence goes as well, but anything behind it stays: a queue of A, B, fence, C returns
        // A and B and keeps C.
        queue.erase(queue.begin(), fenceAt + 1);
        break;
    }
    // Empty also when the fence did not come within kFenceWaitMs; the queue is then left as it
    // was.
    return before;
}

std::vector<Wire> DrainWires(testclient::CTestClient& client, uint32_t index)
{
    std::vector<Wire> wires;
    for (const testclient::ReceivedMessage& message : Drain(client, index))
        wires.push_back({message.id, message.PayloadBytes()});
    return wires;
}

std::vector<Wire> Only(const std::vector<Wire>& wires, int32_t id)
{
    std::vector<Wire> only;
    for (const Wire& wire : wires) {
        if (wire.id == id)
            only.push_back(wire);
    }
    return only;
}

std::vector<int32_t> DrainIds(testclient::CTestClient& client, uint32_t index)
{
    std::vector<int32_t> ids;
    for (const testclient::ReceivedMessage& message : Drain(client, index))
        ids.push_back(message.id);
    return ids;
}

void PrintTo(const Wire& wire, std::ostream* os)
{
    *os << wire.id << " {" << std::hex;
    // Cast to int, as the stream would print a uint8_t as a character.
    for (uint8_t b : wire.payload)
        *os << ' ' << static_cast<int>(b);
    *os << std::dec << " }";
}

// Most significant byte first: 0x01020304 gives 01 02 03 04.
Bytes U32(uint32_t value)
{
    return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

Bytes U16(uint16_t value)
{
    return {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Copies the bits instead of converting the number: 1.0f is 0x3F800000 and gives 3F 80 00 00.
Bytes F32(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return U32(bits);
}

// Only the order of the components is reversed, not the bytes within one: Vec(1, 2, 3) starts with
// 40 40 00 00, which is 3.0f.
Bytes Vec(float x, float y, float z) { return Concat({F32(z), F32(y), F32(x)}); }

Bytes Quat(float x, float y, float z, float w) { return Concat({F32(w), F32(z), F32(y), F32(x)}); }

Bytes Text(const char* text) { return Bytes(text, text + strlen(text)); }
