// A core of defaults with the player pool and the streamer, installed as
// g_pServer, whose messages go out through a loopback server's network
// manager: players are created for real test clients, as the join handler
// creates them, and the tests read the bytes the clients receive.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <vector>

#include <BitStream.h>
#include <gtest/gtest.h>

#include "core/server.h"
#include "entities/player.h"
#include "entities/player_pool.h"
#include "streaming/streamer.h"
#include "support/test_server.h"
#include "testclient/test_client.h"

class CPlayerWorld {
public:
    explicit CPlayerWorld(uint32_t slots = 6);
    // Every player leaves while the network still runs.
    ~CPlayerWorld();
    CPlayerWorld(const CPlayerWorld&) = delete;
    CPlayerWorld& operator=(const CPlayerWorld&) = delete;

    bool Started() const { return m_loopback.Started(); }
    CLoopbackServer& Loopback() { return m_loopback; }
    CServer& Server() { return *m_pServer; }
    CPlayerPool& Pool() { return *m_pServer->GetPlayerPool(); }
    CStreamer& Streamer() { return *m_pServer->GetStreamer(); }

    // Connects the client and creates its player in the client's connection
    // slot; null when the connection or the creation fails.
    CPlayer* Join(testclient::CTestClient& client, const char* name);
    // Creates the player in a connected slot as the join handler does: the
    // connection joined first, so he receives what goes to all from his
    // join sequence on; a failed creation leaves the slot without state.
    CPlayer* CreatePlayer(uint32_t index, const char* name, const char* uniqueId1 = "u1",
                          const char* uniqueId2 = "u2");

private:
    CLoopbackServer m_loopback;
    std::unique_ptr<CServer> m_pServer;
};

using Bytes = std::vector<uint8_t>;

// One message as it travelled: identifier and payload.
struct Wire {
    int32_t id;
    Bytes payload;
    bool operator==(const Wire&) const = default;
};
void PrintTo(const Wire& wire, std::ostream* os);

// A u32 and a u16 big-endian, as keys and numbers travel.
Bytes U32(uint32_t value);
Bytes U16(uint16_t value);
Bytes Concat(std::initializer_list<Bytes> parts);
// A record's or message's payload as its Write puts it on the wire.
template <class Record>
Bytes Payload(const Record& record)
{
    RakNet::BitStream bs;
    record.Write(bs);
    return Bytes(bs.GetData(), bs.GetData() + bs.GetNumberOfBytesUsed());
}
// A float as it travels alone: its bits as a u32.
Bytes F32(float value);
// A vector travels as one reversed block: z, y, x.
Bytes Vec(float x, float y, float z);
// A rotation travels as one reversed block: w, z, y, x.
Bytes Quat(float x, float y, float z, float w);
// A text's bytes, without the terminator.
Bytes Text(const char* text);

// Waits until everything the server sent the client so far has arrived (a
// kick notice is sent as a fence after it) and returns those messages in
// the order of arrival, leaving the client's queue empty.
std::vector<testclient::ReceivedMessage> Drain(testclient::CTestClient& client, uint32_t index);
// The same as identifiers and payloads.
std::vector<Wire> DrainWires(testclient::CTestClient& client, uint32_t index);
// The messages of one identifier among them.
std::vector<Wire> Only(const std::vector<Wire>& wires, int32_t id);
// Only the identifiers.
std::vector<int32_t> DrainIds(testclient::CTestClient& client, uint32_t index);

// Alice, Bob and Carol joined in that order, with nothing queued at their
// clients.
class ThreePlayers : public ::testing::Test {
protected:
    void SetUp() override;
    // Drains what each client received so far into atAlice, atBob, atCarol.
    void DrainAll();

    CPlayerWorld world;
    testclient::CTestClient alice, bob, carol;
    CPlayer* a = nullptr;
    CPlayer* b = nullptr;
    CPlayer* c = nullptr;
    std::vector<Wire> atAlice, atBob, atCarol;
};
