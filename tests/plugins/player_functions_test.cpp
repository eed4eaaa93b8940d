// The player functions as a plugin sees them: the player_functions plugin
// calls them in a core with three joined players and checks what each
// answers, one group at a time; the test checks what each client receives.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "shared/message_ids.h"
#include "support/check_plugin.h"
#include "support/player_world.h"

namespace {

using testclient::CTestClient;
using Wires = std::vector<Wire>;

// The plugin is loaded before the core exists, as the server loads its
// plugins; then Alice, Bob and Carol join, and Bob has Alice streamed in.
class PlayerFunctions : public ::testing::Test {
protected:
    void SetUp() override
    {
        world = std::make_unique<CPlayerWorld>();
        ASSERT_TRUE(world->Started());
        a = world->Join(alice, "Alice");
        b = world->Join(bob, "Bob");
        c = world->Join(carol, "Carol");
        ASSERT_TRUE(a && b && c);
        world->Streamer().StreamInPlayer(b, a);
        Received();
    }

    void TearDown() override
    {
        OutputCapture quiet;  // the plugin's checks on every leaving player
        world.reset();
    }

    // What Alice, Bob and Carol received since the last call.
    struct Messages {
        Wires atAlice, atBob, atCarol;
    };
    Messages Received()
    {
        return {DrainWires(alice, a->GetId()), DrainWires(bob, b->GetId()),
                DrainWires(carol, c->GetId())};
    }

