// A player's life end to end: test clients join through the handshake and
// send class requests, spawn requests, spawns and death reports as the game
// client does; the tests read what each client receives and what the probe
// plugin is told.
#include <gtest/gtest.h>

#include "core/spawn_class.h"
#include "support/joining_world.h"

namespace {

using Wires = std::vector<Wire>;

constexpr int32_t kRequestClassEvent = 7;
constexpr int32_t kRequestSpawnEvent = 8;
constexpr int32_t kSpawnEvent = 9;
constexpr int32_t kDeathEvent = 10;
constexpr int32_t kSpectateEvent = 38;

const SpawnClass kFirstClass = {3, 40, 0x11223344, CVector(10, 20, 30), 90.0f, {22, 0, 5}, {70, 0, 1}};
const SpawnClass kSecondClass = {4, 50, 0x00556677, CVector(-10, -20, 5), 0.0f, {0, 0, 0}, {0, 0, 0}};

// The messages of a player's life and looks, the ones these tests look at.
Wires LifeMessages(const Wires& wires)
{
    Wires kept;
    for (const Wire& wire : wires)
        for (int32_t id : {MSG_PLAYER_DEATH, MSG_PLAYER_STREAM_IN, MSG_PLAYER_STREAM_OUT,
                           MSG_PLAYER_SKIN, MSG_PLAYER_TEAM, MSG_PLAYER_COLOUR,
                           MSG_REQUEST_PROCESSED, MSG_SPAWN_ALLOWED, MSG_FORCE_CLASS_SELECTION,
                           MSG_SET_POSITION, MSG_SET_HEADING, MSG_SET_CAMERA, MSG_GIVE_WEAPON,
                           MSG_CLEAR_WEAPONS})
            if (wire.id == id)
                kept.push_back(wire);
    return kept;
}

// Alice and Bob joined; Bob is spawned near the first class's place, so he
// sees Alice once she spawns there.
class SpawnHandlers : public AliceAndBob {
protected:
    void SetUp() override
    {
        JoiningWorld::SetUp();
        ASSERT_TRUE(JoinAliceAndBob());
        Server().SetRunning(true);
        Server().SetSpawnCameraPosition(1, 2, 3);
        Server().SetSpawnCameraLookAt(4, 5, 6);
        Server().SetSpawnPlayerPosition(7, 8, 9);
        bob->SetSpawned();
        bob->MovePosition(15, 20, 30);
        world->Streamer().StreamPlayerNow(bob);
        Settle();
        events.clear();
    }

