/*
 * Sets up the scene of the vehicle tests and drives its frames by hand. SetUp joins and places the
 * three players, then drops the messages and events this caused, so that a test sees what its own
 * steps bring about. From there the test moves the tick with At or Pass and calls DrainAll to
 * collect the bytes for the clients.
 */
#include "support/vehicle_world.h"

#include "platform/platform.h"

namespace {
// File-wide because CurrentTick takes no object; every TestTick shares this value.
uint32_t s_nTick = 0;
uint32_t CurrentTick() { return s_nTick; }
}  // namespace

TestTick::TestTick()
{
    s_nTick = 1;
    platform::SetTickSource(CurrentTick);
}

TestTick::~TestTick() { platform::SetTickSource(nullptr); }

void TestTick::Set(uint32_t tick) { s_nTick = tick; }

const CVector VehicleWorld::kAliceAt(0.0f, 0.0f, 10.0f);
const CVector VehicleWorld::kBobAt(100.0f, 0.0f, 10.0f);
const CVector VehicleWorld::kCarolAt(1000.0f, 0.0f, 10.0f);

void VehicleWorld::SetUp()
{
    ASSERT_TRUE(world.Started());
    a = world.Join(alice, "Alice");
    b = world.Join(bob, "Bob");
    c = world.Join(carol, "Carol");
    // Place and DrainAll use the three pointers, so a failed join has to end the set-up here.
    ASSERT_TRUE(a && b && c);
    Place(a, kAliceAt);
    Place(b, kBobAt);
    Place(c, kCarolAt);
    DrainAll();
    plugin.Clear();
}

// The action may refer to locals of the test body, which are gone by now, while the world is
// destroyed after this.
void VehicleWorld::TearDown() { plugin.SetAction(nullptr); }

void VehicleWorld::At(uint32_t tick)
{
    // The source must hold the new tick before the server takes it up.
    TestTick::Set(tick);
    world.Server().UpdateTick();
}

void VehicleWorld::Pass(uint32_t tick)
{
    At(tick);
    Vehicles().Process();
}

CVehicle* VehicleWorld::Create(int32_t model, const CVector& at, int32_t vehicleWorld)
{
    int32_t id = fn.CreateVehicle(model, vehicleWorld, at.x, at.y, at.z, 0.0f, 1, 2);
    return id ? Vehicles().Get(id) : nullptr;
}

void VehicleWorld::Place(CPlayer* player, const CVector& at)
{
    player->SetSpawned();
    player->MovePosition(at.x, at.y, at.z);
}

std::vector<ProbeEvent> VehicleWorld::Events(int32_t slot) const
{
    std::vector<ProbeEvent> events;
    for (const ProbeEvent& event : plugin.Events()) {
        if (event.slot == slot)
            events.push_back(event);
    }
    return events;
}

std::vector<int32_t> VehicleWorld::Firsts(int32_t slot) const
{
    std::vector<int32_t> firsts;
    for (const ProbeEvent& event : Events(slot))
        firsts.push_back(event.args[0]);
    return firsts;
}

void VehicleWorld::DrainAll()
{
    // Replaces what an earlier drain stored, so a test compares one batch before draining the
    // next.
    atAlice = DrainWires(alice, a->GetId());
    atBob = DrainWires(bob, b->GetId());
    atCarol = DrainWires(carol, c->GetId());
}

Bytes Identity() { return Quat(0, 0, 0, 1); }

Bytes StreamIn(uint16_t id, uint8_t model, const CVector& at, uint16_t spawnCount, uint8_t flags)
{
    // The sizes add up to 2 + 2 + 1 + 12 + 16 + 2 + 4 + 4 + 2 = 45 bytes.
    return Concat({U16(id), U16(spawnCount), {model}, Vec(at.x, at.y, at.z), Identity(), {1, 2},
                   F32(1000.0f), U32(0), {flags, 0}});
}
