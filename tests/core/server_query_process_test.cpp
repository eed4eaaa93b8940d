// The running server answers browsers on its game port: its own settings,
// and under a flood of queries from one address it answers only that
// address's budget, its memory does not grow and RakNet clients still get
// in.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <MessageIdentifiers.h>

#include "support/test_server.h"
#include "testclient/query_client.h"
#include "testclient/test_client.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testclient::CQueryClient;
using testclient::QueryRequest;

// Sends count queries of the three kinds from one address, a few at a
// time, and returns how many replies came back: past its burst the address
// is held to its budget, and the rest are swallowed unanswered.
int Flood(CQueryClient& query, int count)
{
    constexpr int kBurst = 16;
    const Bytes requests[] = {QueryRequest("OSTL", 0, 0, 'i'), QueryRequest("OSTL", 0, 0, 'c'),
                              QueryRequest("OSTL", 0, 0, 'p', {0, 0, 0, 0})};
    int replies = 0;
    for (int sent = 0; sent < count; sent += kBurst) {
        for (int i = 0; i < kBurst; ++i)
            query.Send(requests[(sent + i) % 3]);
        // Paced by the replies, or by a millisecond when none comes.
        for (int waitMs = 1; query.Receive(waitMs); waitMs = 0)
            ++replies;
    }
    while (query.Receive(300))
        ++replies;
    return replies;
}

TEST(ServerQueryProcess, AnswersWithTheConfiguredSettings)
{
    CServerProcess server;
    ASSERT_TRUE(server.Start({"-appendname", " [EU]"}, "servername Query Test\n"
                                                       "gamemode Capture\n"
                                                       "mapname Dunes\n"
                                                       "password pw\n"
                                                       "version 9.9\n"
                                                       "maxplayers 12\n"))
        << server.Process().Output();
    CQueryClient query(server.Port());
    ASSERT_TRUE(query.Send(QueryRequest("OSTL", 0x0100007F, 0x2020, 'i')));
    std::optional<Bytes> info = query.Receive();
    ASSERT_TRUE(info);
    const Bytes expected = {'O', 'L', '0', '4', 0x7F, 0, 0, 1, 0x20, 0x20, 'i',
                            '9', '.', '9', 0, 0, 0, 0, 0, 0, 0, 0, 0,
                            1, 0, 0, 12, 0,
                            15, 0, 0, 0, 'Q', 'u', 'e', 'r', 'y', ' ', 'T', 'e', 's', 't',
                            ' ', '[', 'E', 'U', ']',
                            7, 0, 0, 0, 'C', 'a', 'p', 't', 'u', 'r', 'e',
                            5, 0, 0, 0, 'D', 'u', 'n', 'e', 's'};
    EXPECT_EQ(*info, expected);

    ASSERT_TRUE(query.Send(QueryRequest("OSTL", 0, 0, 'c')));
    std::optional<Bytes> list = query.Receive();
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, (Bytes{'O', 'L', '0', '4', 0, 0, 0, 0, 0, 0, 'c', 0, 0}));
}

TEST(ServerQueryProcess, FloodLeavesMemoryFlatAndClientsConnect)
{
    CServerProcess server;
    ASSERT_TRUE(server.Start()) << server.Process().Output();
    CQueryClient query(server.Port());

    // Let the receive-buffer pool and the first connection reach their
    // steady size before measuring.
    ASSERT_GT(Flood(query, 5000), 0);
    {
        testclient::CTestClient warmUp;
        ASSERT_EQ(warmUp.Connect(server.Port()), ID_CONNECTION_REQUEST_ACCEPTED);
    }
    const long before = server.Process().ResidentKb();
    ASSERT_GT(before, 0);

    std::atomic<int> replies{0};
    std::thread flood([&] { replies = Flood(query, 100000); });
    int connected = 0;
    for (int i = 0; i < 5; ++i) {
        testclient::CTestClient client;
        connected += client.Connect(server.Port()) == ID_CONNECTION_REQUEST_ACCEPTED ? 1 : 0;
    }
    flood.join();
    EXPECT_EQ(connected, 5);
    EXPECT_LT(replies.load(), 10000);

    const long after = server.Process().ResidentKb();
    EXPECT_LT(after - before, 512) << "resident memory went from " << before << " kB to "
                                   << after << " kB";
}

}  // namespace
