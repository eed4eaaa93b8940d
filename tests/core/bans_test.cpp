// Kicks, bans and the ban list file, against a core object with a real
// network manager on loopback, working in a fresh folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include <MessageIdentifiers.h>

#include "core/ban_list_file.h"
#include "core/client_state.h"
#include "core/globals.h"
#include "core/server.h"
#include "platform/platform.h"
#include "shared/network_manager.h"
#include "support/plugin_host.h"
#include "support/test_server.h"
#include "testclient/test_client.h"

namespace {

using testclient::CTestClient;

const char kList[] = "ostl-svr.banlist";
const char kOldList[] = "ostl-svr.banlist.old";
const char kUnbanFailure[] = "Failed to unban address 1.2.3.4 due to failure to rename banlist.\n";

TEST(BanListFile, StoresOnlyTextsThatReadBackTheSame)
{
    for (const char* text : {"1.2.3.4", "255.255.255.255", "10.0.*.*", "*", "127"})
        EXPECT_TRUE(CBanListFile::IsStorable(text)) << text;
    for (const char* text : {"", "1234567890.123456", "1.2.3.4 5.6.7.8", "1.2.3.4\n9.9.9.9",
                             "host.example", "1.2.3.4/8", "-1"})
        EXPECT_FALSE(CBanListFile::IsStorable(text)) << text;
    EXPECT_FALSE(CBanListFile::IsStorable(nullptr));
}

// The plugin function table of a host working in a fresh folder, a core
// object and, as its network manager, a loopback server.
class Bans : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_loopback.Started());
        g_pNetworkManager = &m_loopback.Net();
        g_pServer = &m_server;
    }
    void TearDown() override
    {
        g_pServer = nullptr;
        g_pNetworkManager = nullptr;
    }

    std::string Read(const char* name) const { return m_dir.Read(name); }
    bool Exists(const char* name) const { return std::filesystem::exists(m_dir.File(name)); }
    uint8_t ConnectFresh(CTestClient& client)
    {
        client.SetPump([this] { m_loopback.Pump(); });
        return client.Connect(m_loopback.Port());
    }

    TestPluginHost m_host;
    // After the host's own folder.
    TempDir m_dir;
    ScopedWorkingDir m_cwd{m_dir.Path()};
    CLoopbackServer m_loopback{4, 4, ""};
    CServer m_server{CServer::DefaultsOnly{}};
};

TEST_F(Bans, BanIsRecordedAndHoldsAfterARestart)
{
    m_server.BanIP("127.0.0.1");
    EXPECT_TRUE(m_server.IsIPBanned("127.0.0.1"));
    EXPECT_EQ(Read(kList), "127.0.0.1\n");
    CTestClient refused;
    EXPECT_EQ(ConnectFresh(refused), ID_CONNECTION_BANNED);

    // The server binary started in the same folder loads the list.
    CServerProcess restarted;
    restarted.Dir().Write(kList, Read(kList));
    ASSERT_TRUE(restarted.Start()) << restarted.Process().Output();
    CTestClient again;
    EXPECT_EQ(again.Connect(restarted.Port()), ID_CONNECTION_BANNED);
}

TEST_F(Bans, UnbanDropsEveryCopyAndKeepsThePreviousList)
{
    m_server.BanIP("1.2.3.4");
    m_server.BanIP("127.0.0.*");
    m_server.BanIP("1.2.3.4");
    const std::string before = Read(kList);
    EXPECT_EQ(before, "1.2.3.4\n127.0.0.*\n1.2.3.4\n");
    CTestClient refused;
    EXPECT_EQ(ConnectFresh(refused), ID_CONNECTION_BANNED);

    m_server.UnbanIP("127.0.0.*");
    EXPECT_EQ(Read(kList), "1.2.3.4\n1.2.3.4\n");
    EXPECT_EQ(Read(kOldList), before);
    CTestClient admitted;
    EXPECT_EQ(ConnectFresh(admitted), ID_CONNECTION_REQUEST_ACCEPTED);

    m_server.UnbanIP("1.2.3.4");
    EXPECT_EQ(Read(kList), "");
    EXPECT_FALSE(m_server.IsIPBanned("1.2.3.4"));
}