    CCheckPlugin plugin{"player_functions"};
    std::unique_ptr<CPlayerWorld> world;
    CTestClient alice, bob, carol;
    CPlayer* a = nullptr;
    CPlayer* b = nullptr;
    CPlayer* c = nullptr;
};

TEST_F(PlayerFunctions, BeforeTheCoreNothingNamesAPlayer)
{
    plugin.ExpectPassed(plugin.EntryLog(), "before the core");
}

TEST_F(PlayerFunctions, GettersOfJoinedPlayersAndIdsThatNameNobody)
{
    for (const char* group : {"joined", "no player"}) {
        SCOPED_TRACE(group);
        plugin.ExpectPassed(plugin.Run(group), group);
        Messages sent = Received();
        EXPECT_EQ(sent.atAlice, Wires{});
        EXPECT_EQ(sent.atBob, Wires{});
        EXPECT_EQ(sent.atCarol, Wires{});
    }
}

// The messages of MSG_SET_OPTIONS and MSG_PLAYER_OPTIONS while the looks
// group flips each option bit and back, in the plugin's order of bits.
void AddOptionFlips(uint8_t id, uint16_t options, Wires* atAlice, Wires* atBob)
{
    auto own = [](uint16_t word) {
        return Wire{MSG_SET_OPTIONS, {uint8_t(word >> 8), uint8_t(word), 0}};
    };
    auto shown = [id](uint16_t word) {
        uint16_t pub = word & 0xFC00;
        return Wire{MSG_PLAYER_OPTIONS, {id, uint8_t(pub >> 8), uint8_t(pub)}};
    };
    for (uint16_t bit : {0x0001, 0x0002, 0x0004, 0x0008, 0x0010, 0x0020, 0x0040, 0x1000, 0x0100,
                         0x0080}) {
        uint16_t flipped = options ^ bit;
        atAlice->push_back(own(flipped));
        atAlice->push_back(own(options));
        if (bit & 0xFC00) {
            atBob->push_back(shown(flipped));
            atBob->push_back(shown(options));
        }
    }
}

TEST_F(PlayerFunctions, SettersSendTheirMessages)
{
    const uint8_t id = a->GetId();
    const Bytes key = U32(a->GetKey());
    auto name = [&](const char* text) {
        return Wire{MSG_PLAYER_NAME, Concat({key, {uint8_t(strlen(text))}, Text(text)})};
    };
    const Wires names = {name("Alicia"), name("Al_ice"), name("Alice")};
    const Wire colour{MSG_PLAYER_COLOUR, {id, 0x00, 0xBB, 0xCC, 0xDD}};
    const Wires looksSeen = {{MSG_PLAYER_TEAM, {id, 7}},
                             {MSG_PLAYER_SKIN, {id, 44}},
                             colour,
                             {MSG_PLAYER_ALPHA, {id, 0xFF, 0x00, 0x00}},
                             {MSG_PLAYER_ALPHA, {id, 0x00, 0xC3, 0x50}}};
    Wires looksAtAlice = looksSeen, looksAtBob = looksSeen;
    AddOptionFlips(id, a->GetOptions(), &looksAtAlice, &looksAtBob);
    looksAtAlice.push_back(
        {MSG_SET_OPTIONS, {uint8_t(a->GetOptions() >> 8), uint8_t(a->GetOptions()), 0xAB}});
    auto change = [](int32_t msg, uint32_t seq, uint8_t value) {
        return Wire{msg, Concat({U32(seq), {value}})};
    };
    const Wires body = {{MSG_SET_MONEY, U32(100)},
                        {MSG_SET_MONEY, U32(0x80000063)},
                        {MSG_SET_MONEY, U32(0xFFFFFFFB)},
                        change(MSG_SET_HEALTH, 1, 100),
                        change(MSG_SET_HEALTH, 2, 0),
                        change(MSG_SET_HEALTH, 3, 255),
                        change(MSG_SET_HEALTH, 4, 0),
                        change(MSG_SET_ARMOUR, 5, 50),
                        {MSG_SET_POSITION, Vec(1550, -20, 30)},
                        {MSG_SET_SPEED, Vec(1, 2, 3)},
                        {MSG_ADD_SPEED, Vec(0.5f, 0.5f, 0.5f)},
                        {MSG_SET_HEADING, F32(90.5f)}};
    const Wire codePair{MSG_PLAYER_CODE_PAIR, Concat({key, {0x01, 0xFF}})};
    // Her world changes and her teleport take her out of the view of Bob,
    // who is not spawned; he takes her back after each step.
    const Wire outOfView{MSG_PLAYER_STREAM_OUT, key};
    Wires namesAtBob = names;
    namesAtBob.insert(namesAtBob.begin(), outOfView);
    const Wire toEveryone{MSG_SERVER_ADDRESS, {1, 'h', 0, 1, 0, 0, 0}};
    const Wires camera = {
        {MSG_SET_CAMERA, Concat({Vec(1550, 0, 0), Vec(1, 2, 3)})},
        {MSG_RESTORE_CAMERA, {}},
        {MSG_SET_CLIENT_BYTE, {0xAB}},
        codePair,
        {MSG_SERVER_ADDRESS,
         Concat({{7}, Text("1.2.3.4"), {0x20, 0x00}, {1, 'x'}, {0}, {2, 'y', 'z'}})},
        toEveryone};

    // In this order on the same players, each from the state the ones
    // before left.
    const struct {
        const char* group;
        Messages expected;
    } cases[] = {
        {"identity", {names, namesAtBob, names}},
        {"looks", {looksAtAlice, looksAtBob, {colour}}},
        {"body", {body, {outOfView}, {}}},
        {"camera and bytes", {camera, {codePair, toEveryone}, {toEveryone}}},
    };
    for (const auto& step : cases) {
        SCOPED_TRACE(step.group);
        plugin.ExpectPassed(plugin.Run(step.group), step.group);
        Messages sent = Received();
        EXPECT_EQ(sent.atAlice, step.expected.atAlice);
        EXPECT_EQ(sent.atBob, step.expected.atBob);
        EXPECT_EQ(sent.atCarol, step.expected.atCarol);
        if (!world->Streamer().IsPlayerStreamed(b, a)) {
            world->Streamer().StreamInPlayer(b, a);
            Received();
        }
    }
}

// Weapons, spectating, the spawn grant and the return to class selection,
// as the life group drives them for the spawned Alice.
TEST_F(PlayerFunctions, WeaponsSpectatingAndSpawnReachHer)
{
    a->SetSpawned();
    plugin.ExpectPassed(plugin.Run("life"), "life");
    Messages sent = Received();
    EXPECT_EQ(sent.atAlice,
              (Wires{{MSG_GIVE_WEAPON, Concat({U32(1), {22}, U16(30), {1}})},
                     {MSG_GIVE_WEAPON, Concat({U32(2), {22}, U16(50000), {1}})},
                     {MSG_SET_WEAPON_SLOT, {5}},
                     {MSG_REMOVE_WEAPON, Concat({U32(3), {22}})},
                     {MSG_CLEAR_WEAPONS, U32(4)},
                     {MSG_SPECTATE_TARGET, U32(b->GetKey())},
                     {MSG_SPECTATE_TARGET, U32(0xFFFFFFFF)},
                     {MSG_FORCE_CLASS_SELECTION, {}}}));
    EXPECT_EQ(sent.atBob, (Wires{{MSG_PLAYER_STREAM_OUT, U32(a->GetKey())}}));
    EXPECT_EQ(sent.atCarol, Wires{});
}

// In OnPlayerDisconnect the plugin still finds Carol; her setters answer 1
// and send her nothing.
TEST_F(PlayerFunctions, ALeavingPlayerAnswersButDoesNotChange)
{
    const uint8_t carolId = c->GetId();
    std::string log;
    {
        OutputCapture capture;
        ASSERT_TRUE(world->Pool().Delete(carolId, DISCONNECT_QUIT));
        log = capture.Log();
    }
    c = nullptr;
    plugin.ExpectPassed(log, "leaving");
    for (const Wire& wire : DrainWires(carol, carolId))
        EXPECT_EQ(wire.id, MSG_CLIENT_MESSAGE) << "only the leave announcement";
}

}  // namespace
