/*
 * Brings two joined players to a quiet start and hands the tick to the test. SetUp joins them,
 * places both, drains both clients and clears the events last, so a test sees only what it causes
 * itself.
 */
#include "support/placed_players.h"

#include "entities/entity_pool_change.h"
#include "platform/platform.h"

namespace {
uint32_t s_nTick = 0;
uint32_t TestTick() { return s_nTick; }
}  // namespace

void PlacedPlayers::SetUp()
{
    // Set before the source is installed, so its first reading is 100000 and not 0.
    SetTick(100000);
    platform::SetTickSource(TestTick);
    JoiningWorld::SetUp();
    ConnectPluginEvents();
    ASSERT_TRUE(JoinAliceAndBob());
    a = alice->GetId();
    b = bob->GetId();
    Place(alice, kAliceAt);
    Place(bob, kBobAt);
    // Both are placed before either is drained, since placing one may send messages to the other.
    Drain(aliceClient, a);
    Drain(bobClient, b);
    events.clear();
}

void PlacedPlayers::TearDown()
{
    // The players leave in here, so the hook and the tick source are removed only afterwards.
    JoiningWorld::TearDown();
    SetEntityPoolChangeHook(nullptr);
    platform::SetTickSource(nullptr);
}

void PlacedPlayers::Place(CPlayer* player, const CVector& position)
{
    player->SetSpawned();
    player->MovePosition(position.x, position.y, position.z);
    world->Streamer().StreamPlayerNow(player);
}

void PlacedPlayers::SetTick(uint32_t tick) { s_nTick = tick; }

uint32_t PlacedPlayers::Tick() { return s_nTick; }

std::vector<std::vector<int32_t>> PlacedPlayers::PoolChanges() const
{
    std::vector<std::vector<int32_t>> changes;
    for (const ProbeEvent& event : events) {
        if (event.slot == kPoolChangeEvent)
            changes.push_back({event.args[0], event.args[1], event.args[2]});
    }
    return changes;
}

std::vector<int32_t> PlacedPlayers::EventSlots() const
{
    std::vector<int32_t> slots;
    for (const ProbeEvent& event : events)
        slots.push_back(event.slot);
    return slots;
}
