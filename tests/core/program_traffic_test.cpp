// The server program under traffic that RakNet has to reassemble or throw
// away: messages too large for one datagram, random bytes under every
// identifier from many short connections, hand-made datagrams whose
// fragments lie about the message they belong to, and the largest messages
// through a relay that loses datagrams. And connections that end under
// traffic: a kicked client that goes on sending never becomes a player, and
// peers that forge their acceptance lose their slots at the join deadline.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <BitStream.h>
#include <MessageIdentifiers.h>

#include "shared/message_ids.h"
#include "shared/msg_client_texts.h"
#include "shared/send_record.h"
#include "support/join_request.h"
#include "support/program_traffic.h"
#include "support/tampering_relay.h"
#include "testclient/test_client.h"

namespace {

using testclient::CTestClient;

constexpr uint32_t kMaxRandomPayload = 2000;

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
    EXPECT_EQ(Occurrences(output, "tried to send a non-join packet when not yet joined.\n"),
              static_cast<size_t>(kRounds));
    EXPECT_EQ(Occurrences(output, " connected.\n"), 1u) << "Carol's alone";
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

}  // namespace
