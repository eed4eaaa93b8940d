#include <gtest/gtest.h>

#include <csignal>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

const char kBanner[] =
    "\n Sandreth Multiplayer Server\n"
    " -------------------------------\n"
    " v0.4\n\n";

TEST(Program, StartsWithDefaultsAndStopsOnSignal)
{
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        TempDir dir;
        ChildProcess server;
        ASSERT_TRUE(server.Start(ServerBinary(), {}, dir.Path()));
        ASSERT_TRUE(server.WaitForOutput("Max players: 50\n\n", 10000)) << server.Output();
        server.Signal(sig);
        EXPECT_EQ(server.WaitForExit(10000), 0);
        EXPECT_EQ(server.Output(), std::string(kBanner) +
                                       "** Started Ostrel 0.4 Server **\n"
                                       " Port: 8192\n Max players: 50\n\n"
                                       "** Shutting down server **\n");
        EXPECT_EQ(dir.Read("server_log.txt"), kBanner);
    }
}

}  // namespace
