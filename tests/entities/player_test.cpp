// The player's lifecycle end to end: what a joining client receives, what
// the others learn of him, and his leaving, as bytes on the wire.
#include "entities/player.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <BitStream.h>

#include "shared/server_info_record.h"
#include "support/player_world.h"
#include "world/key_binds.h"
#include "world/markers.h"
#include "world/radio_streams.h"
#include "world/weapon_data.h"

namespace {

using testclient::CTestClient;
using testclient::ReceivedMessage;

// 152 of a new player: colour 0xFFFFFFFF and options 0x1063.
Bytes NewPlayerInfo(const CPlayer* player, const char* name)
{
    Bytes text(name, name + strlen(name));
    // Key, colour and options take ten bytes, then comes a one-byte length and the name without a
    // terminator, so Bob's message is 14 bytes long.
    return Concat({U32(player->GetKey()), {0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0x63},
                   {static_cast<uint8_t>(text.size())}, text});
}

std::vector<Wire> Received(CTestClient& client, const CPlayer* player)
{
    // Takes the waiting messages out of the client, so a call whose result is ignored just clears
    // the way for the next comparison.
    return DrainWires(client, player->GetId());
}

class PlayerLifecycle : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(world.Started()); }

    // Declared before the clients, so it is destroyed after them.
    CPlayerWorld world;
    CTestClient alice, bob;
};

template <class Record>
Bytes RecordBytes(const Record& record)
{
    // The expected bytes come from the record's own Write. Comparisons built on this check which
    // records are sent, with what values and in what order, not the layout of the record itself.
    RakNet::BitStream bs;
    record.Write(bs);
    return Bytes(bs.GetData(), bs.GetData() + bs.GetNumberOfBytesUsed());
}

// What every joiner receives first: the server information (an empty
// content store here), his options, then the world, time and
// client-settings blocks of the core.
std::vector<Wire> JoinStart(const CServer& server, const CPlayer* joiner, uint8_t options0x0100)
{
    char serverName[128];
    server.GetServerName(serverName, sizeof(serverName));
    std::vector<ServerFileEntry> noFiles;
    ServerInfoRecord info{joiner->GetKey(), {}, serverName, joiner->GetName(), &noFiles};
    // The bounds are an array and cannot be initialised from a pointer in the braces above, so
    // they are copied in afterwards.
    memcpy(info.m_afWorldBounds, server.GetWorldBounds(), sizeof(info.m_afWorldBounds));
    ClientSettingsBlock settings{};
    server.GetClientSettingsBlock(&settings);
    // The parameter is the bit as it appears in the high byte, 0 or 1: 0x10 | 1 gives 0x11, and so
    // options 0x1163. The third byte is the option byte, 0 for a new player.
    Bytes options{static_cast<uint8_t>(0x10 | options0x0100), 0x63, 0x00};
    std::vector<Wire> start{{MSG_SERVER_INFO, RecordBytes(info)}, {MSG_SET_OPTIONS, options}};
    // With the bit set the options are sent twice, and both messages already carry it.
    if (options0x0100)
        start.push_back({MSG_SET_OPTIONS, options});
    start.push_back({MSG_WORLD_SETTINGS, RecordBytes(server.GetWorldBlock())});
    start.push_back({MSG_TIME, RecordBytes(server.GetTimeBlock())});
    start.push_back({MSG_CLIENT_SETTINGS_BLOCK, RecordBytes(settings)});
    return start;
}

std::vector<Wire> Then(std::vector<Wire> first, std::initializer_list<Wire> more)
{
    // The first list is taken by value, so the caller's list is not changed.
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

TEST_F(PlayerLifecycle, JoinerLearnsTheWorldAndTheOthersAndTheOthersLearnHim)
{
    CPlayer* a = world.Join(alice, "Alice");
    ASSERT_NE(a, nullptr);
    // Nobody else is there yet, so the sequence ends without a player's information.
    EXPECT_EQ(Received(alice, a), JoinStart(world.Server(), a, 0));

    CPlayer* b = world.Join(bob, "Bob");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Received(bob, b),
              Then(JoinStart(world.Server(), b, 0), {{MSG_PLAYER_INFO, NewPlayerInfo(a, "Alice")}}));
    EXPECT_EQ(Received(alice, a), (std::vector<Wire>{{MSG_PLAYER_INFO, NewPlayerInfo(b, "Bob")}}));
    EXPECT_EQ(world.Pool().GetCount(), 2u);
    // The low byte of a key is the id and the part above it counts the occupants of the slot,
    // starting at 1: id 1 gives 0x101.
    EXPECT_EQ(a->GetKey(), 0x100u | a->GetId());
}

