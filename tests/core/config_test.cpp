/*
 * Feeds a core object command line options and a configuration text, then checks which source wins
 * for each setting. Most tests go through Configure, which takes both inputs and returns the
 * resulting settings, with the captured console text on request. The remaining tests call the core
 * object directly, for its defaults and for the limits in its setters and getters. Each case
 * builds its own core object, so no setting carries over from one case to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/server.h"
#include "support/temp_dir.h"

namespace {

// Holds the texts as strings of its own, because the core object they are read from ends with
// Configure.
struct Settings {
    std::string name, password, plugins, bindHost, version;
    uint32_t maxPlayers, port;
    bool antiCheatOff;
};

// Applies the command line, then the configuration text, then the suffix,
// as the constructor does, and reads back the settings.
Settings Configure(const std::vector<std::string>& args, const std::string& config,
                   std::string* console = nullptr)
{
    TempDir dir;
    dir.Write("server.cfg", config);
    // The program name takes the first place, as in a real argument vector. The pointers borrow
    // from args, which outlives the calls below.
    std::vector<char*> argv{const_cast<char*>("sandreth-server")};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));

    CServer server{CServer::DefaultsOnly{}};
    // Capturing starts after construction, so the console text holds only what these three steps
    // print.
    testing::internal::CaptureStdout();
    server.ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    server.LoadConfig(dir.File("server.cfg").c_str());
    // Comes last because a servername line replaces the whole name, and the suffix has to land on
    // the final one.
    server.ApplyNameSuffix();
    std::string out = testing::internal::GetCapturedStdout();
    if (console)
        *console = out;

    char name[128], password[64];
    server.GetServerName(name, sizeof(name));
    server.GetServerPassword(password, sizeof(password));
    return {name,
            password,
            server.GetPluginList(),
            server.GetBindHost(),
            server.GetVersionText(),
            server.GetMaxPlayers(),
            server.GetPort(),
            server.IsAntiCheatOff()};
}

TEST(Config, DefaultsWithoutFileOrArguments)
{
    CServer server{CServer::DefaultsOnly{}};
    server.LoadConfig("/nonexistent/server.cfg");
    char name[128];
    server.GetServerName(name, sizeof(name));
    EXPECT_STREQ(name, "Ostrel Server");
    EXPECT_EQ(server.GetPort(), 8192u);
    EXPECT_EQ(server.GetMaxPlayers(), 50u);
    EXPECT_STREQ(server.GetVersionText(), "04rel002");
    EXPECT_FALSE(server.HasPassword());
    EXPECT_FALSE(server.IsAntiCheatOff());
    // Starts non-empty, so a getter that left the buffer untouched would fail the check.
    char admin[64] = "x";
    server.GetAdminPassword(admin, sizeof(admin));
    EXPECT_STREQ(admin, "");
}

TEST(Config, SuffixIsAppendedOnceAndAlwaysWhole)
{
    EXPECT_EQ(Configure({"-appendname", " [EU]"}, "servername My Server\n").name,
              "My Server [EU]");
    // The name holds 127 characters. 120 plus a suffix of 10 would be 130, so the name gives up
    // its last 3 and keeps 117.
    std::string longName(120, 'n');
    Settings s = Configure({"-appendname", "0123456789"}, "servername " + longName + "\n");
    EXPECT_EQ(s.name, std::string(117, 'n') + "0123456789");
}

TEST(Config, MaxPlayersAndCap)
{
    // The option is a cap on the configured number and does not set it: 80 leaves the default 50
    // alone but cuts 90 to 80, and 0 means no cap. Without the option the number is still held
    // between 1 and 100, so 500 gives 100 and -3 gives 1. Keys match in either case.
    struct Case {
        std::vector<std::string> args;
        std::string config;
        uint32_t expected;
    } cases[] = {
        {{"-maxplayers", "80"}, "", 50},
        {{"-maxplayers", "80"}, "maxplayers 90\n", 80},
        {{"-maxplayers", "0"}, "maxplayers 100\n", 100},
        {{"-maxplayers", "20"}, "", 20},
        {{}, "maxplayers 500\n", 100},
        {{}, "maxplayers -3\n", 1},
        {{}, "MAXPLAYERS 64\n", 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        EXPECT_EQ(Configure(c.args, c.config).maxPlayers, c.expected);
    }
}

TEST(Config, CommandLineWinsForPortBindHostAndAntiCheat)
{
    EXPECT_EQ(Configure({"-port", "9000"}, "port 7777\n").port, 9000u);
    EXPECT_EQ(Configure({"-port", "0"}, "port 7777\n").port, 7777u);
    EXPECT_EQ(Configure({"-port"}, "").port, 8192u);  // option last: no value

    std::string console;
    // With the address given as an option, even the bindhost line that lacks a value passes
    // without a warning.
    Settings s = Configure({"-bindip", "127.0.0.1"}, "bindhost 10.0.0.1\nbindhost\n", &console);
    EXPECT_EQ(s.bindHost, "127.0.0.1");
    EXPECT_EQ(console, "");

    EXPECT_TRUE(Configure({}, "ANTICHEAT 0\n").antiCheatOff);
    EXPECT_FALSE(Configure({}, "anticheat 1\n").antiCheatOff);
    EXPECT_TRUE(Configure({"-noanticheat"}, "anticheat 1\n").antiCheatOff);
}

TEST(Config, WarningsForMissingValues)
{
    std::string console;
    Settings s = Configure({}, "anticheat\nservername\nport x\n", &console);
    // A bare anticheat line warns and still turns the check off, while the bad name and port lines
    // leave the defaults in place.
    EXPECT_TRUE(s.antiCheatOff);
    EXPECT_EQ(s.name, "Ostrel Server");
    EXPECT_EQ(s.port, 8192u);
    EXPECT_EQ(console,
              "Warning: parameters for 'anticheat' in config were not as expected\n\n"
              "Warning: parameters for 'servername' in config were not as expected\n\n"
              "Warning: parameters for 'port' in config were not as expected\n\n");
}

TEST(Config, TextValuesLinesAndPieces)
{
    // Unknown first words and empty lines are ignored; blanks inside and at
    // the end of a value belong to it; Windows line ends lose their '\r'.
    Settings s = Configure({}, "hello world\n\n   \npassword  se cret \r\nplugins a b\tc\r\n"
                               "version 0123456789abcdef\nservername One\nservername Two\n");
    EXPECT_EQ(s.password, "se cret ");
    EXPECT_EQ(s.plugins, "a b\tc");
    EXPECT_EQ(s.version, "0123456789a");
    EXPECT_EQ(s.name, "Two");

    // A 600-character line is read as a 511-character piece and the rest,
    // each parsed on its own: the second piece starts with no key.
    std::string longValue(600 - 11, 'v');
    // The key and its blank take 11 characters, so the first piece carries 500 of the value, of
    // which the name keeps 127.
    s = Configure({}, "servername " + longValue + "\n");
    EXPECT_EQ(s.name, std::string(127, 'v'));
}

TEST(Config, SettersClampAndCopy)
{
    CServer server{CServer::DefaultsOnly{}};
    server.SetMaxPlayers(0);
    EXPECT_EQ(server.GetMaxPlayers(), 1u);
    server.SetMaxPlayers(1000);
    EXPECT_EQ(server.GetMaxPlayers(), 100u);
    server.SetServerPassword("pw");
    EXPECT_TRUE(server.HasPassword());
    server.SetServerPassword("");
    EXPECT_FALSE(server.HasPassword());
    char small[4];
    server.GetServerName(small, sizeof(small));
    // Four bytes take three characters and the terminator.
    EXPECT_STREQ(small, "Ost");
    // A null buffer must be tolerated; returning at all is the check.
    server.GetServerName(nullptr, 10);
}

}  // namespace
