// The map markers as clients receive them by their worlds, and as plugins
// see them: real clients over loopback, the probe plugin calling the slots
// and receiving the pool-change events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entities/entity_pool_change.h"
#include "shared/message_ids.h"
#include "support/hex.h"
#include "support/probe_log.h"
#include "support/world_clients.h"
#include "world/markers.h"

namespace {

// Message 223 for a marker at (1, 2, 3) with values 300, 0x01020304, 7.
std::string CreateHex(int id)
{
    char head[5];
    snprintf(head, sizeof(head), "df%02x", id);
    return std::string(head) + "40400000" "40000000" "3f800000" "2c" "01020304" "07";
}
std::string DestroyHex(int id)
{
    char hex[5];
    snprintf(hex, sizeof(hex), "e0%02x", id);
    return hex;
}

class Markers : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(clients.Ready()); }

    int32_t Create(int32_t id, int32_t world)
    {
        return fn.CreateMarker(id, world, 1, 2, 3, 300, 0x01020304, 7);
    }

    WorldClients clients{3};
    ProbeLog plugin;
    PluginFunctionTable& fn = plugin.Functions();
};

// A marker of world 0 reaches everyone; one of another world only those
// whose world, secondary world or own world (id + 10000) it is.
TEST_F(Markers, EachPlayerIsShownTheMarkersOfHisWorlds)
{
    clients.Worlds(0).m_nWorld = 5;
    clients.Worlds(1).m_nSecondaryWorld = 5;
    const int32_t ownWorld = static_cast<int32_t>(clients.Id(2) + kOwnWorldBase);

    EXPECT_EQ(Create(-1, 0), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(clients.Next(i, MSG_MARKER_CREATE), CreateHex(0)) << i;
    EXPECT_EQ(Create(-1, 5), 1);
    EXPECT_EQ(clients.Next(0, MSG_MARKER_CREATE), CreateHex(1));
    EXPECT_EQ(clients.Next(1, MSG_MARKER_CREATE), CreateHex(1));
    EXPECT_EQ(Create(-1, ownWorld), 2);
    EXPECT_EQ(clients.Next(2, MSG_MARKER_CREATE), CreateHex(2));
    EXPECT_EQ(Create(-1, 77), 3);  // nobody's world: stored, sent to no one
    EXPECT_TRUE(clients.AllSilent(MSG_MARKER_CREATE));
    EXPECT_NE(CMarkers::Get(3), nullptr);

    // Destroying tells the same players.
    fn.DestroyMarker(1);
    EXPECT_EQ(clients.Next(0, MSG_MARKER_DESTROY), DestroyHex(1));
    EXPECT_EQ(clients.Next(1, MSG_MARKER_DESTROY), DestroyHex(1));
    EXPECT_TRUE(clients.Silent(2, MSG_MARKER_DESTROY));
    EXPECT_EQ(plugin.PoolChanges(),
              (std::vector<PoolChange>{{ENTITY_POOL_MARKER, 0, 0},
                                       {ENTITY_POOL_MARKER, 1, 0},
                                       {ENTITY_POOL_MARKER, 2, 0},
                                       {ENTITY_POOL_MARKER, 3, 0},
                                       {ENTITY_POOL_MARKER, 1, 1}}));
}

// Creating over a used id first removes the old marker from those who saw
// it, with its deleted event, then shows the new one.
TEST_F(Markers, CreatingOverAUsedIdReplacesTheMarker)
{
    clients.Worlds(2).m_nWorld = 9;
    EXPECT_EQ(Create(5, 9), 5);
    EXPECT_EQ(clients.Next(2, MSG_MARKER_CREATE), CreateHex(5));
    plugin.Clear();

    EXPECT_EQ(Create(5, 0), 5);
    auto first = clients.Client(2).WaitForAny({MSG_MARKER_CREATE, MSG_MARKER_DESTROY});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id, MSG_MARKER_DESTROY);
    EXPECT_EQ(clients.Next(2, MSG_MARKER_CREATE), CreateHex(5));
    EXPECT_TRUE(clients.Silent(0, MSG_MARKER_DESTROY));
    EXPECT_EQ(clients.Next(0, MSG_MARKER_CREATE), CreateHex(5));
    EXPECT_EQ(plugin.PoolChanges(), (std::vector<PoolChange>{{ENTITY_POOL_MARKER, 5, 1},
                                                            {ENTITY_POOL_MARKER, 5, 0}}));
}

