// Random sequences of joins, leaves, moves, teleports, world changes,
// deaths, spectating, entity creations, moves and removals, and frames;
// after every step the streamer's sets, lists and the clients' view of them
// must agree.
#include "streaming/streamer.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <set>
#include <vector>

#include "support/plugin_host.h"
#include "support/stream_world.h"

namespace {

constexpr uint32_t kPlayers = 12;
constexpr uint32_t kEntitiesPerKind = 16;  // ids 1..16
// A run ends earlier than this at its first failure.
constexpr uint32_t kSteps = 4000;

// Compares three records of who sees what: the streamer's bits, its linked lists, and held, which
// is rebuilt from the create and destroy messages alone. One step changes the world,
// FollowMessages brings held up to date, and CheckAgreement compares, so a failure belongs to the
// step just made.
class StreamerInvariants : public ::testing::TestWithParam<uint32_t> {
protected:
    using Held = std::array<std::array<std::set<uint32_t>, kStreamKinds>, kPlayers>;

    float Coordinate(float range)
    {
        return std::uniform_real_distribution<float>(-range, range)(rng);
    }
    // Mostly a crowd, where everybody sees everybody; now and then far off.
    CVector Point()
    {
        float range = Chance(0.75) ? 300.0f : 1200.0f;
        return CVector(Coordinate(range), Coordinate(range), Coordinate(20));
    }
    // Both ends of the distribution are inclusive, hence n - 1: Below(3) gives 0, 1 or 2. n must
    // be at least 1, as 0 would wrap to the whole uint32_t range.
    uint32_t Below(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(rng); }
    CPlayer* Player(uint32_t slot) { return world.Pool().Get(slot); }
    // Null when the slot drawn is free, so callers test the result or accept a null.
    CPlayer* AnyPlayer()
    {
        uint32_t slot = Below(kPlayers);
        return Player(slot);
    }

    void Step();
    void PlayerStep(CPlayer* player);
    template <StreamKind kKind>
    void EntityStep();
    void Leave(uint32_t slot);
    // Applies the create and destroy messages sent since the last step to
    // what each client holds: a client never gets a second create for what
    // it holds.
    void FollowMessages();
    // With prune set, the streamer first drops stale nodes from its lists, and the check then also
    // demands that none are left.
    void CheckAgreement(bool prune);

