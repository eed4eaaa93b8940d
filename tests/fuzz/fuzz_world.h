// The server that the packet fuzzer runs each input against: a fresh core
// whose network manager is not started (sends and closes do nothing), with
// the client-message handlers registered as the server registers them, two
// players joined and spawned through their messages, and a world that holds
// every entity kind beside them. The frame runs on a clock of the fuzzer's
// own, which starts each input at the same tick, so every input replays
// alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <BitStream.h>

#include "entities/vector.h"

// Where the players spawn (the default class) and the world stands.
const CVector kFuzzWorldCentre(-657.786f, 762.576f, 11.601f);
// Out of every streaming distance of the centre.
const CVector kFuzzFarPoint(1500.0f, -1900.0f, 10.0f);
constexpr int32_t kFuzzWorld = 1;

class CFuzzWorld {
public:
    // Installs the fuzzer's clock. Once per process.
    static void UseFuzzClock();

    // The core of one input: defaults, an administrator password, a key
    // bind, the players joined and spawned (the second an administrator)
    // and the world built. False when the set-up no longer gets that far:
    // inputs would then silently fuzz less.
    bool Start();
    // Tears the core down (its destructor runs the plugins' events of every
    // removal) and removes what it left in the working folder.
    void Stop();

    // A whole message (identifier included) from a connection index,
    // kNoPlayerIndex for a sender RakNet knows no connection for.
    void Deliver(uint32_t connection, const uint8_t* data, size_t size);
    // The identifier and the payload from a player, who first joins again
    // and spawns when he has left or died.
    void DeliverTargeted(uint32_t player, int32_t id, const uint8_t* payload, size_t size);
    // One frame per step, the clock moving FrameStepMs(step) before it; at
    // most kMaxFrames per input.
    void RunFrames(const uint8_t* steps, size_t count);
    // RakNet's report that the connection's content download has ended.
    void EndDownload(uint32_t connection);

    static constexpr uint32_t kMaxFrames = 200;

private:
    void DeliverMessage(uint32_t connection, const RakNet::BitStream& message);
    void Join(uint32_t player);
    void SpawnThroughMessages(uint32_t player);
    void EnsureJoined(uint32_t player);
    void PopulateWorld();

    uint32_t m_nFrames = 0;
};
