// Alice, Bob and Carol joined on real test clients and spawned, Alice at
// the origin, Bob 100 units east of her and Carol 1000 units away; the
// probe plugin receiving every event (and running the test's action inside
// them); the frame tick the test's. Vehicles are created through the real
// pool, and the tests read the bytes each client receives.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "entities/vehicle.h"
#include "entities/vehicle_pool.h"
#include "support/player_world.h"
#include "support/probe_log.h"
#include "support/stream_test_kinds.h"

// Installs a tick the test sets, before the core exists.
struct TestTick {
    TestTick();
    ~TestTick();
    static void Set(uint32_t tick);
};

// Callback slots of the probe's events.
enum ProbeSlot : int32_t {
    PROBE_PLAYER_UPDATE = 11,
    PROBE_REQUEST_ENTER = 12,
    PROBE_ENTER_VEHICLE = 13,
    PROBE_EXIT_VEHICLE = 14,
    PROBE_STATE_CHANGE = 16,
    PROBE_VEHICLE_UPDATE = 24,
    PROBE_VEHICLE_EXPLODE = 25,
    PROBE_VEHICLE_RESPAWN = 26,
    PROBE_POOL_CHANGE = 34,
};

class VehicleWorld : public ::testing::Test {
protected:
    static const CVector kAliceAt, kBobAt, kCarolAt;

    void SetUp() override;
    void TearDown() override;

    // The frame tick, and the vehicle pass at a tick.
    void At(uint32_t tick);
    void Pass(uint32_t tick);
    CVehiclePool& Vehicles() { return *world.Server().GetVehiclePool(); }
    // Through the plugin's CreateVehicle: colours 1 and 2, angle 0; null
    // when refused.
    CVehicle* Create(int32_t model, const CVector& at, int32_t world = 1);
    // Spawned and moved there, his view left as it is.
    static void Place(CPlayer* player, const CVector& at);
    // The first argument of each event of the slot logged since the last
    // Clear, in order, and the whole events.
    std::vector<int32_t> Firsts(int32_t slot) const;
    std::vector<ProbeEvent> Events(int32_t slot) const;
    // Drains what each client received so far.
    void DrainAll();

    TestTick testTick;
    ProbeLog plugin;  // before the core: the pools install their lookups
    PluginFunctionTable& fn = plugin.Functions();
    CPlayerWorld world;
    testclient::CTestClient alice, bob, carol;
    CPlayer* a = nullptr;
    CPlayer* b = nullptr;
    CPlayer* c = nullptr;
    std::vector<Wire> atAlice, atBob, atCarol;
};

// The identity rotation of a vehicle created at angle 0.
Bytes Identity();
// The 45 bytes of 238 for a vehicle of colours 1 and 2 at full health,
// undamaged, with angle 0, and the given spawn count and flags byte.
Bytes StreamIn(uint16_t id, uint8_t model, const CVector& at, uint16_t spawnCount = 0,
               uint8_t flags = 0);