    // Seeded from the test parameter, so a failing seed can be run again. The standard leaves the
    // distributions' algorithms open, so another library may draw another sequence.
    std::mt19937 rng{GetParam()};
    CStreamWorld world;
    // Bound from world, which therefore has to be declared before it.
    CStreamer& streamer = world.Streamer();
    Held held;
    // A player cycle falls due 1000 after tick 0, so the first frame, at 1005 or later, already
    // starts one.
    uint32_t tick = 1000;
};

// The slot must be occupied. Seats and owners are released first, while Player(slot) still finds
// him; on a free slot the owner comparison would match entities without an owner.
void StreamerInvariants::Leave(uint32_t slot)
{
    // His vehicle release, which his leave sequence does first.
    for (uint32_t id = 1; id <= kEntitiesPerKind; ++id) {
        if (CTestVehicle* vehicle = CTestVehicle::Get(id)) {
            for (uint8_t& seat : vehicle->m_anSeats) {
                if (seat == slot)
                    seat = CStreamer::kNoPlayer;
            }
        }
    }
    for (uint32_t id = 1; id <= kEntitiesPerKind; ++id) {
        if (CTestCheckpoint* checkpoint = CTestCheckpoint::Get(id);
            checkpoint && checkpoint->GetOwner() == Player(slot))
            checkpoint->SetOwner(nullptr);
        if (CTestSphere* sphere = CTestSphere::Get(id); sphere && sphere->GetOwner() == Player(slot))
            sphere->SetOwner(nullptr);
    }
    ASSERT_TRUE(world.Leave(slot));
    // Must come before the clear below: a create for him still waiting in the queue would
    // otherwise enter held afterwards and be charged to the slot's next occupant.
    FollowMessages();
    for (std::set<uint32_t>& ids : held[slot])
        ids.clear();
}

void StreamerInvariants::PlayerStep(CPlayer* player)
{
    switch (Below(9)) {
    case 0: {
        CVector to = Point();
        player->MovePosition(to.x, to.y, to.z);  // as his synchronisation moves him
        break;
    }
    case 1: {
        CVector to = Point();
        player->SetPosition(to.x, to.y, to.z, true);
        break;
    }
    case 2:
        player->SetWorld(Chance(0.8) ? 1 : 2);
        break;
    case 3:
        player->SetSecondaryWorld(static_cast<uint16_t>(Below(3)));
        break;
    case 4:
        // A death takes him out of the grid before the streamer hears of it. Nothing checks that
        // he was spawned, so this also runs on a player who is already dead.
        player->ClearSpawned();
        world.Streamer().GetPlayerGrid()->Remove(CPlayerTestAccess::GridLink(player));
        streamer.OnPlayerDespawned(player);
        break;
    case 5:
        // Respawns a dead player or teleports a living one, then runs his pass at once instead of
        // waiting for his turn in the cycle.
        CStreamWorld::Place(player, Point());
        streamer.StreamPlayerNow(player);
        break;
    case 6:
        // The target may be a free slot or the player himself; both have to be survived.
        player->SetSpectateTargetId(Chance(0.5) ? static_cast<uint8_t>(Below(kPlayers))
                                                : kNoSpectateTarget);
        streamer.StreamPlayerNow(player);
        break;
    case 7:
        // Fills the whole sample window, so nothing of the earlier speed remains in the average
        // that sets his look-ahead.
        for (uint32_t i = 0; i < kSpeedSamples; ++i)
            player->PushSpeedSample(CVector(Coordinate(6), Coordinate(6), 0));
        break;
    default:
        // 0 stands for no vehicle, as ids start at 1. The id drawn may belong to no existing
        // vehicle.
        CPlayerTestAccess::SetEntryVehicle(player, Chance(0.5) ? 0 : 1 + Below(kEntitiesPerKind));
        break;
    }
}

template <StreamKind kKind>
void StreamerInvariants::EntityStep()
{
    using Entity = CTestStreamed<kKind>;
    uint32_t id = 1 + Below(kEntitiesPerKind);
    Entity* entity = Entity::Get(id);
    // A free id is filled again, so an id returns as a new entity after a removal, and a bit left
    // over from the old one would show.
    if (!entity) {
        const CPlayer* owner = Chance(0.3) ? AnyPlayer() : nullptr;
        Entity::Create(id, Point(), Below(3), owner);
        return;
    }
    switch (Below(5)) {
    case 0:
        entity->MoveTo(Point());
        break;
    case 1:
        entity->MoveTo(Point(), false);
        break;
    case 2:
        entity->SetWorld(Below(3));
        break;
    case 3:
        // Discarded at compile time for the other kinds, which need not have these members; for
        // them this case does nothing.
        if constexpr (kKind == STREAM_KIND_VEHICLE) {
            if (CPlayer* occupant = AnyPlayer())
                entity->m_anSeats[Below(StreamVehicleOps::kSeats)] = occupant->GetId();
            entity->m_nSyncSource = static_cast<uint8_t>(Below(kPlayers));
            entity->m_bSeatsStick = Chance(0.3);
        }
        break;
    default:
        entity->RequestDelete();
        break;
    }
}

void StreamerInvariants::Step()
{
    // Of ten draws, two are a join or leave, three a player step, three an entity step and two a
    // frame.
    uint32_t what = Below(10);
    if (what < 2) {
        uint32_t slot = Below(kPlayers);
        if (Player(slot)) {
            Leave(slot);
            return;
        }
        CPlayer* joined = world.Join(slot);
        ASSERT_NE(joined, nullptr);
        // Checked before he is placed, since a pass may then rightly stream things in.
        for (uint32_t kind = 0; kind < kStreamKinds; ++kind) {
            for (uint32_t id = 0; id <= kEntitiesPerKind; ++id)
                ASSERT_FALSE(streamer.IsStreamed(joined, StreamKind(kind), id))
                    << "a new occupant starts clean";
        }
        if (Chance(0.8))
            CStreamWorld::Place(joined, Point());
    } else if (what < 5) {
        if (CPlayer* player = AnyPlayer())
            PlayerStep(player);
    } else if (what < 8) {
        switch (Below(5)) {
        case 0: EntityStep<STREAM_KIND_VEHICLE>(); break;
        case 1: EntityStep<STREAM_KIND_PICKUP>(); break;
        case 2: EntityStep<STREAM_KIND_OBJECT>(); break;
        case 3: EntityStep<STREAM_KIND_CHECKPOINT>(); break;
        default: EntityStep<STREAM_KIND_SPHERE>(); break;
        }
    } else {
        // Advances by 5 to 404, so several frames fall within one interval of 1000 and other steps
        // land in the middle of a cycle.
        tick += 5 + Below(400);
        world.Frame(tick);
    }
    FollowMessages();
}

void StreamerInvariants::FollowMessages()
{
    for (const StreamCall& call : TakeStreamCalls()) {
        // A sync offer that finds nobody carries player 255, which would index past held.
        if (call.player >= kPlayers)
            continue;
        std::set<uint32_t>& ids = held[call.player][call.kind];
        if (call.what == StreamCall::CREATE) {
            EXPECT_TRUE(ids.insert(call.id).second)
                << "a second create of kind " << int(call.kind) << " id " << call.id << " for "
                << call.player;
        } else if (call.what == StreamCall::DESTROY) {
            // A destroy for something not held is tolerated; a second create is not.
            ids.erase(call.id);
        }
    }
}

// Not for STREAM_KIND_PLAYER, which would fall to the default and look up a sphere.
IRefCounter* FindTestEntity(StreamKind kind, uint32_t id)
{
    switch (kind) {
    case STREAM_KIND_VEHICLE: return CTestVehicle::Get(id);
    case STREAM_KIND_PICKUP: return CTestPickup::Get(id);
    case STREAM_KIND_OBJECT: return CTestObject::Get(id);
    case STREAM_KIND_CHECKPOINT: return CTestCheckpoint::Get(id);
    default: return CTestSphere::Get(id);
    }
}

void StreamerInvariants::CheckAgreement(bool prune)
{
    for (uint32_t slot = 0; slot < kPlayers; ++slot) {
        CPlayer* viewer = Player(slot);
        for (uint32_t kind = 0; kind < kStreamKinds; ++kind) {
            StreamKind k = static_cast<StreamKind>(kind);
            if (!viewer) {
                streamer.ForEachListed(k, slot, [&](uint32_t id) {
                    ADD_FAILURE() << "free slot " << slot << " lists " << id << " of kind " << kind;
                });
                continue;
            }
            if (prune && k != STREAM_KIND_PLAYER)
                streamer.PruneList(viewer, k);
            if (prune && k == STREAM_KIND_PLAYER)
                streamer.PrunePlayerList(viewer);
            // A multiset, because a set would hide an id that is linked twice.
            std::multiset<uint32_t> listed;
            streamer.ForEachListed(k, slot, [&](uint32_t id) { listed.insert(id); });
            for (uint32_t id : listed)
                EXPECT_EQ(listed.count(id), 1u) << "listed twice: kind " << kind << " id " << id;

            // Players take ids 0 to 11, entities 0 to 16. Entity id 0 is never created, so it must
            // never appear as streamed.
            uint32_t ids = k == STREAM_KIND_PLAYER ? kPlayers : kEntitiesPerKind + 1;
            for (uint32_t id = 0; id < ids; ++id) {
                // For players the list of the player holds his observers.
                bool streamed = k == STREAM_KIND_PLAYER
                                    ? Player(id) && streamer.IsPlayerStreamed(Player(id), viewer)
                                    : streamer.IsStreamed(viewer, k, id);
                // A set bit needs its node at all times, but a node may outlive its bit until the
                // next prune. Hence the stale node is an error just after pruning.
                if (streamed) {
                    EXPECT_EQ(listed.count(id), 1u) << "a set bit without its node";
                } else if (prune) {
                    EXPECT_EQ(listed.count(id), 0u) << "a stale node after the prune";
                }
                // Players are compared bit against list; the client and existence checks below
                // cover the entity kinds.
                if (k == STREAM_KIND_PLAYER)
                    continue;
                bool inView = streamer.IsStreamed(viewer, k, id);
                // Catches both directions: a bit whose create was never sent, and an entity left
                // on the client after its bit was cleared.
                EXPECT_EQ(inView, held[slot][kind].count(id) == 1)
                    << "viewer " << slot << " kind " << kind << " id " << id
                    << ": the bit and the client disagree";
                if (!FindTestEntity(k, id)) {
                    EXPECT_FALSE(inView) << "a removed entity is held";
                }
            }
        }
    }
}

TEST_P(StreamerInvariants, SetsListsAndClientsAgreeAfterEveryStep)
{
    OutputCapture quiet;
    for (uint32_t step = 0; step < kSteps && !HasFailure(); ++step) {
        Step();
        // Prunes at steps 0, 7, 14 and so on. In the six steps between, stale nodes stay in the
        // lists, so the streamer also has to work correctly with them present.
        CheckAgreement(step % 7 == 0);
    }
    EXPECT_FALSE(HasFailure()) << "seed " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Seeds, StreamerInvariants, ::testing::Values(1u, 2u, 3u, 4u));

}  // namespace
