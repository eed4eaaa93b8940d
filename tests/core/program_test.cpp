#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include <MessageIdentifiers.h>

#include "support/child_process.h"
#include "support/join_request.h"
#include "support/temp_dir.h"
#include "support/test_plugins.h"
#include "support/test_server.h"
#include "testclient/test_client.h"

namespace {

using testclient::CTestClient;

const char kBanner[] =
    "\n Sandreth Multiplayer Server\n"
    " -------------------------------\n"
    " v0.4\n\n";
const char kNoWeapons[] = "[WEAPONS] No custom weapons to load.\n";

TEST(Program, StartsWithDefaultsAndStopsOnSignal)
{
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        CServerProcess server;
        ASSERT_TRUE(server.Start()) << server.Process().Output();
        ASSERT_TRUE(server.Process().WaitForOutput("Max players: 50\n\n", 10000));
        server.Process().Signal(sig);
        EXPECT_EQ(server.Process().WaitForExit(10000), 0);
        EXPECT_EQ(server.Process().Output(),
                  std::string(kBanner) + kNoWeapons + "** Started Ostrel 0.4 Server **\n" +
                      " Port: " + std::to_string(server.Port()) + "\n Max players: 50\n\n" +
                      "** Shutting down server **\n");
        EXPECT_EQ(server.Dir().Read("server_log.txt"), std::string(kBanner) + kNoWeapons);
    }
}

// A log that cannot be opened (here a folder holds its name) leaves the
// console as the only output; the server runs and stops as usual.
TEST(Program, RunsOnTheConsoleAloneWhenTheLogCannotBeOpened)
{
    CServerProcess server;
    ASSERT_TRUE(std::filesystem::create_directory(server.Dir().File("server_log.txt")));
    ASSERT_TRUE(server.Start()) << server.Process().Output();
    ASSERT_TRUE(server.Process().WaitForOutput("Max players: 50\n\n", 10000));
    server.Process().Signal(SIGINT);
    EXPECT_EQ(server.Process().WaitForExit(10000), 0);
    EXPECT_EQ(server.Process().Output(),
              std::string("Failed to open server_log.txt in append mode.\n") + kBanner +
                  kNoWeapons + "** Started Ostrel 0.4 Server **\n" + " Port: " +
                  std::to_string(server.Port()) + "\n Max players: 50\n\n" +
                  "** Shutting down server **\n");
    EXPECT_TRUE(std::filesystem::is_empty(server.Dir().File("server_log.txt")));
}