    Wires AtAlice() { return LifeMessages(DrainWires(aliceClient, alice->GetId())); }
    Wires AtBob() { return LifeMessages(DrainWires(bobClient, bob->GetId())); }
    void Settle()
    {
        AtAlice();
        AtBob();
    }
    void AddClasses()
    {
        ASSERT_EQ(Server().AddSpawnClass(&kFirstClass), 0);
        ASSERT_EQ(Server().AddSpawnClass(&kSecondClass), 1);
    }
    // Granted and taken; what the clients received is drained.
    void SpawnAlice()
    {
        SendSettled(aliceClient, MSG_SPAWN_REQUEST, {});
        SendSettled(aliceClient, MSG_SPAWN, {});
        ASSERT_TRUE(alice->IsSpawned());
        Settle();
        events.clear();
    }
    Wire Looks(int32_t id, uint8_t value) const { return Wire{id, {alice->GetId(), value}}; }
    Wire Colour(uint32_t colour) const
    {
        return Wire{MSG_PLAYER_COLOUR, Concat({{alice->GetId()}, U32(colour & 0xFFFFFF)})};
    }
    Wire Death(uint8_t reason, uint8_t killer, uint8_t bodyPart) const
    {
        return Wire{MSG_PLAYER_DEATH, Concat({U32(alice->GetKey()), {reason, killer, bodyPart}})};
    }
    std::vector<int32_t> ArgsOf(int32_t slot) const
    {
        std::vector<ProbeEvent> of = EventsOf(slot);
        if (of.size() != 1)
            return {};
        return {of[0].args[0], of[0].args[1], of[0].args[2], of[0].args[3]};
    }

};

// With two classes the index wraps both ways; each request shows the class
// at the class-selection place and is answered with 177.
TEST_F(SpawnHandlers, AClassRequestShowsTheClassAndIsAnswered)
{
    AddClasses();
    SendSettled(aliceClient, MSG_CLASS_SELECT, {255});
    EXPECT_EQ(alice->GetClassIndex(), 1);
    EXPECT_EQ(alice->GetState(), PLAYER_STATE_ON_FOOT);
    EXPECT_EQ(AtAlice(), (Wires{{MSG_SET_CAMERA, Concat({Vec(1, 2, 3), Vec(4, 5, 6)})},
                                {MSG_SET_POSITION, Vec(7, 8, 9)},
                                Looks(MSG_PLAYER_SKIN, 50),
                                Looks(MSG_PLAYER_TEAM, 4),
                                Colour(0x556677),
                                {MSG_REQUEST_PROCESSED, {}}}));
    EXPECT_EQ(AtBob(), Wires{Colour(0x556677)}) << "Bob does not see her yet";
    EXPECT_EQ(ArgsOf(kRequestClassEvent), (std::vector<int32_t>{alice->GetId(), 1, 0, 0}));

    events.clear();
    SendSettled(aliceClient, MSG_CLASS_SELECT, {1});
    EXPECT_EQ(alice->GetClassIndex(), 0);
    Wires shown = AtAlice();
    ASSERT_EQ(shown.size(), 8u);
    EXPECT_EQ(shown[5], (Wire{MSG_GIVE_WEAPON, Concat({U32(1), {22}, U16(70), {1}})}));
    EXPECT_EQ(shown[6], (Wire{MSG_GIVE_WEAPON, Concat({U32(2), {5}, U16(1), {1}})}));
    EXPECT_EQ(shown[7], (Wire{MSG_REQUEST_PROCESSED, {}}));
    EXPECT_EQ(ArgsOf(kRequestClassEvent), (std::vector<int32_t>{alice->GetId(), 0, 0, 0}));
}

TEST_F(SpawnHandlers, WithoutClassesThePluginsGetTheDirection)
{
    Server().SetUseClasses(0);
    for (auto [direction, shown] : {std::pair{255, -1}, {1, 1}, {7, 0}}) {
        events.clear();
        SendSettled(aliceClient, MSG_CLASS_SELECT, {uint8_t(direction)});
        EXPECT_EQ(ArgsOf(kRequestClassEvent), (std::vector<int32_t>{alice->GetId(), shown, 0, 0}));
        EXPECT_EQ(AtAlice(), (Wires{{MSG_REQUEST_PROCESSED, {}}}));
    }
    EXPECT_EQ(Server().GetSpawnClassCount(), 0u);
}

TEST_F(SpawnHandlers, TheFirstClassRequestAddsTheDefaultClass)
{
    SendSettled(aliceClient, MSG_CLASS_SELECT, {0});
    ASSERT_EQ(Server().GetSpawnClassCount(), 1u);
    const SpawnClass* added = Server().GetSpawnClass(0);
    EXPECT_EQ(added->m_nColour, 0xFFAA5500u);
    EXPECT_EQ(added->m_vecPosition.x, -657.786f);
    Wires shown = AtAlice();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[shown.size() - 2], (Wire{MSG_GIVE_WEAPON, Concat({U32(1), {17}, U16(100), {1}})}));
}

