#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "load_options.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "testclient/test_client.h"

namespace {

constexpr int kExitWaitMs = 30000;

// Runs the load tool with the arguments to its end; its exit code.
int RunLoadTool(ChildProcess& tool, TempDir& dir, const std::vector<std::string>& args)
{
    if (!tool.Start(SANDRETH_LOAD_BINARY, args, dir.Path()))
        return -1;
    return tool.WaitForExit(kExitWaitMs);
}

uint64_t SentTotal(const std::string& output)
{
    std::smatch match;
    if (!std::regex_search(output, match, std::regex("total: [0-9.]+ s  sent ([0-9]+)")))
        return 0;
    return std::stoull(match[1]);
}

}  // namespace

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
        EXPECT_GT(SentTotal(output), 0u) << output;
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

    const char* argv[] = {"sandreth-load", "-host", "10.0.0.2", "-port", "9000", "-bots", "7",
                          "-rate", "2.5", "-pattern", "spread", "-seconds", "4", "-pid", "321"};
    LoadOptions options;
    bool help = false;
    std::string error;
    ASSERT_TRUE(ParseLoadOptions(15, argv, options, help, error)) << error;
    EXPECT_FALSE(help);
    EXPECT_EQ(options.m_Host, "10.0.0.2");
    EXPECT_EQ(options.m_nPort, 9000);
    EXPECT_EQ(options.m_nBots, 7u);
    EXPECT_EQ(options.m_fRate, 2.5);
    EXPECT_EQ(options.m_nPattern, LoadPattern::Spread);
    EXPECT_EQ(options.m_fSeconds, 4.0);
    EXPECT_EQ(options.m_nServerPid, 321);
}