TEST_F(PlayerLifecycle, NewPlayerSettingForBit8SendsTwoOptionMessagesAndWeaponDataFollowsTheOthers)
{
    // The weapon data is global and outlives the fixture, so it is emptied before and after the
    // test.
    g_WeaponData.clear();
    CPlayer* a = world.Join(alice, "Alice");
    ASSERT_NE(a, nullptr);
    // Set after Alice has joined, so it applies to Bob alone and her own options stay 0x1063.
    world.Server().SetNewPlayerOptionBit8(1);
    ASSERT_TRUE(CWeaponData::Set(0, 3, 99.0));
    Received(alice, a);

    CPlayer* b = world.Join(bob, "Bob");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetOptions(), 0x1163);
    EXPECT_EQ(Received(bob, b),
              Then(JoinStart(world.Server(), b, 1), {{MSG_PLAYER_INFO, NewPlayerInfo(a, "Alice")},
                                                  {MSG_WEAPON_DATA, {1, 0, 3, 0, 0, 0, 99}}}));
    std::vector<Wire> atAlice = Received(alice, a);
    ASSERT_EQ(atAlice.size(), 1u);
    // The options follow four bytes of key and four of colour, at offsets 8 and 9.
    EXPECT_EQ(Bytes(atAlice[0].payload.begin() + 8, atAlice[0].payload.begin() + 10),
              (Bytes{0x11, 0x63}))
        << "the others see the bit in his 152";
    g_WeaponData.clear();
}

TEST_F(PlayerLifecycle, JoinerGetsTheMarkersOfHisWorldsTheKeyBindsAndTheRadioStations)
{
    // Sent to all when set, which a connection in its handshake is not
    // part of: her join sequence brings it.
    uint32_t index = world.Loopback().Connect(alice);
    ASSERT_NE(index, kNoPlayerIndex);
    world.Server().GetRadioStreams()->Set(12, "Radio", "http://radio", 1);
    CVector at(1, 2, 3);
    // The second argument is the world. In his world 1 he sees marker 0 (world 0 is seen from
    // everywhere) and marker 2 (his own unique world), but not marker 1 in world 5. Marker 2 is
    // why the connection index must be known before the player is created.
    CMarkers::Create(0, 0, &at, 1, 2, 3);
    CMarkers::Create(1, 5, &at, 1, 2, 3);
    CMarkers::Create(2, index + 10000, &at, 1, 2, 3);
    CKeyBinds::Register(4, 0, 1, 2, 3);

    CPlayer* a = world.CreatePlayer(index, "Alice");
    ASSERT_NE(a, nullptr);
    std::vector<int32_t> ids;
    for (const Wire& w : Received(alice, a))
        ids.push_back(w.id);
    EXPECT_EQ(ids, (std::vector<int32_t>{MSG_SERVER_INFO, MSG_SET_OPTIONS, MSG_WORLD_SETTINGS,
                                         MSG_TIME, MSG_CLIENT_SETTINGS_BLOCK, MSG_MARKER_CREATE,
                                         MSG_MARKER_CREATE, MSG_KEY_BINDS, MSG_RADIO_STREAM}));

    // A world change takes away what he saw and shows what he sees now.
    a->SetWorld(5);
    std::vector<Wire> swap = Received(alice, a);
    std::vector<Wire> expected{{MSG_MARKER_DESTROY, {0}}, {MSG_MARKER_DESTROY, {2}}};
    // Two markers are taken away, then all three are shown: world 5 adds marker 1, while 0 and 2
    // are sent again although they stay visible.
    ASSERT_EQ(swap.size(), 5u);
    EXPECT_EQ(std::vector<Wire>(swap.begin(), swap.begin() + 2), expected);
    for (size_t i = 2; i < swap.size(); ++i) {
        EXPECT_EQ(swap[i].id, MSG_MARKER_CREATE);
        EXPECT_EQ(swap[i].payload[0], i - 2) << "ids ascending";
    }
    // His secondary world is 0 already, so no markers are swapped.
    a->SetSecondaryWorld(0);
    EXPECT_EQ(Received(alice, a), std::vector<Wire>{}) << "unchanged";

    // The world tables see him live in his world.
    CMarkers::Create(3, 5, &at, 1, 2, 3);
    CMarkers::Create(4, 6, &at, 1, 2, 3);
    std::vector<Wire> created = Received(alice, a);
    // Marker 3 lies in his world 5 and reaches him at once; marker 4 in world 6 does not.
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].payload[0], 3);

    // Markers and key binds are kept in static tables, so what is left here would show up in the
    // join sequence of later tests.
    for (uint32_t id = 0; id < 5; ++id)
        CMarkers::Destroy(id);
    CKeyBinds::RemoveAll();
}

