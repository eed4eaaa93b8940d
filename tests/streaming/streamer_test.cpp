// The streamer's player sets: who observes whom, the observer lists behind
// ForEachPlayerObserving, and a leaving player's rows.
#include "streaming/streamer.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/player_world.h"

namespace {

// Returning true each time keeps the walk going, so Observers gets the ids in the order
// ForEachPlayerObserving visits them; out is the vector it passed in.
bool Collect(CPlayer* observer, CPlayer*, void* out)
{
    static_cast<std::vector<uint8_t>*>(out)->push_back(observer->GetId());
    return true;
}

class StreamerPlayers : public ThreePlayers {
protected:
    std::vector<uint8_t> Observers(CPlayer* player)
    {
        std::vector<uint8_t> ids;
        streamer.ForEachPlayerObserving(player, Collect, &ids);
        return ids;
    }

    CStreamer& streamer = world.Streamer();
};

TEST_F(StreamerPlayers, ObserversComeNewestFirstAndOnlyWhileTheyHoldThePlayer)
{
    EXPECT_EQ(Observers(a), std::vector<uint8_t>{});
    streamer.StreamInPlayer(b, a);
    streamer.StreamInPlayer(c, a);
    EXPECT_EQ(Observers(a), (std::vector<uint8_t>{c->GetId(), b->GetId()}));
    EXPECT_EQ(Observers(b), std::vector<uint8_t>{}) << "holding is one way";

    // Out and back in before a prune: still one visit.
    streamer.StreamOutPlayer(b, a);
    streamer.StreamInPlayer(b, a);
    // Bob came back last yet stays behind Carol: his node was still in the list, as no walk came
    // between his leaving and his return.
    EXPECT_EQ(Observers(a), (std::vector<uint8_t>{c->GetId(), b->GetId()}));

    streamer.StreamOutPlayer(c, a);
    EXPECT_FALSE(streamer.IsPlayerStreamed(c, a));
    // This walk falls between Carol's leaving and her return, so her node is gone by the time
    // MarkPlayerIn has to list her again.
    EXPECT_EQ(Observers(a), std::vector<uint8_t>{b->GetId()});
    streamer.MarkPlayerIn(c, a);
    EXPECT_EQ(Observers(a), (std::vector<uint8_t>{c->GetId(), b->GetId()}))
        << "a pruned node is listed again";

    // Bob's three messages answer his own in, out and in; Carol's changes and the walks add
    // nothing.
    EXPECT_EQ(DrainIds(bob, b->GetId()),
              (std::vector<int32_t>{MSG_PLAYER_STREAM_IN, MSG_PLAYER_STREAM_OUT,
                                    MSG_PLAYER_STREAM_IN}));
}

TEST_F(StreamerPlayers, LeavingPlayerLeavesNothingForTheNextOccupant)
{
    streamer.StreamInPlayer(b, a);
    streamer.StreamInPlayer(b, c);
    streamer.StreamInPlayer(a, b);
    // Read before Delete, as later steps need the id and key but must not go through b.
    uint8_t bobId = b->GetId();
    uint32_t bobKey = b->GetKey();
    DrainIds(alice, a->GetId());
    ASSERT_TRUE(world.Pool().Delete(bobId, DISCONNECT_QUIT));
    EXPECT_EQ(Observers(a), std::vector<uint8_t>{});
    EXPECT_EQ(Observers(c), std::vector<uint8_t>{});
    std::vector<Wire> left = DrainWires(alice, a->GetId());
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0], (Wire{MSG_PLAYER_STREAM_OUT, U32(bobKey)}));

    // Dave takes Bob's old id, so any hold or list node left under it would show up as his, in
    // either direction.
    CPlayer* d = world.CreatePlayer(bobId, "Dave");
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(streamer.IsPlayerStreamed(d, a));
    EXPECT_FALSE(streamer.IsPlayerStreamed(a, d));
    EXPECT_EQ(Observers(a), std::vector<uint8_t>{});
    streamer.StreamInPlayer(d, a);
    EXPECT_EQ(Observers(a), std::vector<uint8_t>{d->GetId()});
}

}  // namespace
