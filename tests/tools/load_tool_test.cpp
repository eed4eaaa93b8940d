#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include <chrono>
#include <csignal>
#include <thread>

#include "load_options.h"
#include "shared/msg_client_texts.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/test_plugins.h"
#include "support/test_server.h"
#include "testclient/query_client.h"
#include "testclient/test_client.h"

namespace {

constexpr int kExitWaitMs = 30000;
// RakNet gives up on a vanished client after 10 s, and as long after their
// start on handshakes that a client left half done.
constexpr auto kGhostWait = std::chrono::seconds(30);
constexpr auto kHandshakeTimeout = std::chrono::seconds(11);

// Runs the load tool with the arguments to its end; its exit code.
int RunLoadTool(ChildProcess& tool, TempDir& dir, const std::vector<std::string>& args)
{
    if (!tool.Start(SANDRETH_LOAD_BINARY, args, dir.Path()))
        return -1;
    return tool.WaitForExit(kExitWaitMs);
}

// A count from the summary's totals line: the number after the name
// ("sent", "reports").
uint64_t TotalCount(const std::string& output, const std::string& name)
{
    std::smatch match;
    if (!std::regex_search(output, match, std::regex("total: [^\\n]*  " + name + " ([0-9]+)")))
        return 0;
    return std::stoull(match[1]);
}

// The reports the server's reports plugin logged, and of them those that
// arrived whole.
struct LoggedReports {
    uint64_t m_nAll = 0;
    uint64_t m_nWhole = 0;
};

LoggedReports CountLoggedReports(const std::string& output)
{
    LoggedReports logged;
    const std::regex line("reports: player [0-9]+ sent ([0-9]+) bytes");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line);
         it != std::sregex_iterator(); ++it) {
        ++logged.m_nAll;
        logged.m_nWhole += (*it)[1] == std::to_string(MsgClientReport::kMaxLength) ? 1 : 0;
    }
    return logged;
}

// The number of players the server lists to browsers; -1 without an answer.
int ListedPlayers(uint16_t port)
{
    testclient::CQueryClient query(port);
    if (!query.Send(testclient::QueryRequest("OSTL", 0, 0, 'c')))
        return -1;
    std::optional<std::vector<uint8_t>> reply = query.Receive();
    if (!reply || reply->size() < 13)
        return -1;
    return (*reply)[11] | ((*reply)[12] << 8);
}

bool WaitUntilEmpty(uint16_t port)
{
    auto end = std::chrono::steady_clock::now() + kGhostWait;
    while (ListedPlayers(port) != 0) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return true;
}

}  // namespace

// Bots that quit, leave with RakNet's notice or vanish, and come back as new
// connections through a relay that loses and holds back datagrams: no join
// is refused for another connection's leftovers. Their client reports of
// the largest length, split across many datagrams, arrive whole and never
// take the server's bound on a connection's unfinished messages. Once the
// vanished ones have timed out every slot is free: 100 bots that connect at
// once all join, each in time.
TEST(LoadTool, ChurnLeavesEverySlotFreeForAHundredJoinsAtOnce)
{
    CServerProcess server;
    InstallTestPlugin(server.Dir(), "reports");
    ASSERT_TRUE(server.Start({"-maxplayers", "100"}, "maxplayers 100\nplugins reports\n"))
        << server.Process().Output();
    const std::string port = std::to_string(server.Port());
    ChildProcess churn;
    EXPECT_EQ(RunLoadTool(churn, server.Dir(),
                          {"-port", port, "-bots", "30", "-rate", "10", "-pattern", "spread",
                           "-seconds", "6", "-churn", "1", "-drop", "10", "-delay", "10",
                           "-reports", "2", "-join-timeout", "10000"}),
              0)
        << churn.Output();
    auto churnEnded = std::chrono::steady_clock::now();
    EXPECT_TRUE(std::regex_search(churn.Output(), std::regex("churn: [0-9]+ connections")))
        << churn.Output();
    EXPECT_EQ(churn.Output().find("join refused"), std::string::npos) << churn.Output();

    ASSERT_TRUE(WaitUntilEmpty(server.Port())) << ListedPlayers(server.Port()) << " left";
    std::this_thread::sleep_until(churnEnded + kHandshakeTimeout);
    ChildProcess fresh;
    EXPECT_EQ(RunLoadTool(fresh, server.Dir(), {"-port", port, "-bots", "100", "-seconds", "1"}),
              0)
        << fresh.Output();
    EXPECT_NE(fresh.Output().find("join: 100 of 100 joined"), std::string::npos)
        << fresh.Output();

    server.Process().Signal(SIGINT);
    EXPECT_EQ(server.Process().WaitForExit(kExitWaitMs), 0) << server.Process().Output();
    const std::string& serverLog = server.Process().Output();
    EXPECT_EQ(serverLog.find("unknown error"), std::string::npos) << serverLog;
    EXPECT_EQ(serverLog.find("Closing the connection"), std::string::npos) << serverLog;
    // Reports still on their way when a bot vanishes, or when its farewell
    // wait runs out behind the relay's losses, never arrive (a quarter of
    // them in this run); every other one arrives whole.
    LoggedReports logged = CountLoggedReports(serverLog);
    uint64_t sent = TotalCount(churn.Output(), "reports");
    EXPECT_EQ(logged.m_nWhole, logged.m_nAll) << serverLog;
    EXPECT_LE(logged.m_nAll, sent) << churn.Output();
    EXPECT_GT(logged.m_nAll, sent / 3) << churn.Output();
}

