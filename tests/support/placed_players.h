// Alice and Bob joined through the handshake, spawned and standing far apart
// (Alice at kAliceAt, Bob at kBobAt), with nothing queued at their clients
// and no event recorded; the pool-change events reach the probe, and the
// frame tick is the test's (SetTick), so that timers run only when told.
#pragma once

#include <cstdint>
#include <vector>

#include "entities/vector.h"
#include "support/joining_world.h"

class PlacedPlayers : public AliceAndBob {
public:
    static constexpr int32_t kPoolChangeEvent = 34;
    static inline const CVector kAliceAt{100.0f, 100.0f, 10.0f};
    static inline const CVector kBobAt{1000.0f, 1000.0f, 10.0f};

protected:

    void SetUp() override;
    void TearDown() override;

    // Spawned and standing there, his view rebuilt at once.
    void Place(CPlayer* player, const CVector& position);
    // The frame tick from the next frame on.
    static void SetTick(uint32_t tick);
    static uint32_t Tick();
    // (kind, id, deleted) of every pool-change event recorded, in order.
    std::vector<std::vector<int32_t>> PoolChanges() const;
    // The slots of the recorded events, in order.
    std::vector<int32_t> EventSlots() const;

    uint32_t a = 0, b = 0;
};