TEST_F(Bans, UnbanOfAnAbsentAddressWritesAnEqualCopy)
{
    m_dir.Write(kList, "5.6.7.8\n9.9.9.9\n");
    m_dir.Write(kOldList, "older\n");
    OutputCapture output;
    m_server.UnbanIP("1.2.3.4");
    EXPECT_EQ(output.Log(), "");
    EXPECT_EQ(Read(kList), "5.6.7.8\n9.9.9.9\n");
    EXPECT_EQ(Read(kOldList), "5.6.7.8\n9.9.9.9\n");
}

TEST_F(Bans, UnbanWithoutAListUnbansForThisRunOnly)
{
    m_loopback.Net().AddToBanList("1.2.3.4");
    OutputCapture output;
    m_server.UnbanIP("1.2.3.4");
    EXPECT_EQ(output.Log(), std::string(kUnbanFailure) + "\n");
    EXPECT_FALSE(m_server.IsIPBanned("1.2.3.4"));
    EXPECT_FALSE(Exists(kList));
}

// Whatever keeps the new list from being written or moved into place, the
// current list stays as it was and the failure is logged.
TEST_F(Bans, FailedUnbanLeavesTheListIntact)
{
    const std::string list = "1.2.3.4\n5.6.7.8\n1.2.3.4\n";
    struct Obstacle {
        const char* what;
        std::function<void()> set;
        std::function<void()> clear;
    };
    namespace fs = std::filesystem;
    const fs::path folder = m_dir.Path();
    std::vector<Obstacle> obstacles = {
        {"new list's name taken by a folder",
         [&] { fs::create_directory(folder / "ostl-svr.banlist.new"); },
         [&] { fs::remove_all(folder / "ostl-svr.banlist.new"); }},
        {"old list's name taken by a folder that is not empty",
         [&] { m_dir.Write("ostl-svr.banlist.old/keep", "x"); },
         [&] { fs::remove_all(folder / kOldList); }},
    };
    // Permissions hold only for a user other than root.
    if (geteuid() != 0)
        obstacles.push_back({"folder not writable",
                             [&] { fs::permissions(folder, fs::perms::owner_read |
                                                               fs::perms::owner_exec); },
                             [&] { fs::permissions(folder, fs::perms::owner_all); }});
    for (const Obstacle& obstacle : obstacles) {
        m_dir.Write(kList, list);
        m_loopback.Net().AddToBanList("1.2.3.4");
        obstacle.set();
        OutputCapture output;
        m_server.UnbanIP("1.2.3.4");
        obstacle.clear();
        EXPECT_EQ(output.Log(), std::string(kUnbanFailure) + "\n") << obstacle.what;
        EXPECT_EQ(Read(kList), list) << obstacle.what;
        EXPECT_FALSE(Exists("ostl-svr.banlist.new")) << obstacle.what;
        EXPECT_FALSE(m_server.IsIPBanned("1.2.3.4")) << obstacle.what;
    }
}

// A list whose last line has no line end, cut short by a crash or edited by
// hand, keeps that word apart from the next ban.
TEST_F(Bans, BanAfterALastLineWithoutLineEndStartsALineOfItsOwn)
{
    for (const std::string list : {"10.0.0.1\n10.0.", "1.2.3.4"}) {
        m_dir.Write(kList, list);
        m_server.BanIP("5.6.7.8");
        EXPECT_EQ(Read(kList), list + "\n5.6.7.8\n");
    }
}

// Only the list's own name is read; a new list left by an unban that was
// stopped is replaced by the next unban, not written through.
TEST_F(Bans, LeftoverNewListIsNeverReadAndIsReplaced)
{
    namespace fs = std::filesystem;
    const fs::path leftover = fs::path(m_dir.Path()) / "ostl-svr.banlist.new";
    const std::vector<std::function<void()>> leaves = {
        [&] { m_dir.Write("ostl-svr.banlist.new", "6.6.6.6\n"); },
        [&] { fs::create_symlink(m_dir.File("elsewhere"), leftover); },
    };
    for (const auto& leave : leaves) {
        m_dir.Write(kList, "1.2.3.4\n5.6.7.8\n");
        m_dir.Write("elsewhere", "6.6.6.6\n");
        leave();
        m_server.LoadBanList();
        EXPECT_TRUE(m_server.IsIPBanned("5.6.7.8"));
        EXPECT_FALSE(m_server.IsIPBanned("6.6.6.6"));
        m_server.UnbanIP("5.6.7.8");
        EXPECT_EQ(Read(kList), "1.2.3.4\n");
        EXPECT_FALSE(fs::exists(fs::symlink_status(leftover)));
        EXPECT_EQ(Read("elsewhere"), "6.6.6.6\n");
    }
}

