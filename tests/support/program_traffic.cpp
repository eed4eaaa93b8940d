#include "support/program_traffic.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <BitStream.h>
#include <MessageIdentifiers.h>
#include <RakNetStatistics.h>
#include <RakPeerInterface.h>

#include "shared/message_ids.h"
#include "shared/msg_client_texts.h"
#include "shared/msg_join_request.h"
#include "shared/send_record.h"
#include "support/test_plugins.h"
#include "testclient/raknet_datagram.h"

using testclient::CTestClient;

namespace {

// The sanitizer's leak check runs at exit and takes its time.
constexpr int kExitWaitMs = 60000;

// Messages of the client that the server's RakNet has not acknowledged yet;
// 0 once the connection is gone.
unsigned Pending(CTestClient& client)
{
    RakNet::SystemAddress server = client.Peer()->GetSystemAddressFromIndex(0);
    RakNet::RakNetStatistics stats;
    if (!client.Peer()->GetStatistics(server, &stats))
        return 0;
    unsigned pending = stats.messagesInResendBuffer;
    for (unsigned queued : stats.messageInSendBuffer)
        pending += queued;
    return pending;
}

}  // namespace

void ProgramTraffic::StartServer(const std::vector<std::string>& args, const std::string& plugin,
                                 const std::string& config, size_t memoryLimitMb)
{
    const char* options = std::getenv("ASAN_OPTIONS");
    m_server.Process().SetEnvironment(
        {"ASAN_OPTIONS=" + std::string(options ? options : "") +
         ":detect_leaks=1:hard_rss_limit_mb=" + std::to_string(memoryLimitMb)});
    if (!kSanitized)
        m_server.Process().SetAddressSpaceLimit(memoryLimitMb << 20);
    InstallTestPlugin(m_server.Dir(), plugin);
    ASSERT_TRUE(m_server.Start(args, "plugins " + plugin + "\n" + config))
        << m_server.Process().Output();
}

bool ProgramTraffic::Join(CTestClient& client, const std::string& name, uint16_t port)
{
    if (client.Connect(port ? port : m_server.Port()) != ID_CONNECTION_REQUEST_ACCEPTED)
        return false;
    MsgJoinRequest request;
    request.m_Name = name;
    request.m_UniqueId1 = name + "-1";
    request.m_UniqueId2 = name + "-2";
    client.SendRecord(MSG_JOIN_REQUEST, request);
    return client.WaitFor(MSG_SERVER_INFO, kJoinWaitMs).has_value();
}

bool ProgramTraffic::Answers(CTestClient& client)
{
    client.Queue().clear();
    client.Send(MSG_PLAYER_LIST_REQUEST, std::vector<uint8_t>{});
    return client.WaitFor(MSG_PLAYER_LIST, kJoinWaitMs).has_value();
}

void ProgramTraffic::ExpectClosedForBound(const std::string& line, bool joined)
{
    EXPECT_TRUE(m_server.Process().WaitForOutput(" at ID 0" + line, kDeliveryWaitMs));
    if (joined) {
        EXPECT_TRUE(m_server.Process().WaitForOutput(
            "Player 'Mallory' ID 0 disconnected (timeout).\n", kDeliveryWaitMs));
    }
}

void ProgramTraffic::ExpectPeakGrowthBelow(long before, long boundKb, long marginKb)
{
    const long growth = m_server.Process().PeakResidentKb() - before;
    EXPECT_LT(growth, boundKb + marginKb) << "peak resident memory grew by " << growth << " kB";
}

void ProgramTraffic::ExpectNewPlayerJoins()
{
    CTestClient bob;
    EXPECT_TRUE(Join(bob, "Bob"));
    EXPECT_TRUE(Answers(bob));
}

void ProgramTraffic::ExpectCleanStop()
{
    m_server.Process().Signal(SIGINT);
    EXPECT_EQ(m_server.Process().WaitForExit(kExitWaitMs), 0) << m_server.Process().Output();
    const std::string& output = m_server.Process().Output();
    for (const char* report : {"LeakSanitizer", "AddressSanitizer", "runtime error"})
        EXPECT_EQ(output.find(report), std::string::npos) << output;
}

std::vector<uint8_t> ReportMessage(uint32_t length)
{
    MsgClientReport report;
    report.m_nLength = length;
    report.m_pText = std::make_unique<char[]>(length + 1);
    std::fill_n(report.m_pText.get(), length, 'r');
    RakNet::BitStream stream;
    BuildRecordMessage(&stream, MSG_CLIENT_REPORT, report);
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

std::vector<uint8_t> FragmentDatagram(const SplitFragment& fragment)
{
    testclient::DatagramMessage message;
    message.split = true;
    message.splitCount = fragment.count;
    message.splitId = fragment.id;
    message.splitIndex = fragment.index;
    message.bytes = fragment.bytes;
    return testclient::WriteDataDatagram({false, false, false, 0, {message}});
}

void WaitForDelivery(Clients& clients)
{
    auto end = Clock::now() + std::chrono::milliseconds(kDeliveryWaitMs);
    auto moved = Clock::now();
    unsigned least = ~0u;
    while (Clock::now() < end && Clock::now() - moved < std::chrono::milliseconds(kStallMs)) {
        unsigned pending = 0;
        for (auto& client : clients) {
            client->Poll();
            client->Queue().clear();
            pending += Pending(*client);
        }
        if (pending == 0)
            return;
        if (pending < least) {
            least = pending;
            moved = Clock::now();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void CloseAll(Clients& clients)
{
    for (size_t i = 0; i < clients.size(); ++i) {
        if (i % 3 == 0)
            clients[i]->Disconnect(false);
        else
            clients[i]->StartDisconnect();
    }
    auto end = Clock::now() + std::chrono::milliseconds(kCloseWaitMs);
    auto closed = [&] {
        return std::all_of(clients.begin(), clients.end(), [](auto& c) { return c->IsClosed(); });
    };
    while (!closed() && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (auto& client : clients)
        client->Disconnect(false);
}

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}
