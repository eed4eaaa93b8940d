// The server program when legitimate traffic is at its largest: every
// entity pool full, moved at once next to a server full of spawned players
// (the stream_burst test plugin, on a player's command), so that each
// connection queues as many reliable messages in one frame as the game ever
// does. The send bound must leave room for it: nothing is closed, and every
// message arrives.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <MessageIdentifiers.h>

#include "shared/file_request_record.h"
#include "shared/message_ids.h"
#include "shared/msg_client_texts.h"
#include "shared/msg_join_request.h"
#include "shared/msg_player_requests.h"
#include "support/program_traffic.h"
#include "testclient/test_client.h"

namespace {

using testclient::CTestClient;

// The entity kinds of the stream_burst plugin's full pools, each with the
// messages that stream an entity in and tell its new place.
struct BurstKind {
    int32_t streamIn;
    int32_t position;
    uint32_t count;
};
constexpr BurstKind kBurstKinds[] = {
    {MSG_VEHICLE_STREAM_IN, MSG_VEHICLE_POSITION, 1000},
    {MSG_OBJECT_STREAM_IN, MSG_OBJECT_POSITION, 3000},
    {MSG_PICKUP_STREAM_IN, MSG_PICKUP_POSITION, 2000},
    {MSG_CHECKPOINT_STREAM_IN, MSG_CHECKPOINT_UPDATE, 2000},
    {MSG_SPHERE_STREAM_IN, MSG_SPHERE_UPDATE, 2000},
};
constexpr uint32_t kBurstPlayers = 100;
// The server takes some 1 GB in the burst, most of it for what waits to
// be sent, and more under the sanitizer.
constexpr size_t kBurstMemoryLimitMb = 4096;
constexpr int kBurstWaitMs = 60000;

// What one client has received, by identifier.
using Tally = std::map<int32_t, uint32_t>;

class ProgramStreamBurst : public ProgramTraffic {
protected:
    void SetUp() override
    {
        StartServer({"-maxplayers", std::to_string(kBurstPlayers)}, "stream_burst",
                    "maxplayers " + std::to_string(kBurstPlayers) + "\n", kBurstMemoryLimitMb);
    }

    // Every client connects, joins, says it needs no content files and
    // spawns; each step waits for every answer before the next. The peers
    // are all started before the first connects, so that none misses its
    // join deadline while the others start.
    bool JoinAndSpawn()
    {
        for (uint32_t i = 0; i < kBurstPlayers; ++i)
            m_clients.push_back(std::make_unique<CTestClient>());
        for (auto& client : m_clients) {
            if (!client->StartConnect(m_server.Port()))
                return false;
        }
        if (!AllAnswer(ID_CONNECTION_REQUEST_ACCEPTED, [](CTestClient& client, size_t i) {
                MsgJoinRequest request;
                request.m_Name.assign("P").append(std::to_string(i));
                request.m_UniqueId1 = request.m_Name + "-1";
                request.m_UniqueId2 = request.m_Name + "-2";
                client.SendRecord(MSG_JOIN_REQUEST, request);
            }))
            return false;
        if (!AllAnswer(MSG_SERVER_INFO, [](CTestClient& client, size_t) {
                client.SendRecord(MSG_FILE_REQUEST, FileRequestRecord{0, 0, nullptr});
                client.SendRecord(MSG_SPAWN_REQUEST, MsgNoPayload{});
            }))
            return false;
        return AllAnswer(MSG_SPAWN_ALLOWED, [](CTestClient& client, size_t) {
            client.SendRecord(MSG_SPAWN, MsgNoPayload{});
        });
    }

    // Each client in turn gets the message and answers at once.
    template <typename Answer>
    bool AllAnswer(int32_t id, Answer answer)
    {
        for (size_t i = 0; i < m_clients.size(); ++i) {
            if (!m_clients[i]->WaitFor(id, kJoinWaitMs)) {
                ADD_FAILURE() << "client " << i << " got no " << id;
                return false;
            }
            answer(*m_clients[i], i);
        }
        return true;
    }

    // Counts what every client receives until each one's tally satisfies
    // done; false after the timeout.
    template <typename Done>
    bool CountUntil(Done done, int timeoutMs)
    {
        m_tallies.resize(m_clients.size());
        auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            bool all = true;
            for (size_t i = 0; i < m_clients.size(); ++i) {
                m_clients[i]->Poll();
                for (const testclient::ReceivedMessage& message : m_clients[i]->Queue())
                    ++m_tallies[i][message.id];
                m_clients[i]->Queue().clear();
                all = all && done(m_tallies[i]);
            }
            if (all)
                return true;
            if (Clock::now() >= end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    static bool HasEveryEntity(const Tally& tally)
    {
        return std::all_of(std::begin(kBurstKinds), std::end(kBurstKinds),
                           [&](const BurstKind& kind) {
                               return Count(tally, kind.streamIn) >= kind.count &&
                                      Count(tally, kind.position) >= kind.count;
                           });
    }

    static uint32_t Count(const Tally& tally, int32_t id)
    {
        auto found = tally.find(id);
        return found == tally.end() ? 0 : found->second;
    }

    Clients m_clients;
    std::vector<Tally> m_tallies;
};

// Every pool full, far from everyone, then moved at once next to a server
// full of spawned players: each player streams in every entity in one frame
// and gets its new place, 20 000 reliable messages queued for each
// connection, the most that legitimate traffic queues. No connection passes
// the send bound or times out for it, and every client gets every message.
TEST_F(ProgramStreamBurst, EveryPlayerStreamsInFullPoolsMovedNextToHimAtOnce)
{
    ASSERT_TRUE(m_server.Process().WaitForOutput(
        "stream_burst: 1000 vehicles, 3000 objects, 2000 pickups, 2000 checkpoints, 2000 "
        "spheres\n",
        kJoinWaitMs))
        << m_server.Process().Output();
    ASSERT_TRUE(JoinAndSpawn());
    // Everyone stands at the class's spawn point: each has streamed in all
    // the others, so every spawn has been taken in.
    ASSERT_TRUE(CountUntil(
        [](const Tally& tally) { return Count(tally, MSG_PLAYER_STREAM_IN) >= kBurstPlayers - 1; },
        kJoinWaitMs));

    MsgChatText command{};
    std::strcpy(command.m_szText, "burst");
    m_clients.front()->SendRecord(MSG_COMMAND, command);
    ASSERT_TRUE(m_server.Process().WaitForOutput("stream_burst: moved 10000 entities\n",
                                                 kDeliveryWaitMs));
    EXPECT_TRUE(CountUntil(HasEveryEntity, kBurstWaitMs));
    for (size_t i = 0; i < m_tallies.size(); ++i) {
        for (const BurstKind& kind : kBurstKinds) {
            EXPECT_EQ(Count(m_tallies[i], kind.streamIn), kind.count) << "client " << i;
            EXPECT_EQ(Count(m_tallies[i], kind.position), kind.count) << "client " << i;
        }
        EXPECT_EQ(Count(m_tallies[i], ID_CONNECTION_LOST), 0u) << "client " << i;
        EXPECT_EQ(Count(m_tallies[i], ID_DISCONNECTION_NOTIFICATION), 0u) << "client " << i;
    }
    EXPECT_FALSE(m_server.Process().WaitForOutput("Closing the connection", kStallMs));
    const std::string& output = m_server.Process().Output();
    for (const char* line : {"Closing the connection", "disconnected", "Kicking"})
        EXPECT_EQ(output.find(line), std::string::npos) << output;

    CloseAll(m_clients);
    ExpectCleanStop();
}

}  // namespace
