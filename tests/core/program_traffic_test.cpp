// The server program under traffic that RakNet has to reassemble or throw
// away: messages too large for one datagram, random bytes under every
// identifier from many short connections, and hand-made datagrams whose
// fragments lie about the message they belong to. In the sanitizer build the
// server runs with leak detection on, so memory that the receive path loses,
// or undefined behaviour on it, fails the test when the server stops; the
// release build checks that it survives and stops cleanly. In both the
// server's memory is bounded, so one that believes a peer's claims dies at
// once instead of taking the machine's memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <BitStream.h>
#include <MessageIdentifiers.h>
#include <RakNetStatistics.h>
#include <RakNetDefines.h>
#include <RakPeerInterface.h>

#include "shared/file_request_record.h"
#include "shared/message_ids.h"
#include "shared/msg_client_texts.h"
#include "shared/msg_join_request.h"
#include "shared/msg_player_requests.h"
#include "shared/send_record.h"
#include "support/join_request.h"
#include "support/tampering_relay.h"
#include "support/test_plugins.h"
#include "support/test_server.h"
#include "testclient/raknet_datagram.h"
#include "testclient/test_client.h"

namespace {

using testclient::CTestClient;

using Clock = std::chrono::steady_clock;

constexpr int kJoinWaitMs = 10000;
constexpr int kDeliveryWaitMs = 10000;
constexpr int kStallMs = 500;
constexpr int kCloseWaitMs = 2000;
// The sanitizer's leak check runs at exit and takes its time.
constexpr int kExitWaitMs = 60000;
constexpr uint32_t kMaxRandomPayload = 2000;
// The most memory the server may take; it needs a small part of it.
constexpr size_t kServerMemoryLimitMb = 1024;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The server binary with leak detection on, its memory bounded, and the
// reports plugin, which logs the length of every client report; players
// join it, and it must stop on SIGINT with exit code 0 and no sanitizer
// report in its output.
class ProgramTraffic : public ::testing::Test {
protected:
    void SetUp() override { StartServer({}); }

    // The plugin is the only one loaded; config adds lines to server.cfg.
    void StartServer(const std::vector<std::string>& args, const std::string& plugin = "reports",
                     const std::string& config = "", size_t memoryLimitMb = kServerMemoryLimitMb)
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

    // Connects the client, to the server or to a relay's port, and joins it
    // under the name; false when the server did not answer with the join
    // sequence.
    bool Join(CTestClient& client, const std::string& name, uint16_t port = 0)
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

    // A joined client's player-list request is answered.
    static bool Answers(CTestClient& client)
    {
        client.Queue().clear();
        client.Send(MSG_PLAYER_LIST_REQUEST, std::vector<uint8_t>{});
        return client.WaitFor(MSG_PLAYER_LIST, kJoinWaitMs).has_value();
    }

    // The connection at ID 0 is closed with the line that says which bound
    // it passed, and a joined player leaves as timed out.
    void ExpectClosedForBound(const std::string& line, bool joined = true)
    {
        EXPECT_TRUE(m_server.Process().WaitForOutput(" at ID 0" + line, kDeliveryWaitMs));
        if (joined) {
            EXPECT_TRUE(m_server.Process().WaitForOutput(
                "Player 'Mallory' ID 0 disconnected (timeout).\n", kDeliveryWaitMs));
        }
    }

    // The server's peak memory has grown since before by less than the
    // bound and the margin.
    void ExpectPeakGrowthBelow(long before, long boundKb, long marginKb)
    {
        const long growth = m_server.Process().PeakResidentKb() - before;
        EXPECT_LT(growth, boundKb + marginKb) << "peak resident memory grew by " << growth << " kB";
    }

    // A new player joins and is answered.
    void ExpectNewPlayerJoins()
    {
        CTestClient bob;
        EXPECT_TRUE(Join(bob, "Bob"));
        EXPECT_TRUE(Answers(bob));
    }

