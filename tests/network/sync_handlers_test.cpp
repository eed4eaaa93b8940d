// A player's synchronisation end to end: Alice's client sends its records
// as the game client does, the server's frames run in the clients' waits,
// and Bob's client shows what the relay and the blips carry.
#include <gtest/gtest.h>

#include <BitStream.h>

#include "shared/msg_player_sync.h"
#include "support/placed_players.h"

namespace {

using testclient::CTestClient;

template <class Message>
Bytes Payload(const Message& message)
{
    RakNet::BitStream bs;
    message.Write(bs);
    return Bytes(bs.GetData(), bs.GetData() + bs.GetNumberOfBytesUsed());
}

class SyncHandlers : public PlacedPlayers {
protected:
    static constexpr int kSilenceMs = 300;

    void SetUp() override
    {
        PlacedPlayers::SetUp();
        Server().SetRunning(true);
    }
    // Bob five units from Alice (or where given), both views rebuilt.
    void PutBob(const CVector& at)
    {
        Place(bob, at);
        Place(alice, kAliceAt);
        Settle(aliceClient, a);
        Settle(bobClient, b);
    }
    // Unreliable messages may arrive after the drain's fence: they are
    // waited for a little and dropped too.
    static void Settle(CTestClient& client, uint32_t index)
    {
        Drain(client, index);
        client.Received(MSG_FAR_PLAYERS, 100);
        client.Queue().clear();
    }
    static OnFootSyncData Record(uint8_t health)
    {
        OnFootSyncData record{};
        record.m_vecPosition = kAliceAt + CVector(1.0f, 2.0f, 0.0f);
        record.m_fHeading = 0.5f;
        record.m_vecSpeed = CVector(0.25f, 0.0f, 0.0f);
        record.m_nKeys = 0x0011;
        record.m_nHealth = health;
        record.m_nAction = 3;
        record.m_nByte37 = 4;
        record.m_nFlags = 0x01;
        return record;
    }
    void SendOnFoot(const OnFootSyncData& record)
    {
        SendSettled(aliceClient, MSG_ONFOOT_SYNC, Payload(MsgOnFootSync{0, record}));
    }
};

// What Bob sees is Alice's state as the server holds it, behind her id.
TEST_F(SyncHandlers, AnOnFootRecordReachesThePlayersWhoStreamTheSender)
{
    PutBob(kAliceAt + CVector(5.0f, 0.0f, 0.0f));
    ASSERT_TRUE(world->Streamer().IsPlayerStreamed(bob, alice));
    SendOnFoot(Record(90));
    std::optional<testclient::ReceivedMessage> relay = bobClient.WaitFor(MSG_ONFOOT_SYNC, 3000);
    ASSERT_TRUE(relay);
    OnFootSyncData expected = Record(90);
    EXPECT_EQ(relay->PayloadBytes(), Payload(MsgOnFootRelay{static_cast<uint8_t>(a), expected}));
    EXPECT_EQ(alice->GetState(), PLAYER_STATE_ON_FOOT);
    EXPECT_EQ(alice->GetHealth(), 90);
    // One relay per frame at most, and none without a new record.
    EXPECT_FALSE(bobClient.Received(MSG_ONFOOT_SYNC, kSilenceMs));
}

TEST_F(SyncHandlers, NobodyFarOrInAnotherWorldHearsIt)
{
    PutBob(kBobAt);
    ASSERT_FALSE(world->Streamer().IsPlayerStreamed(bob, alice));
    SendOnFoot(Record(90));
    EXPECT_FALSE(bobClient.Received(MSG_ONFOOT_SYNC, kSilenceMs));

    bob->SetWorld(2);
    PutBob(kAliceAt + CVector(5.0f, 0.0f, 0.0f));
    ASSERT_FALSE(world->Streamer().IsPlayerStreamed(bob, alice));
    SendOnFoot(Record(80));
    EXPECT_FALSE(bobClient.Received(MSG_ONFOOT_SYNC, kSilenceMs));
    EXPECT_EQ(alice->GetHealth(), 80);
}

// The rise is logged at once; the kick follows in the next player pass.
TEST_F(SyncHandlers, ARecordThatRaisesHealthGetsTheSenderKicked)
{
    PutBob(kAliceAt + CVector(5.0f, 0.0f, 0.0f));
    std::string log = Logged([&] {
        SendOnFoot(Record(150));
        RunUntil([&] { return Pool().Get(a) == nullptr; });
    });
    EXPECT_NE(log.find("Kicking player 'Alice' (0), health increased from 100 to 150.\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(Pool().Get(a), nullptr);
    EXPECT_TRUE(aliceClient.WaitFor(MSG_KICK_NOTICE, 3000));
}

// Bob far away in Alice's world is a blip of tenths; after a change of
// world with nobody to show, one empty list goes out.
TEST_F(SyncHandlers, FarPlayersAreBlipsEveryOneAndAHalfSeconds)
{
    PutBob(kBobAt);
    SetTick(Tick() + 1501);
    std::optional<testclient::ReceivedMessage> blips = [&] {
        Server().Process();
        return aliceClient.WaitFor(MSG_FAR_PLAYERS, 3000);
    }();
    ASSERT_TRUE(blips);
    MsgFarPlayers expected;
    expected.Add({static_cast<uint8_t>(b), 10000, 10000, 100});
    EXPECT_EQ(blips->PayloadBytes(), Payload(expected));
    Server().Process();
    EXPECT_FALSE(aliceClient.Received(MSG_FAR_PLAYERS, kSilenceMs)) << "not before 1500 ms";

    alice->SetWorld(3);
    Settle(aliceClient, a);
    SetTick(Tick() + 1501);
    Server().Process();
    blips = aliceClient.WaitFor(MSG_FAR_PLAYERS, 3000);
    ASSERT_TRUE(blips);
    EXPECT_EQ(blips->PayloadBytes(), Bytes{0});
    SetTick(Tick() + 1501);
    Server().Process();
    EXPECT_FALSE(aliceClient.Received(MSG_FAR_PLAYERS, kSilenceMs));
}

}  // namespace