// Polls the server's log file until it holds the text; false after
// timeoutMs.
bool WaitForLogFile(CServerProcess& server, const std::string& text, int timeoutMs)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (server.Dir().Read("server_log.txt").find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The server with the hello plugin, once the plugin's first frame event has
// logged its line.
void StartHello(CServerProcess& server)
{
    InstallTestPlugin(server.Dir(), "hello");
    ASSERT_TRUE(server.Start({}, "plugins hello\n")) << server.Process().Output();
    ASSERT_TRUE(server.Process().WaitForOutput("hello: first frame\n", 10000))
        << server.Process().Output();
}

// The log is written out at the end of each frame that logged a line, so
// the file shows it while the server runs.
TEST(Program, WritesTheLogFileWhileItRuns)
{
    CServerProcess server;
    ASSERT_NO_FATAL_FAILURE(StartHello(server));
    EXPECT_TRUE(WaitForLogFile(server, "hello: first frame\n", 10000))
        << server.Dir().Read("server_log.txt");
    EXPECT_EQ(server.Process().WaitForExit(0), -1) << "the server has stopped";
    server.Process().Signal(SIGINT);
    EXPECT_EQ(server.Process().WaitForExit(10000), 0);
}

// Killed outright, the server leaves in its log every line of the frames it
// finished: here those up to the plugin's first frame, since the join it
// answered came in a later frame.
TEST(Program, KeepsTheLinesOfFinishedFramesWhenKilled)
{
    CServerProcess server;
    ASSERT_NO_FATAL_FAILURE(StartHello(server));
    CTestClient client;
    ASSERT_EQ(client.Connect(server.Port()), ID_CONNECTION_REQUEST_ACCEPTED);
    client.SendRecord(MSG_JOIN_REQUEST, JoinRequest("Logger"));
    ASSERT_TRUE(client.WaitFor(MSG_SERVER_INFO, 10000));
    server.Process().Signal(SIGKILL);
    EXPECT_EQ(server.Process().WaitForExit(10000), 128 + SIGKILL);
    const std::string log = server.Dir().Read("server_log.txt");
    EXPECT_EQ(log.rfind(kBanner, 0), 0u) << log;
    EXPECT_NE(log.find("hello: first frame\n"), std::string::npos) << log;
}

TEST(Program, ExitsWithCodeOneWhenThePortIsInUse)
{
    CServerProcess first;
    ASSERT_TRUE(first.Start()) << first.Process().Output();
    const std::string port = std::to_string(first.Port());

    TempDir dir;
    ChildProcess second;
    ASSERT_TRUE(second.Start(ServerBinary(), {"-port", port}, dir.Path()));
    EXPECT_EQ(second.WaitForExit(10000), 1);
    // RakNet prints its own complaint about the bind before it.
    const std::string line = "Unable to start server on host:  port: " + port + ". Port in use?\n";
    const std::string& output = second.Output();
    ASSERT_GE(output.size(), line.size());
    EXPECT_EQ(output.substr(output.size() - line.size()), line);
    EXPECT_EQ(dir.Read("server_log.txt"), std::string(kBanner) + kNoWeapons + line);

    // The first one runs on and still takes connections.
    CTestClient client;
    EXPECT_EQ(client.Connect(first.Port()), ID_CONNECTION_REQUEST_ACCEPTED);
}

TEST(Program, ExitsWithCodeOneWhenTheBindHostCannotBeUsed)
{
    for (const char* host : {"192.0.2.1", "an-address-far-too-long-for-any-socket-field"}) {
        CServerProcess server;
        EXPECT_FALSE(server.Start({"-bindip", host}));
        EXPECT_EQ(server.Process().WaitForExit(10000), 1) << host;
        EXPECT_NE(server.Process().Output().find(std::string("Unable to start server on host: ") +
                                                 host + " port: " +
                                                 std::to_string(server.Port()) + ". Port in use?"),
                  std::string::npos)
            << server.Process().Output();
    }
}

// The running binary hands its settings to RakNet: the password of
// server.cfg and the player limit held to the -maxplayers cap.
TEST(Program, StartsTheNetworkWithThePassword)
{
    CServerProcess server;
    ASSERT_TRUE(server.Start({}, "password pass word\n")) << server.Process().Output();
    CTestClient wrong, right;
    EXPECT_EQ(wrong.Connect(server.Port(), "pass"), ID_INVALID_PASSWORD);
    EXPECT_EQ(right.Connect(server.Port(), "pass word"), ID_CONNECTION_REQUEST_ACCEPTED);
}

TEST(Program, StartsTheNetworkWithThePlayerLimit)
{
    CServerProcess server;
    ASSERT_TRUE(server.Start({"-maxplayers", "1"}, "maxplayers 20\n")) << server.Process().Output();
    EXPECT_TRUE(server.Process().WaitForOutput(" Max players: 1\n", 1000));
    CTestClient first, second;
    EXPECT_EQ(first.Connect(server.Port()), ID_CONNECTION_REQUEST_ACCEPTED);
    // RakNet counts a connection once its handshake is through, a moment
    // after the client hears of the accept.
    first.Received(0, 500);
    EXPECT_EQ(second.Connect(server.Port()), ID_NO_FREE_INCOMING_CONNECTIONS);
}

}  // namespace