TEST_F(Markers, IdsOutsideTheTableAndAFullTableAreRefused)
{
    clients.SetLive(0, false);
    clients.SetLive(1, false);
    clients.SetLive(2, false);
    for (int32_t bad : {100, -2, 1000})
        EXPECT_EQ(Create(bad, 0), -1) << bad;
    for (int32_t id = 0; id < 100; ++id)
        ASSERT_EQ(Create(-1, 0), id);
    EXPECT_EQ(Create(-1, 0), -1);
    EXPECT_EQ(plugin.PoolChanges().size(), 100u);

    int32_t world = 7, value = 7;
    float x = 7;
    EXPECT_EQ(fn.GetMarkerInfo(100, &world, &x, nullptr, nullptr, &value, nullptr, nullptr), 0u);
    EXPECT_EQ(world, 0);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(value, 0);
    fn.DestroyMarker(-1);
    fn.DestroyMarker(100);
    EXPECT_EQ(plugin.PoolChanges().size(), 100u);
    fn.DestroyMarker(42);
    fn.DestroyMarker(42);
    EXPECT_EQ(plugin.PoolChanges().size(), 101u);
    EXPECT_EQ(fn.GetMarkerInfo(42, &world, &x, nullptr, nullptr, &value, nullptr, nullptr), 0u);
    EXPECT_EQ(Create(-1, 0), 42);
}

// The marker's fields as stored: the position unclamped, the values whole.
TEST_F(Markers, InfoGivesTheStoredFields)
{
    EXPECT_EQ(fn.CreateMarker(9, -3, 99999.0f, -2.5f, 4.0f, 300, -1, 7), 9);
    int32_t world = 0, v1 = 0, v2 = 0, v3 = 0;
    float x = 0, y = 0, z = 0;
    EXPECT_EQ(fn.GetMarkerInfo(9, &world, &x, &y, &z, &v1, &v2, &v3), 1u);
    EXPECT_EQ(world, -3);
    EXPECT_EQ(x, 99999.0f);
    EXPECT_EQ(y, -2.5f);
    EXPECT_EQ(z, 4.0f);
    EXPECT_EQ(v1, 300);
    EXPECT_EQ(v2, -1);
    EXPECT_EQ(v3, 7);
    EXPECT_EQ(fn.GetMarkerInfo(9, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              1u);
}

// A joining player gets what his worlds see, ids ascending; a world change
// takes all of it away and shows what the new worlds see, world 0 again.
TEST_F(Markers, JoinAndWorldChangeSendWhatThePlayerSees)
{
    clients.SetLive(0, false);
    clients.SetLive(1, false);
    clients.SetLive(2, false);
    EXPECT_EQ(Create(4, 2), 4);
    EXPECT_EQ(Create(1, 0), 1);
    EXPECT_EQ(Create(2, 1), 2);
    EXPECT_EQ(Create(3, 3), 3);

    PlayerWorlds before{clients.Id(0), 1, 0};
    CMarkers::SendAllTo(before);
    EXPECT_EQ(clients.Next(0, MSG_MARKER_CREATE), CreateHex(1));
    EXPECT_EQ(clients.Next(0, MSG_MARKER_CREATE), CreateHex(2));
    EXPECT_TRUE(clients.Silent(0, MSG_MARKER_CREATE));

    PlayerWorlds after{clients.Id(0), 2, 0};
    CMarkers::SwapForWorldChange(before, after);
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        auto message = clients.Client(0).WaitForAny({MSG_MARKER_CREATE, MSG_MARKER_DESTROY});
        ASSERT_TRUE(message);
        seen.push_back(HexBytes(message->bytes));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{DestroyHex(1), DestroyHex(2), CreateHex(1),
                                              CreateHex(4)}));
    CMarkers::SwapForWorldChange(after, after);
    EXPECT_TRUE(clients.Silent(0, MSG_MARKER_DESTROY));
    EXPECT_TRUE(clients.AllSilent(MSG_MARKER_CREATE, 0));
}

}  // namespace
