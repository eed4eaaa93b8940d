// What a peer can make the server program hold for its connection, and the
// bounds that close it: room claimed for fragments, messages left unfinished
// behind a skipped ordering index or a withheld last fragment, skipped
// message numbers, and answers waiting for acknowledgements that never come.
// A connection that passes a bound is closed with one line that says which,
// the server's memory grows by little more than the bound, and a new player
// still joins; a peer that only stops acknowledging leaves as timed out.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <MessageIdentifiers.h>
#include <RakNetDefines.h>

#include "shared/message_ids.h"
#include "shared/msg_client_texts.h"
#include "support/program_traffic.h"
#include "support/tampering_relay.h"
#include "testclient/test_client.h"

namespace {

using testclient::CTestClient;

// What a connection's unfinished messages may take on the server, and the
// line that tells why a connection was closed for taking more.
constexpr long kReceiveBoundKb = 1024;
const char kReceiveBoundLine[] = ": its unfinished messages took more than 1048576 bytes.\n";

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

}  // namespace
