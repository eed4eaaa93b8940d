// The radio streams as clients receive them and as plugins see them: the
// core's list, real clients over loopback and the probe plugin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/globals.h"
#include "core/server.h"
#include "entities/entity_pool_change.h"
#include "shared/message_ids.h"
#include "support/hex.h"
#include "support/probe_log.h"
#include "support/world_clients.h"
#include "world/radio_streams.h"

namespace {

class RadioStreams : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(clients.Ready());
        server.CreatePools();
        g_pServer = &server;
    }
    void TearDown() override { g_pServer = nullptr; }

    void ExpectAll(const std::string& hex)
    {
        for (int i = 0; i < clients.Count(); ++i)
            EXPECT_EQ(clients.Next(i, MSG_RADIO_STREAM), hex) << "client " << i;
    }
    CRadioStreamList& List() { return *server.GetRadioStreams(); }

    // Declared first: the core must outlive the clients' network manager.
    CServer server{CServer::DefaultsOnly{}};
    WorldClients clients{2};
    ProbeLog plugin;
    PluginFunctionTable& fn = plugin.Functions();
};

// Text before name, each with an 8-bit length, the flag as one bit; the
// text is cut to 255 bytes on the wire and the name to 23 characters when
// stored.
TEST_F(RadioStreams, ASetStreamReachesEveryPlayer)
{
    const std::string text(300, 't');
    const std::string name = std::string(23, 'n') + "-cut-here";
    EXPECT_EQ(fn.SetRadioStream(11, name.c_str(), text.c_str(), 5), 1u);
    ExpectAll("e1" "0b" "ff" + HexBytes(text.substr(0, 255)) + "17" +
              HexBytes(name.substr(0, 23)) + "80");
    EXPECT_EQ(std::string(List().Get(11)->m_pszText), text);

    EXPECT_EQ(fn.SetRadioStream(30, "R", "", 0), 1u);
    ExpectAll("e1" "1e" "00" "01" "52" "00");
    EXPECT_EQ(plugin.PoolChanges(), (std::vector<PoolChange>{{ENTITY_POOL_RADIO_STREAM, 0, 0},
                                                            {ENTITY_POOL_RADIO_STREAM, 19, 0}}));

    // Set again: the new entry, and a second created event.
    plugin.Clear();
    EXPECT_EQ(fn.SetRadioStream(11, "A", "b", 0), 1u);
    ExpectAll("e1" "0b" "01" "62" "01" "41" "00");
    EXPECT_EQ(plugin.PoolChanges(),
              (std::vector<PoolChange>{{ENTITY_POOL_RADIO_STREAM, 0, 0}}));
}

TEST_F(RadioStreams, RemovingSendsTheEmptyFormOnce)
{
    EXPECT_EQ(fn.SetRadioStream(12, "name", "text", 1), 1u);
    ExpectAll("e1" "0c" "04" "74657874" "04" "6e616d65" "80");
    plugin.Clear();
    EXPECT_EQ(fn.RemoveRadioStream(12), 1u);
    ExpectAll("e1" "0c" "00" "00" "00");
    EXPECT_EQ(fn.RemoveRadioStream(12), 1u);
    EXPECT_TRUE(clients.AllSilent(MSG_RADIO_STREAM));
    EXPECT_EQ(plugin.PoolChanges(),
              (std::vector<PoolChange>{{ENTITY_POOL_RADIO_STREAM, 1, 1}}));
}

// A set without name or text leaves the entry empty: an empty entry sends
// and raises nothing, a station that was there is removed as by Remove.
TEST_F(RadioStreams, ASetWithoutNameOrTextLeavesTheEntryEmpty)
{
    EXPECT_EQ(fn.SetRadioStream(13, nullptr, "text", 1), 1u);
    EXPECT_EQ(fn.SetRadioStream(13, "name", nullptr, 1), 1u);
    EXPECT_TRUE(clients.AllSilent(MSG_RADIO_STREAM));
    EXPECT_TRUE(plugin.PoolChanges().empty());
    EXPECT_EQ(List().Get(13)->m_pszText, nullptr);

    EXPECT_EQ(fn.SetRadioStream(13, "name", "text", 1), 1u);
    ExpectAll("e1" "0d" "04" "74657874" "04" "6e616d65" "80");
    plugin.Clear();
    EXPECT_EQ(fn.SetRadioStream(13, "name", nullptr, 1), 1u);
    ExpectAll("e1" "0d" "00" "00" "00");
    EXPECT_EQ(plugin.PoolChanges(),
              (std::vector<PoolChange>{{ENTITY_POOL_RADIO_STREAM, 2, 1}}));
}

TEST_F(RadioStreams, IdsOutsideElevenToThirtyAreIgnored)
{
    for (int32_t bad : {10, 31, -1, 0}) {
        EXPECT_EQ(fn.SetRadioStream(bad, "n", "t", 1), 1u) << bad;
        EXPECT_EQ(fn.RemoveRadioStream(bad), 1u) << bad;
        EXPECT_EQ(List().Get(bad), nullptr);
    }
    EXPECT_TRUE(clients.AllSilent(MSG_RADIO_STREAM));
    EXPECT_TRUE(plugin.PoolChanges().empty());
}

// A joining player, whom the changes sent to all did not reach, gets the
// stations that exist, ids ascending, those with an empty text among them.
TEST_F(RadioStreams, AJoiningPlayerGetsEveryStation)
{
    clients.SetLive(0, false);
    List().SendAllTo(clients.Id(0));
    EXPECT_TRUE(clients.Silent(0, MSG_RADIO_STREAM));

    EXPECT_EQ(fn.SetRadioStream(20, "b", "", 0), 1u);
    EXPECT_EQ(fn.SetRadioStream(14, "a", "x", 1), 1u);
    EXPECT_EQ(fn.SetRadioStream(16, "c", "y", 0), 1u);
    EXPECT_EQ(fn.RemoveRadioStream(16), 1u);
    for (int i = 0; i < 4; ++i)
        ASSERT_FALSE(clients.Next(1, MSG_RADIO_STREAM).empty());
    EXPECT_TRUE(clients.Silent(0, MSG_RADIO_STREAM)) << "what goes to all skips him";

    List().SendAllTo(clients.Id(0));
    EXPECT_EQ(clients.Next(0, MSG_RADIO_STREAM), "e1" "0e" "01" "78" "01" "61" "80");
    EXPECT_EQ(clients.Next(0, MSG_RADIO_STREAM), "e1" "14" "00" "01" "62" "00");
    EXPECT_TRUE(clients.Silent(0, MSG_RADIO_STREAM));
    EXPECT_TRUE(clients.Silent(1, MSG_RADIO_STREAM, 0));
}

// Inside an entry point there is no core object and so no list.
TEST(RadioStreamsBeforeTheCore, AnswerNothingDone)
{
    TestPluginHost host;
    EXPECT_EQ(host.Functions().SetRadioStream(11, "n", "t", 1), 0u);
    EXPECT_EQ(host.Functions().RemoveRadioStream(11), 0u);
}

}  // namespace