// A spawn needs a grant; a refused request is still answered. The spawn
// gives the class and brings her into Bob's view.
TEST_F(SpawnHandlers, ASpawnIsGrantedThenTakenWithTheClass)
{
    AddClasses();
    SendSettled(aliceClient, MSG_SPAWN, {});
    EXPECT_FALSE(alice->IsSpawned());
    Probe().results[kRequestSpawnEvent] = 0;
    SendSettled(aliceClient, MSG_SPAWN_REQUEST, {});
    EXPECT_EQ(AtAlice(), (Wires{{MSG_REQUEST_PROCESSED, {}}}));
    SendSettled(aliceClient, MSG_SPAWN, {});
    EXPECT_FALSE(alice->IsSpawned());

    Probe().results[kRequestSpawnEvent] = 1;
    alice->SetDownloading(1);
    SendSettled(aliceClient, MSG_SPAWN_REQUEST, {});
    EXPECT_EQ(AtAlice(), (Wires{{MSG_REQUEST_PROCESSED, {}}})) << "not while downloading";
    alice->SetDownloading(0);
    alice->SetHealth(20, false);
    SendSettled(aliceClient, MSG_SPAWN_REQUEST, {});
    EXPECT_EQ(AtAlice(), (Wires{{MSG_SPAWN_ALLOWED, {}}, {MSG_REQUEST_PROCESSED, {}}}));
    EXPECT_EQ(alice->GetHealth(), 100);
    events.clear();
    SendSettled(aliceClient, MSG_SPAWN, {});
    EXPECT_TRUE(alice->IsSpawned());
    EXPECT_FALSE(alice->IsCameraLocked());
    Wires atAlice = AtAlice();
    ASSERT_FALSE(atAlice.empty());
    EXPECT_EQ(atAlice[0].id, MSG_PLAYER_STREAM_IN) << "she sees Bob from her spawn on";
    EXPECT_EQ(Wires(atAlice.begin() + 1, atAlice.end()), (Wires{{MSG_SET_POSITION, Vec(10, 20, 30)},
                                {MSG_SET_HEADING, F32(90.0f)},
                                Looks(MSG_PLAYER_SKIN, 40),
                                Looks(MSG_PLAYER_TEAM, 3),
                                Colour(0x223344),
                                {MSG_GIVE_WEAPON, Concat({U32(1), {22}, U16(70), {0}})},
                                {MSG_GIVE_WEAPON, Concat({U32(2), {5}, U16(1), {0}})}}));
    Wires atBob = AtBob();
    ASSERT_EQ(atBob.size(), 4u);
    EXPECT_EQ(atBob[0].id, MSG_PLAYER_STREAM_IN);
    EXPECT_EQ(Wires(atBob.begin() + 1, atBob.end()),
              (Wires{Looks(MSG_PLAYER_SKIN, 40), Looks(MSG_PLAYER_TEAM, 3), Colour(0x223344)}));
    EXPECT_EQ(ArgsOf(kSpawnEvent), (std::vector<int32_t>{alice->GetId(), 0, 0, 0}));

    // A second spawn without a new grant does nothing.
    SendSettled(aliceClient, MSG_SPAWN, {});
    EXPECT_EQ(AtAlice(), Wires{});
}

// The report reaches everyone with the client's bytes; a second one, and
// one from a player who never left state none, are ignored.
TEST_F(SpawnHandlers, ADeathReachesEveryoneOnce)
{
    SendSettled(bobClient, MSG_DEATH_REPORT, {1, 2, 3});
    AddClasses();
    SpawnAlice();
    SendSettled(bobClient, MSG_DEATH_REPORT, {1, 2, 3});
    EXPECT_EQ(AtBob(), Wires{}) << "Bob was never moved out of state none";

    SendSettled(aliceClient, MSG_DEATH_REPORT, {22, bob->GetId(), 3});
    EXPECT_FALSE(alice->IsSpawned());
    EXPECT_TRUE(alice->IsCameraLocked());
    EXPECT_EQ(alice->GetState(), PLAYER_STATE_NONE);
    const Wire bobOut{MSG_PLAYER_STREAM_OUT, U32(bob->GetKey())};
    EXPECT_EQ(AtAlice(), (Wires{Death(22, bob->GetId(), 3), bobOut})) << "she sees nobody";
    EXPECT_EQ(AtBob(), (Wires{Death(22, bob->GetId(), 3), {MSG_PLAYER_STREAM_OUT, U32(alice->GetKey())}}));
    EXPECT_EQ(ArgsOf(kDeathEvent), (std::vector<int32_t>{alice->GetId(), bob->GetId(), 22, 3}));

    events.clear();
    SendSettled(aliceClient, MSG_DEATH_REPORT, {22, bob->GetId(), 3});
    EXPECT_EQ(AtBob(), Wires{});
    EXPECT_TRUE(EventsOf(kDeathEvent).empty());

    // A killer id that names nobody travels as sent; the plugins get none.
    SpawnAlice();
    SendSettled(aliceClient, MSG_DEATH_REPORT, {0, 77, 9});
    EXPECT_EQ(AtAlice(), (Wires{Death(0, 77, 9), bobOut}));
    EXPECT_EQ(ArgsOf(kDeathEvent), (std::vector<int32_t>{alice->GetId(), 255, 0, 9}));
}