// A server with room for two: the third bot is turned away (or, as RakNet
// sometimes does with a full peer, never answered) and counted, the two
// others send their records in either pattern, and the tool ends by itself
// with the server's processor time.
TEST(LoadTool, RunsAgainstARealServerAndCountsTheBotsTurnedAway)
{
    for (const char* pattern : {"in-range", "spread"}) {
        SCOPED_TRACE(pattern);
        CServerProcess server;
        ASSERT_TRUE(server.Start({"-maxplayers", "2"})) << server.Process().Output();
        ChildProcess tool;
        int code = RunLoadTool(tool, server.Dir(),
                               {"-port", std::to_string(server.Port()), "-bots", "3", "-rate",
                                "20", "-seconds", "1.5", "-pattern", pattern, "-pid",
                                std::to_string(server.Process().Pid()), "-join-timeout",
                                "3000"});
        const std::string& output = tool.Output();
        EXPECT_EQ(code, 0) << output;
        EXPECT_NE(output.find("join: 2 of 3 joined"), std::string::npos) << output;
        EXPECT_NE(output.find("  failed: 1 "), std::string::npos) << output;
        EXPECT_GT(TotalCount(output, "sent"), 0u) << output;
        EXPECT_TRUE(std::regex_search(output, std::regex("server cpu: [0-9.]+ s in")))
            << output;
    }
}

TEST(LoadTool, EndsWithoutAServerAndReportsEveryBotFailed)
{
    TempDir dir;
    ChildProcess tool;
    int code = RunLoadTool(tool, dir,
                           {"-port", std::to_string(testclient::FindFreeUdpPort()), "-bots", "2",
                            "-join-timeout", "500", "-seconds", "1"});
    EXPECT_EQ(code, 1) << tool.Output();
    EXPECT_NE(tool.Output().find("no bot joined"), std::string::npos) << tool.Output();
    EXPECT_NE(tool.Output().find("  failed: 2 "), std::string::npos) << tool.Output();
}

TEST(LoadTool, RefusesBadOptions)
{
    struct Case {
        std::vector<const char*> args;
        const char* error;
    };
    const Case cases[] = {
        {{"-bogus", "1"}, "unknown option -bogus"},
        {{"-bots"}, "option -bots needs a value"},
        {{"-bots", "0"}, "bad value '0' for -bots"},
        {{"-bots", "2.5"}, "bad value '2.5' for -bots"},
        {{"-port", "70000"}, "bad value '70000' for -port"},
        {{"-rate", "fast"}, "bad value 'fast' for -rate"},
        {{"-pattern", "ring"}, "bad value 'ring' for -pattern"},
        {{"-name", "AVeryLongBotNamePrefix"}, "bad value 'AVeryLongBotNamePrefix' for -name"},
        {{"-churn", "-1"}, "bad value '-1' for -churn"},
        {{"-drop", "101"}, "bad value '101' for -drop"},
        {{"-drop", "60", "-delay", "50"}, "bad value '50' for -delay"},
        {{"-reports", "-0.5"}, "bad value '-0.5' for -reports"},
        {{"-reports", "101"}, "bad value '101' for -reports"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"sandreth-load"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        LoadOptions options;
        bool help = false;
        std::string error;
        EXPECT_FALSE(ParseLoadOptions(static_cast<int>(argv.size()), argv.data(), options, help,
                                      error));
        EXPECT_EQ(error, c.error);
    }

    const char* argv[] = {"sandreth-load", "-host",  "10.0.0.2", "-port",  "9000", "-bots",
                          "7",             "-rate",  "2.5",      "-pattern", "spread",
                          "-seconds",      "4",      "-pid",     "321",    "-churn", "5",
                          "-drop",         "10",     "-delay",   "12.5",   "-reports", "0.5"};
    LoadOptions options;
    bool help = false;
    std::string error;
    ASSERT_TRUE(ParseLoadOptions(static_cast<int>(std::size(argv)), argv, options, help, error))
        << error;
    EXPECT_FALSE(help);
    EXPECT_EQ(options.m_Host, "10.0.0.2");
    EXPECT_EQ(options.m_nPort, 9000);
    EXPECT_EQ(options.m_nBots, 7u);
    EXPECT_EQ(options.m_fRate, 2.5);
    EXPECT_EQ(options.m_nPattern, LoadPattern::Spread);
    EXPECT_EQ(options.m_fSeconds, 4.0);
    EXPECT_EQ(options.m_nServerPid, 321);
    EXPECT_EQ(options.m_fChurnSeconds, 5.0);
    EXPECT_EQ(options.m_fDropPercent, 10.0);
    EXPECT_EQ(options.m_fDelayPercent, 12.5);
    EXPECT_EQ(options.m_fReportRate, 0.5);
}