    void ExpectCleanStop()
    {
        m_server.Process().Signal(SIGINT);
        EXPECT_EQ(m_server.Process().WaitForExit(kExitWaitMs), 0) << m_server.Process().Output();
        const std::string& output = m_server.Process().Output();
        for (const char* report : {"LeakSanitizer", "AddressSanitizer", "runtime error"})
            EXPECT_EQ(output.find(report), std::string::npos) << output;
    }

    CServerProcess m_server;
};

// A report of length bytes as a client sends it: identifier and record.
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

// One fragment of a split message, with whatever the sender claims about
// the message: its split id, its number of fragments, this one's place.
struct SplitFragment {
    uint16_t id;
    uint32_t count;
    uint32_t index;
    std::vector<uint8_t> bytes;
};

// A datagram of RakNet's reliability layer carrying the fragment. The
// fragment goes unreliable, so no message number has to fit the
// connection's, and datagram number 0 is taken in as a late one on any
// connection.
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

using Clients = std::vector<std::unique_ptr<CTestClient>>;

// Waits until the server has taken in what the clients sent. A connection
// that the server closed without notice never drains, so the wait ends once
// nothing has moved for a while.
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

// Every third client vanishes; the others close with RakNet's notice side by
// side, and those that the server no longer hears are dropped at last.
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

// One message for every first byte, in random order, each with a random
// payload of up to 2000 bytes and a random reliability; identifiers of two
// bytes get their second byte from the payload.
void SendRandomMessages(CTestClient& client, std::mt19937& random)
{
    static const PacketReliability kReliabilities[] = {UNRELIABLE, UNRELIABLE_SEQUENCED,
                                                       RELIABLE, RELIABLE_ORDERED,
                                                       RELIABLE_SEQUENCED};
    std::vector<int> ids(256);
    std::iota(ids.begin(), ids.end(), 0);
    std::shuffle(ids.begin(), ids.end(), random);
    for (int id : ids) {
        std::vector<uint8_t> bytes(1 + random() % (kMaxRandomPayload + 1));
        bytes[0] = static_cast<uint8_t>(id);
        for (size_t i = 1; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(random());
        client.SendBytes(bytes, kReliabilities[random() % std::size(kReliabilities)]);
    }
}

// A report of 15000 bytes and chat lines of 2000 travel in many datagrams
// each; the server takes them in, hands the report whole to the plugin and
// goes on answering.
TEST_F(ProgramTraffic, TakesInMessagesSplitAcrossDatagrams)
{
    CTestClient alice;
    ASSERT_TRUE(Join(alice, "Alice"));
    alice.SendBytes(ReportMessage(MsgClientReport::kMaxLength));
    EXPECT_TRUE(Answers(alice));

    std::vector<uint8_t> chat(2000, 'c');
    chat[0] = static_cast<uint8_t>((chat.size() - 2) >> 8);
    chat[1] = static_cast<uint8_t>(chat.size() - 2);
    for (int i = 0; i < 8; ++i)
        alice.Send(MSG_CHAT_MESSAGE, chat);
    EXPECT_TRUE(Answers(alice));
    ExpectCleanStop();
    EXPECT_NE(m_server.Process().Output().find("reports: player 0 sent 15000 bytes\n"),
              std::string::npos)
        << m_server.Process().Output();
}

// Connections come and go in groups, half of them joined first; each sends
// random bytes under every identifier and closes with RakNet's notice or
// vanishes. The server throws away what it must, still takes a new player
// in, and has lost no memory when it stops.
TEST_F(ProgramTraffic, LosesNothingToRandomBytesUnderEveryIdentifier)
{
    constexpr int kGroups = 4;
    constexpr int kGroupSize = 18;
    std::mt19937 random(17);
    for (int group = 0; group < kGroups; ++group) {
        Clients clients;
        for (int i = 0; i < kGroupSize; ++i) {
            auto client = std::make_unique<CTestClient>();
            std::string name = std::string("R") + std::to_string(group) + "_" + std::to_string(i);
            bool connected = i % 2 ? Join(*client, name)
                                   : client->Connect(m_server.Port()) ==
                                         ID_CONNECTION_REQUEST_ACCEPTED;
            ASSERT_TRUE(connected) << name;
            SendRandomMessages(*client, random);
            clients.push_back(std::move(client));
        }
        WaitForDelivery(clients);
        CloseAll(clients);
    }

    CTestClient last;
    ASSERT_TRUE(Join(last, "Last")) << m_server.Process().Output();
    EXPECT_TRUE(Answers(last));
    ExpectCleanStop();
}

// Fragments that claim more fragments than the message they join has, and
// so a place past its end, are thrown away: one just past the end and one
// far beyond it. The message's own two fragments still make it whole, and
// the server goes on.
TEST_F(ProgramTraffic, DropsFragmentsThatDoNotFitTheirMessage)
{
    CTestClient alice;
    ASSERT_TRUE(Join(alice, "Alice"));
    const std::vector<uint8_t> report = ReportMessage(40);
    const auto half = report.begin() + report.size() / 2;
    const std::vector<uint8_t> junk(16, 0xEE);
    ASSERT_TRUE(alice.SendDatagrams({FragmentDatagram({7, 2, 0, {report.begin(), half}}),
                                     FragmentDatagram({7, 3, 2, junk}),
                                     FragmentDatagram({7, 0x7FFFFFFF, 0x7FFFFFFE, junk}),
                                     FragmentDatagram({7, 2, 1, {half, report.end()}})}));
    EXPECT_TRUE(
        m_server.Process().WaitForOutput("reports: player 0 sent 40 bytes\n", kDeliveryWaitMs));
    EXPECT_TRUE(Answers(alice));

    CTestClient bob;
    EXPECT_TRUE(Join(bob, "Bob"));
    ExpectCleanStop();
}

// What a connection's unfinished messages may take on the server, and the
// line that tells why a connection was closed for taking more.
constexpr long kReceiveBoundKb = 1024;
const char kReceiveBoundLine[] = ": its unfinished messages took more than 1048576 bytes.\n";

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Claims of room for fragments count against what the server keeps for the
// connection: a message of 2^32 - 1 fragments, or claims of 4096 fragments
// each (2 MiB even at the smallest MTU, a size a peer may send) under 32768
// split ids, one datagram a claim. Either closes the joined claimant's
// connection at once; he leaves as timed out, the server's memory stays put,
// and the next player's large report still arrives whole.
TEST_F(ProgramTraffic, ClosesAConnectionThatClaimsRoomForFragments)
{
    constexpr long kMostGrowthKb = 64 * 1024;
    std::vector<std::vector<uint8_t>> huge{FragmentDatagram({0, 0xFFFFFFFF, 0, {1}})};
    std::vector<std::vector<uint8_t>> many;
    for (uint32_t id = 1; id <= 32768; ++id)
        many.push_back(FragmentDatagram({static_cast<uint16_t>(id), 4096, 0, {1}}));
    const long before = m_server.Process().ResidentKb();
    ASSERT_GT(before, 0);
    for (const auto& claims : {huge, many}) {
        CTestClient mallory;
        ASSERT_TRUE(Join(mallory, "Mallory"));
        const std::string closed = "Closing the connection from 127.0.0.1:" +
                                   std::to_string(mallory.LocalPort()) + " at ID 0" + kReceiveBoundLine;
        ASSERT_TRUE(mallory.SendDatagrams(claims));
        EXPECT_TRUE(m_server.Process().WaitForOutput(closed, kDeliveryWaitMs));
        EXPECT_TRUE(m_server.Process().WaitForOutput(
            "Player 'Mallory' ID 0 disconnected (timeout).\n", kDeliveryWaitMs));
    }
    const long after = m_server.Process().ResidentKb();
    EXPECT_LT(after - before, kMostGrowthKb)
        << "resident memory went from " << before << " kB to " << after << " kB";

    CTestClient bob;
    ASSERT_TRUE(Join(bob, "Bob"));
    bob.SendBytes(ReportMessage(MsgClientReport::kMaxLength));
    EXPECT_TRUE(
        m_server.Process().WaitForOutput("reports: player 0 sent 15000 bytes\n", kDeliveryWaitMs));
    ExpectCleanStop();
}

// A peer that leaves the server holding its messages, through a relay that
// changes what its RakNet sends: one that skips an ordering index on a
// channel, so every later message on it waits, and one whose split
// messages never get their last fragment. Joined or not, the connection is
// closed once its unfinished messages pass the bound, with one line that
// says why; the server's memory grows by little more than the bound, a
// joined player leaves as timed out, and a new player then joins.
struct Withholding {
    const char* name;
    bool joined;
    bool skipOrdering;  // else the last fragments are withheld
};

void PrintTo(const Withholding& run, std::ostream* out) { *out << run.name; }

class ProgramWithholding : public ProgramTraffic,
                           public testing::WithParamInterface<Withholding> {};

TEST_P(ProgramWithholding, ClosesAConnectionWhoseUnfinishedMessagesPassTheBound)
{
    // Several times the bound, far more than the margin.
    constexpr uint32_t kSentBytes = 8 << 20;
    constexpr long kMarginKb = 3 * 1024;
    constexpr uint8_t kChannel = 5;
    const Withholding& run = GetParam();
    CTamperingRelay relay(m_server.Port());
    ASSERT_TRUE(relay.Start());
    CTestClient mallory;
    if (run.joined) {
        ASSERT_TRUE(Join(mallory, "Mallory", relay.Port()));
    } else {
        ASSERT_EQ(mallory.Connect(relay.Port()), ID_CONNECTION_REQUEST_ACCEPTED);
    }
    const long before = m_server.Process().PeakResidentKb();
    ASSERT_GT(before, 0);

    const uint32_t size = run.skipOrdering ? 1000 : MsgClientReport::kMaxLength;
    if (run.skipOrdering)
        relay.SkipOrderingIndex(kChannel);
    else
        relay.WithholdLastFragments(true);
    for (uint32_t sent = 0; sent < kSentBytes; sent += size)
        mallory.SendBytes(ReportMessage(size - 3), run.skipOrdering ? RELIABLE_ORDERED : RELIABLE,
                          kChannel);

    ExpectClosedForBound(kReceiveBoundLine, run.joined);
    ExpectPeakGrowthBelow(before, kReceiveBoundKb, kMarginKb);
    ExpectNewPlayerJoins();
    ExpectCleanStop();
    const std::string& output = m_server.Process().Output();
    EXPECT_EQ(Occurrences(output, "Closing the connection"), 1u) << output;
    EXPECT_EQ(output.find("reports: player 0 sent"), std::string::npos) << output;
    EXPECT_EQ(output.find("Kicking"), std::string::npos) << output;
    EXPECT_EQ(output.find("hasn't told us who he is"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(
    Peers, ProgramWithholding,
    testing::Values(Withholding{"SkippedIndexJoined", true, true},
                    Withholding{"SkippedIndexConnected", false, true},
                    Withholding{"LastFragmentsJoined", true, false},
                    Withholding{"LastFragmentsConnected", false, false}),
    [](const testing::TestParamInfo<Withholding>& param) { return param.param.name; });

// A connection that RakNet keeps without announcing it, its handshake's last
// notice withheld, and whose split messages never get their last fragment:
// its close for the bound is logged too, without an ID, and nothing else
// of it reaches the log.
TEST_F(ProgramTraffic, LogsTheBoundCloseOfAConnectionNeverAnnounced)
{
    CTamperingRelay relay(m_server.Port());
    ASSERT_TRUE(relay.Start());
    relay.WithholdConnectionNotice(true);
    relay.WithholdLastFragments(true);
    CTestClient mallory;
    ASSERT_EQ(mallory.Connect(relay.Port()), ID_CONNECTION_REQUEST_ACCEPTED);
    for (uint32_t sent = 0; sent < 2 * RECEIVE_BYTES_HELD_LIMIT; sent += MsgClientReport::kMaxLength)
        mallory.SendBytes(ReportMessage(MsgClientReport::kMaxLength - 3), RELIABLE);

    EXPECT_TRUE(m_server.Process().WaitForOutput(kReceiveBoundLine, kDeliveryWaitMs));
    ExpectNewPlayerJoins();
    ExpectCleanStop();
    const std::string& output = m_server.Process().Output();
    EXPECT_EQ(Occurrences(output, "Closing the connection from 127.0.0.1:"), 1u) << output;
    EXPECT_EQ(output.find(" at ID"), std::string::npos) << output;
    EXPECT_EQ(output.find("hasn't told us who he is"), std::string::npos) << output;
}

// What the server keeps for a connection in messages not yet sent or not
// yet acknowledged, and the line that tells why a connection was closed for
// keeping more.
constexpr long kSendBoundKb = SEND_BYTES_HELD_LIMIT / 1024;
const std::string kSendBoundLine = ": the messages waiting to reach it took more than " +
                                   std::to_string(SEND_BYTES_HELD_LIMIT) + " bytes.\n";

// A joined peer that stops acknowledging through a relay that withholds
// its acknowledgements, and keeps asking for the player list: every answer
// waits for an acknowledgement that never comes. Once what waits passes the
// bound the connection is closed with one line that says why, he leaves as
// timed out, the server's memory has grown by little more than the bound
// (in the release build), and a new player joins.
TEST_F(ProgramTraffic, ClosesAPeerThatAcknowledgesNothingAndKeepsAsking)
{
    constexpr int kRequests = 200000;
    constexpr long kMarginKb = 4 * 1024;
    CTamperingRelay relay(m_server.Port());
    ASSERT_TRUE(relay.Start());
    CTestClient mallory;
    ASSERT_TRUE(Join(mallory, "Mallory", relay.Port()));
    const long before = m_server.Process().PeakResidentKb();
    ASSERT_GT(before, 0);

    relay.WithholdAcknowledgements(true);
    for (int i = 0; i < kRequests; ++i) {
        if (i % 100 == 0 && m_server.Process().WaitForOutput(kSendBoundLine, 0))
            break;
        mallory.Send(MSG_PLAYER_LIST_REQUEST, std::vector<uint8_t>{});
    }
    ExpectClosedForBound(kSendBoundLine);
    // The bound holds some forty thousand small answers; under the sanitizer
    // each allocation of theirs takes several times its size, and what the
    // flood frees stays in quarantine, so memory tells nothing there.
    if (!kSanitized)
        ExpectPeakGrowthBelow(before, kSendBoundKb, kMarginKb);
    ExpectNewPlayerJoins();
    ExpectCleanStop();
    EXPECT_EQ(Occurrences(m_server.Process().Output(), "Closing the connection"), 1u)
        << m_server.Process().Output();
}

// A joined peer whose RakNet goes on sending its keep-alive datagrams but
// acknowledges nothing, as a player whose path back from the server broke:
// the oldest reliable message the server sent him waits past the timeout,
// and he leaves as timed out within 20 s, without a bound's line. A new
// player then joins.
TEST_F(ProgramTraffic, APeerThatAcknowledgesNothingLeavesAsTimedOut)
{
    constexpr int kTimeoutWaitMs = 20000;
    CTamperingRelay relay(m_server.Port());
    ASSERT_TRUE(relay.Start());
    CTestClient mallory;
    ASSERT_TRUE(Join(mallory, "Mallory", relay.Port()));
    relay.WithholdAcknowledgements(true);
    EXPECT_TRUE(m_server.Process().WaitForOutput("Player 'Mallory' ID 0 disconnected (timeout).\n",
                                                 kTimeoutWaitMs));
    ExpectNewPlayerJoins();
    ExpectCleanStop();
    EXPECT_EQ(m_server.Process().Output().find("Closing the connection"), std::string::npos)
        << m_server.Process().Output();
}

// Skipped reliable message numbers are kept as a record of the numbers still
// to come, which counts against the receive bound with everything else the
// connection's peer leaves unfinished: messages held behind an ordering gap
// of some 600 kB and then one message whose number jumps 999 999 ahead pass
// it together, and the connection is closed. A new player then joins.
TEST_F(ProgramTraffic, CountsSkippedMessageNumbersAgainstTheReceiveBound)
{
    constexpr uint32_t kHeldBytes = 600 * 1000;
    constexpr uint32_t kSize = 1000;
    constexpr uint32_t kJump = 999999;
    constexpr uint8_t kChannel = 5;
    constexpr long kMarginKb = 3 * 1024;
    CTamperingRelay relay(m_server.Port());
    ASSERT_TRUE(relay.Start());
    Clients clients;
    clients.push_back(std::make_unique<CTestClient>());
    CTestClient& mallory = *clients.front();
    ASSERT_TRUE(Join(mallory, "Mallory", relay.Port()));
    const long before = m_server.Process().PeakResidentKb();
    ASSERT_GT(before, 0);

    relay.SkipOrderingIndex(kChannel);
    for (uint32_t sent = 0; sent < kHeldBytes; sent += kSize)
        mallory.SendBytes(ReportMessage(kSize - 3), RELIABLE_ORDERED, kChannel);
    WaitForDelivery(clients);
    ASSERT_FALSE(m_server.Process().WaitForOutput("Closing the connection", kStallMs));

    relay.JumpReliableNumbers(kJump);
    mallory.Send(MSG_PLAYER_LIST_REQUEST, std::vector<uint8_t>{}, RELIABLE);
    ExpectClosedForBound(kReceiveBoundLine);
    ExpectPeakGrowthBelow(before, kReceiveBoundKb, kMarginKb);
    ExpectNewPlayerJoins();
    ExpectCleanStop();
}

// A real client's largest messages, several in flight at once, arrive whole
// and in order through a relay that drops a tenth of the datagrams each way
// and holds back another tenth: what the server keeps for them while their
// fragments come again stays well inside the bound.
TEST_F(ProgramTraffic, LargestMessagesArriveInOrderThroughLoss)
{
    constexpr uint32_t kReports = 16;
    constexpr int kLossyWaitMs = 30000;
    CTamperingRelay relay(m_server.Port(), 0.1, 0.1);
    ASSERT_TRUE(relay.Start());
    CTestClient alice;
    ASSERT_TRUE(Join(alice, "Alice", relay.Port()));
    for (uint32_t i = 0; i < kReports; ++i)
        alice.SendBytes(ReportMessage(MsgClientReport::kMaxLength - i));
    std::string expected;
    for (uint32_t i = 0; i < kReports; ++i)
        expected += "reports: player 0 sent " + std::to_string(MsgClientReport::kMaxLength - i) +
                    " bytes\n";
    EXPECT_TRUE(m_server.Process().WaitForOutput(
        "reports: player 0 sent " + std::to_string(MsgClientReport::kMaxLength - kReports + 1),
        kLossyWaitMs));
    EXPECT_TRUE(Answers(alice));
    ExpectCleanStop();
    const std::string& output = m_server.Process().Output();
    std::string reports;
    for (size_t at = output.find("reports: "); at != std::string::npos;
         at = output.find("reports: ", at + 1))
        reports += output.substr(at, output.find('\n', at) + 1 - at);
    EXPECT_EQ(reports, expected);
    EXPECT_EQ(output.find("Closing the connection"), std::string::npos) << output;
}

// Fresh clients, connected side by side. A peer takes a few of RakNet's
// cycles to set up and to shut down, so each does on a thread of its own.
void ConnectAll(Clients& clients, int count, uint16_t port)
{
    clients.resize(static_cast<size_t>(count));
    std::vector<std::thread> starts;
    for (auto& client : clients)
        starts.emplace_back([&client] { client = std::make_unique<CTestClient>(); });
    for (std::thread& start : starts)
        start.join();
    for (auto& client : clients)
        client->StartConnect(port);
    for (auto& client : clients)
        EXPECT_TRUE(client->WaitFor(ID_CONNECTION_REQUEST_ACCEPTED, kJoinWaitMs));
}

// Closes them without a word and lets them go.
void DropAll(Clients& clients)
{
    std::vector<std::thread> ends;
    for (auto& client : clients) {
        client->Disconnect(false);
        ends.emplace_back([&client] {
            for (auto end = Clock::now() + std::chrono::milliseconds(kCloseWaitMs);
                 !client->IsClosed() && Clock::now() < end;)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            client.reset();
        });
    }
    for (std::thread& end : ends)
        end.join();
    clients.clear();
}

// Each client sends a player-list request before it joins, which the server
// answers with a silent kick, and goes on sending its join request and
// unreliable messages every 200 microseconds for 100 ms, ten clients side
// by side. RakNet may deliver some of it after the server has taken in the
// kick's end but before RakNet has carried out the close; none of it may
// take the client in again: each is kicked once, and none becomes a player.
// A real client joins afterwards.
TEST_F(ProgramTraffic, NothingAKickedClientSendsMakesItAPlayer)
{
    constexpr int kRounds = 100;
    constexpr int kSideBySide = 10;
    constexpr auto kPersistence = std::chrono::milliseconds(100);
    constexpr auto kSpacing = std::chrono::microseconds(200);
    for (int first = 0; first < kRounds; first += kSideBySide) {
        Clients clients;
        ConnectAll(clients, kSideBySide, m_server.Port());
        std::vector<std::vector<uint8_t>> joins;
        for (size_t i = 0; i < clients.size(); ++i) {
            clients[i]->Send(MSG_PLAYER_LIST_REQUEST, std::vector<uint8_t>{});
            std::string name = "K";
            name += std::to_string(first + static_cast<int>(i));
            RakNet::BitStream join;
            BuildRecordMessage(&join, MSG_JOIN_REQUEST, JoinRequest(name.c_str()));
            joins.emplace_back(join.GetData(), join.GetData() + join.GetNumberOfBytesUsed());
        }
        for (auto end = Clock::now() + kPersistence; Clock::now() < end;) {
            for (size_t i = 0; i < clients.size(); ++i) {
                clients[i]->SendBytes(joins[i]);
                clients[i]->Send(MSG_ONFOOT_SYNC, std::vector<uint8_t>(8), UNRELIABLE);
                clients[i]->Send(MSG_PLAYER_LIST_REQUEST, std::vector<uint8_t>{}, UNRELIABLE);
            }
            std::this_thread::sleep_for(kSpacing);
        }
        DropAll(clients);
        m_server.Process().CollectOutput();
    }

    CTestClient carol;
    ASSERT_TRUE(Join(carol, "Carol")) << m_server.Process().Output();
    EXPECT_TRUE(Answers(carol));
    ExpectCleanStop();
    const std::string& output = m_server.Process().Output();
    auto count = [&](const std::string& text) {
        size_t found = 0;
        for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1))
            ++found;
        return found;
    };
    EXPECT_EQ(count("tried to send a non-join packet when not yet joined.\n"),
              static_cast<size_t>(kRounds));
    EXPECT_EQ(count(" connected.\n"), 1u) << "Carol's alone";
}

// Peers that end their handshake with a forged acceptance in place of
// RakNet's notice are let in by RakNet without a word to the server. The
// server takes each in at that acceptance and drops it at its join
// deadline, with the line of any connection that never says who it is: a
// server full of them frees its slots, and a real client then joins.
class ProgramTwoSlots : public ProgramTraffic {
protected:
    void SetUp() override { StartServer({"-maxplayers", "2"}); }
};

TEST_F(ProgramTwoSlots, DropsPeersThatForgeTheirAcceptanceAtTheJoinDeadline)
{
    CTamperingRelay relay(m_server.Port());
    ASSERT_TRUE(relay.Start());
    relay.ForgeAcceptance(true);
    CTestClient first, second;
    ASSERT_EQ(first.Connect(relay.Port()), ID_CONNECTION_REQUEST_ACCEPTED);
    ASSERT_EQ(second.Connect(relay.Port()), ID_CONNECTION_REQUEST_ACCEPTED);
    for (int index = 0; index < 2; ++index)
        EXPECT_TRUE(m_server.Process().WaitForOutput(
            "Disconnecting client at ID " + std::to_string(index) +
                " - hasn't told us who he is.\n",
            kJoinWaitMs));
    EXPECT_EQ(relay.ForgedAcceptances(), 2u);

    CTestClient carol;
    EXPECT_TRUE(Join(carol, "Carol"));
    EXPECT_TRUE(Answers(carol));
    ExpectCleanStop();
}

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
