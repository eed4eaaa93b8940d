// The server binary with real plugins: start-up, the frame, the shutdown
// and a refused initialise, as the console and the log show them.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/test_plugins.h"

namespace {

const char kBanner[] =
    "\n Sandreth Multiplayer Server\n"
    " -------------------------------\n"
    " v0.4\n\n";
// The store of a fresh folder holds no custom weapons.
const char kNoWeapons[] = "[WEAPONS] No custom weapons to load.\n";

// A UDP port that is free right now, so that parallel runs do not collide.
int FreeUdpPort()
{
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(addr);
    int port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) == 0)
        port = ntohs(addr.sin_port);
    if (fd >= 0)
        close(fd);
    return port;
}

struct ServerRun {
    int exitCode;
    std::string console;
    std::string log;
    int port;
};

// A built test plugin and the name it is installed and listed under.
struct Listed {
    std::string built;
    std::string name;
};

// Runs the server in a fresh folder with these plugins and waits for it to
// end by itself.
ServerRun RunServer(const std::vector<Listed>& plugins)
{
    TempDir dir;
    std::string list;
    for (const Listed& plugin : plugins) {
        InstallTestPlugin(dir, plugin.built, plugin.name);
        list += plugin.name + " ";
    }
    dir.Write("server.cfg", "plugins " + list + "\n");
    int port = FreeUdpPort();
    ChildProcess server;
    EXPECT_TRUE(server.Start(ServerBinary(), {"-port", std::to_string(port)}, dir.Path()));
    int code = server.WaitForExit(20000);
    return {code, server.Output(), dir.Read("server_log.txt"), port};
}

// hello.c and its C++ twin hello.cpp, each listed as hello.
class PluginHostHello : public testing::TestWithParam<const char*> {};

TEST_P(PluginHostHello, PluginsSeeTheWholeRunInOrder)
{
    ServerRun run = RunServer({{GetParam(), "hello"}, {"quitter", "quitter"}});
    ASSERT_EQ(run.exitCode, 0) << run.console;
    const std::string loaded =
        std::string("Loaded plugin: hello\n\nLoaded plugin: quitter\n\n") + kNoWeapons;
    const std::string events =
        "hello: plugin 0 of 2 on \"Ostrel Server\"\n"
        "hello: first frame\n"
        "quitter: stopping the server\n"
        "hello: shutting down\n"
        "quitter: shutdown event\n";
    EXPECT_EQ(run.console, kBanner + loaded + "** Started Ostrel 0.4 Server **\n Port: " +
                               std::to_string(run.port) + "\n Max players: 50\n\n" + events +
                               "** Shutting down server **\n");
    EXPECT_EQ(run.log, kBanner + loaded + events);
}

INSTANTIATE_TEST_SUITE_P(CAndCpp, PluginHostHello, testing::Values("hello", "hello_cpp"));

TEST(PluginHost, ARefusedInitialiseStopsTheServer)
{
    ServerRun run = RunServer({{"refuse_init", "refuse_init"}, {"hello", "hello"}});
    EXPECT_EQ(run.exitCode, 1) << run.console;
    const std::string tail =
        "refuse_init: refusing to start\n"
        "One or more plugins failed to initialise, quitting.\n\n";
    EXPECT_EQ(run.log, kBanner + std::string("Loaded plugin: refuse_init\n\n") +
                           "Loaded plugin: hello\n\n" + kNoWeapons + tail);
    // The later plugin never got the event, and nothing was shut down.
    EXPECT_EQ(run.console.find("hello:"), std::string::npos);
    EXPECT_EQ(run.console.substr(run.console.size() - tail.size()), tail);
}

}  // namespace
