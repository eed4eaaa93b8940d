// The server program under traffic that RakNet has to reassemble: messages
// too large for one datagram. In the sanitizer build the server runs with
// leak detection on, so memory that the receive path loses, or undefined
// behaviour on it, fails the test when the server stops; the release build
// checks that it survives and stops cleanly.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <MessageIdentifiers.h>

#include "shared/message_ids.h"
#include "shared/msg_client_texts.h"
#include "shared/msg_join_request.h"
#include "support/test_plugins.h"
#include "support/test_server.h"
#include "testclient/test_client.h"

namespace {

using testclient::CTestClient;

constexpr int kJoinWaitMs = 10000;
// The sanitizer's leak check runs at exit and takes its time.
constexpr int kExitWaitMs = 60000;

// The server binary with leak detection on and the reports plugin, which
// logs the length of every client report; players join it, and it must
// stop on SIGINT with exit code 0 and no sanitizer report in its output.
class ProgramTraffic : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* options = std::getenv("ASAN_OPTIONS");
        m_server.Process().SetEnvironment(
            {"ASAN_OPTIONS=" + std::string(options ? options : "") + ":detect_leaks=1"});
        InstallTestPlugin(m_server.Dir(), "reports");
        ASSERT_TRUE(m_server.Start({}, "plugins reports\n")) << m_server.Process().Output();
    }

    // Connects the client and joins it under the name; false when the
    // server did not answer with the join sequence.
    bool Join(CTestClient& client, const std::string& name)
    {
        if (client.Connect(m_server.Port()) != ID_CONNECTION_REQUEST_ACCEPTED)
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

// A report of 15000 bytes and chat lines of 2000 travel in many datagrams
// each; the server takes them in, hands the report whole to the plugin and
// goes on answering.
TEST_F(ProgramTraffic, TakesInMessagesSplitAcrossDatagrams)
{
    CTestClient alice;
    ASSERT_TRUE(Join(alice, "Alice"));
    MsgClientReport report;
    report.m_nLength = MsgClientReport::kMaxLength;
    report.m_pText = std::make_unique<char[]>(report.m_nLength + 1);
    std::fill_n(report.m_pText.get(), report.m_nLength, 'r');
    alice.SendRecord(MSG_CLIENT_REPORT, report);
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

}  // namespace