// A plugin sends her back to class selection from inside her spawn event;
// the spawn still finishes and she ends out of the world's view.
TEST_F(SpawnHandlers, APluginSendsHerBackToClassSelection)
{
    AddClasses();
    action = [&](ProbeControl& probe) {
        if (probe.last.slot == kSpawnEvent) {
            EXPECT_EQ(probe.functions->ForcePlayerSelect(probe.last.args[0]), 1u);
        }
    };
    SendSettled(aliceClient, MSG_SPAWN_REQUEST, {});
    SendSettled(aliceClient, MSG_SPAWN, {});
    action = nullptr;
    EXPECT_FALSE(alice->IsSpawned());
    EXPECT_EQ(alice->GetState(), PLAYER_STATE_NONE);
    EXPECT_EQ(alice->GetSlotWeapon(5), 0) << "weapons cleared";
    Wires atAlice = AtAlice();
    ASSERT_FALSE(atAlice.empty());
    EXPECT_EQ(atAlice.back(), (Wire{MSG_FORCE_CLASS_SELECTION, {}}));
    Wires atBob = AtBob();
    ASSERT_FALSE(atBob.empty());
    EXPECT_EQ(atBob.back(), (Wire{MSG_PLAYER_STREAM_OUT, U32(alice->GetKey())}));

    // Sent back, she may be granted a spawn again.
    SendSettled(aliceClient, MSG_SPAWN_REQUEST, {});
    EXPECT_EQ(AtAlice(), (Wires{{MSG_SPAWN_ALLOWED, {}}, {MSG_REQUEST_PROCESSED, {}}}));
    EXPECT_EQ(host.Functions().ForceAllSelect(), 1u);
    EXPECT_EQ(AtAlice(), (Wires{{MSG_FORCE_CLASS_SELECTION, {}},
                                {MSG_PLAYER_STREAM_OUT, U32(bob->GetKey())}}));
    atBob = AtBob();
    ASSERT_FALSE(atBob.empty());
    EXPECT_EQ(atBob.back(), (Wire{MSG_FORCE_CLASS_SELECTION, {}}));
    EXPECT_FALSE(bob->IsSpawned());
}

// A plugin sets her target; when Bob leaves she is released before his
// departure reaches her, and the plugins hear of both changes.
TEST_F(SpawnHandlers, ALeavingTargetReleasesHisSpectators)
{
    const int32_t aliceId = alice->GetId(), bobId = bob->GetId();
    EXPECT_EQ(host.Functions().SetPlayerSpectateTarget(aliceId, bobId), 1u);
    EXPECT_EQ(host.Functions().GetPlayerSpectateTarget(aliceId), bobId);
    EXPECT_EQ(ArgsOf(kSpectateEvent), (std::vector<int32_t>{aliceId, bobId, 0, 0}));
    const uint32_t bobKey = bob->GetKey();
    EXPECT_EQ(Only(DrainWires(aliceClient, aliceId), MSG_SPECTATE_TARGET),
              (Wires{{MSG_SPECTATE_TARGET, U32(bobKey)}}));

    // Inside his leaving, a plugin cannot make her follow him again: his
    // slot may soon hold somebody else.
    int32_t targetInLeaving = 0;
    action = [&](ProbeControl& probe) {
        if (probe.last.slot == kDisconnectEvent) {
            probe.functions->SetPlayerSpectateTarget(aliceId, bobId);
            targetInLeaving = probe.functions->GetPlayerSpectateTarget(aliceId);
        }
    };
    events.clear();
    {
        OutputCapture quiet;
        ASSERT_TRUE(Pool().Delete(bobId, DISCONNECT_QUIT));
    }
    action = nullptr;
    bob = nullptr;
    EXPECT_EQ(targetInLeaving, -1);
    EXPECT_EQ(alice->GetSpectateTarget(), kNoSpectateTarget);
    EXPECT_EQ(ArgsOf(kSpectateEvent), (std::vector<int32_t>{aliceId, -1, 0, 0}));
    Wires atAlice = DrainWires(aliceClient, aliceId);
    ASSERT_FALSE(atAlice.empty());
    EXPECT_EQ(atAlice[0], (Wire{MSG_SPECTATE_TARGET, U32(0xFFFFFFFF)}));
    EXPECT_EQ(Only(atAlice, MSG_PLAYER_LEFT).size(), 1u);
}

}  // namespace