TEST_F(Bans, TextThatWouldNotReadBackIsBannedForThisRunOnly)
{
    OutputCapture output;
    m_server.BanIP("1.2.3.4 5.6.7.8");
    EXPECT_EQ(output.Log(), "Not saving the ban of '1.2.3.4 5.6.7.8' to the ban list: an "
                            "address there is 1 to 15 digits, dots and '*'.\n");
    EXPECT_FALSE(Exists(kList));
}

TEST_F(Bans, PluginFunctionsReachTheBanList)
{
    PluginFunctionTable& table = m_host.Functions();
    EXPECT_EQ(table.BanIP("9.8.7.6"), 1u);
    EXPECT_EQ(table.IsIPBanned("9.8.7.6"), 1u);
    EXPECT_EQ(Read(kList), "9.8.7.6\n");
    EXPECT_EQ(table.UnbanIP("9.8.7.6"), 1u);
    EXPECT_EQ(table.IsIPBanned("9.8.7.6"), 0u);
    EXPECT_EQ(Read(kList), "");
    EXPECT_EQ(table.BanIP(nullptr), 0u);
    EXPECT_EQ(table.IsIPBanned(nullptr), 0u);
}

// A connected client that has not joined carries no player: a kick or ban
// only closes its connection and frees the index.
TEST_F(Bans, KickClosesTheConnectionWithOrWithoutNotice)
{
    for (bool silent : {true, false}) {
        CTestClient client;
        uint32_t index = m_loopback.Connect(client);
        ASSERT_NE(index, kNoPlayerIndex);
        m_server.SetClientState(index, CLIENT_STATE_JOINED);
        m_server.KickPlayer(index, silent);
        EXPECT_EQ(m_server.GetClientState(index), CLIENT_STATE_NONE);
        if (silent)
            EXPECT_FALSE(client.Received(ID_DISCONNECTION_NOTIFICATION, 300));
        else
            EXPECT_TRUE(client.WaitFor(ID_DISCONNECTION_NOTIFICATION, 3000));
        EXPECT_FALSE(client.Received(MSG_KICK_NOTICE, 0));
        client.Disconnect(false);
    }
}

TEST_F(Bans, BanOfAConnectionWithoutPlayerBansNoAddress)
{
    CTestClient client;
    uint32_t index = m_loopback.Connect(client);
    ASSERT_NE(index, kNoPlayerIndex);
    EXPECT_EQ(m_host.Functions().BanPlayer(static_cast<int32_t>(index)), 1u);
    EXPECT_TRUE(client.WaitFor(ID_DISCONNECTION_NOTIFICATION, 3000));
    EXPECT_FALSE(m_server.IsIPBanned("127.0.0.1"));
    EXPECT_FALSE(Exists(kList));
    CTestClient next;
    EXPECT_NE(m_loopback.Connect(next), kNoPlayerIndex);
    EXPECT_EQ(m_host.Functions().KickPlayer(-1), 1u);
}

uint32_t g_nTick = 5000;

// A connection that has not joined by its deadline is dropped silently at
// the next deadline pass, with the line through the plugins' log function.
TEST_F(Bans, JoinDeadlineDropsTheLateConnection)
{
    platform::SetTickSource([] { return g_nTick; });
    CTestClient late, joined;
    uint32_t lateIndex = m_loopback.Connect(late);
    uint32_t joinedIndex = m_loopback.Connect(joined);
    ASSERT_NE(lateIndex, kNoPlayerIndex);
    ASSERT_NE(joinedIndex, kNoPlayerIndex);
    m_server.SetClientState(lateIndex, CLIENT_STATE_CONNECTED);
    m_server.SetClientState(joinedIndex, CLIENT_STATE_JOINED);
    OutputCapture output;
    m_server.Process();
    platform::SetTickSource(nullptr);
    EXPECT_EQ(output.Log(), "Disconnecting client at ID " + std::to_string(lateIndex) +
                                " - hasn't told us who he is.\n");
    EXPECT_EQ(m_server.GetClientState(lateIndex), CLIENT_STATE_NONE);
    EXPECT_EQ(m_server.GetClientState(joinedIndex), CLIENT_STATE_JOINED);
    EXPECT_FALSE(late.Received(ID_DISCONNECTION_NOTIFICATION, 300));
    EXPECT_TRUE(joined.IsConnected());
}

}  // namespace