TEST_F(PlayerLifecycle, InfoCarriesEveryOptionBitStreamInOnlyThePublicOnes)
{
    CPlayer* a = world.Join(alice, "Alice");
    CPlayer* b = world.Join(bob, "Bob");
    ASSERT_TRUE(a && b);
    Received(alice, a);
    Received(bob, b);

    a->SetTeam(7, false);
    a->SetSkin(42, false);
    a->SetAlpha(200, 0);
    a->SetPosition(1.0f, 2.0f, 3.0f, false);
    a->SetHeading(0.5f, false);
    a->SetColour(0x12345678, false);
    // The colour goes out with its top byte cleared, as in the information below, where 0x12345678
    // reads 00 34 56 78.
    Received(alice, a);

    world.Streamer().StreamInPlayer(b, a);
    a->SendInfo(b);
    EXPECT_TRUE(world.Streamer().IsPlayerStreamed(b, a));
    EXPECT_FALSE(world.Streamer().IsPlayerStreamed(a, b));
    // After the key come team, skin and alpha. The position travels z first: 3.0 is 40 40 00 00,
    // then 2.0 and 1.0. The heading 0.5 follows, and the options at the end are 0x1000, the public
    // part of 0x1063.
    Bytes streamIn = Concat({U32(a->GetKey()),
                             {7, 42, 200},
                             {0x40, 0x40, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x3F, 0x80, 0x00, 0x00},
                             {0x3F, 0x00, 0x00, 0x00},
                             {0x00, 0x00, 0x00},
                             {0x10, 0x00}});
    Bytes info = Concat({U32(a->GetKey()), {0x00, 0x34, 0x56, 0x78, 0x10, 0x63, 5}, Bytes{'A', 'l', 'i', 'c', 'e'}});
    EXPECT_EQ(Received(bob, b),
              (std::vector<Wire>{{MSG_PLAYER_STREAM_IN, streamIn}, {MSG_PLAYER_INFO, info}}));
}

TEST_F(PlayerLifecycle, LeavingPlayersObserversGetStreamOutBeforeLeft)
{
    CPlayer* a = world.Join(alice, "Alice");
    CPlayer* b = world.Join(bob, "Bob");
    ASSERT_TRUE(a && b);
    // Streamed in both ways, so that the reuse of the slot below can show that both relations are
    // dropped.
    world.Streamer().StreamInPlayer(b, a);
    world.Streamer().StreamInPlayer(a, b);
    Received(alice, a);
    Received(bob, b);
    // Key and id are copied first, because Delete destroys the player.
    uint32_t key = a->GetKey();
    uint8_t id = a->GetId();

    EXPECT_TRUE(world.Pool().Delete(id, DISCONNECT_CRASHED));
    EXPECT_EQ(world.Pool().Get(id), nullptr);
    EXPECT_EQ(Received(bob, b), (std::vector<Wire>{{MSG_PLAYER_STREAM_OUT, U32(key)},
                                                   {MSG_PLAYER_LEFT, Concat({U32(key), {3}})}}));

    // The next occupant of the slot starts with a new key and nothing seen.
    world.Loopback().Pump();
    std::string name = "Carol";
    ASSERT_TRUE(world.Pool().Create(id, name.data(), "u1", "u2"));
    CPlayer* c = world.Pool().Get(id);
    // The second occupant counts as 2, so a key kept from Alice does not match Carol although they
    // share the id.
    EXPECT_EQ(c->GetKey(), 0x200u | id);
    EXPECT_FALSE(world.Streamer().IsPlayerStreamed(c, b));
    EXPECT_FALSE(world.Streamer().IsPlayerStreamed(b, c));
}

TEST_F(PlayerLifecycle, ShutdownRemovesEveryPlayerWithTimeoutInAscendingIds)
{
    CTestClient carol;
    CPlayer* a = world.Join(alice, "Alice");
    CPlayer* b = world.Join(bob, "Bob");
    CPlayer* c = world.Join(carol, "Carol");
    ASSERT_TRUE(a && b && c);
    // Connection indexes are handed out in order.
    ASSERT_LT(a->GetId(), b->GetId());
    ASSERT_LT(b->GetId(), c->GetId());
    // Carol has the highest id and is removed last, so she is still connected to hear the other
    // two leave.
    Received(carol, c);
    // The keys must be read before DeleteAll, after which the pointers are no longer valid.
    uint32_t keyA = a->GetKey(), keyB = b->GetKey();

    world.Pool().DeleteAll();
    EXPECT_EQ(world.Pool().GetCount(), 0u);
    std::vector<Bytes> left;
    for (int i = 0; i < 2; ++i) {
        std::optional<ReceivedMessage> message = carol.WaitFor(MSG_PLAYER_LEFT);
        ASSERT_TRUE(message);
        left.push_back(message->PayloadBytes());
    }
    EXPECT_EQ(left, (std::vector<Bytes>{Concat({U32(keyA), {DISCONNECT_TIMEOUT}}),
                                        Concat({U32(keyB), {DISCONNECT_TIMEOUT}})}));
}

}  // namespace
