// A player world for the object tests: the frame tick is the test's, and
// players join spawned at a place, so that the real streamer streams the
// objects near them in.
#pragma once

#include <cstdint>

#include "entities/object.h"
#include "entities/object_pool.h"
#include "support/player_world.h"

class CObjectWorld {
public:
    // The frame tick starts at start.
    explicit CObjectWorld(uint32_t start = 1000);
    ~CObjectWorld();
    CObjectWorld(const CObjectWorld&) = delete;
    CObjectWorld& operator=(const CObjectWorld&) = delete;

    bool Started() const { return m_world.Started(); }
    CPlayerWorld& World() { return m_world; }
    CServer& Server() { return m_world.Server(); }
    CStreamer& Streamer() { return m_world.Streamer(); }
    CObjectPool& Objects() { return *m_world.Server().GetObjectPool(); }

    // Joined, spawned and placed there (linked into the player grid),
    // without his pass; null when the join fails.
    CPlayer* JoinAt(testclient::CTestClient& client, const char* name, const CVector& position);
    // The object in the pool, null when the pool is full.
    CObject* Create(const CVector& position, int32_t world = 1, int32_t model = 1337,
                    int32_t alpha = 255);

    uint32_t Tick() const;
    // The frame tick becomes tick.
    void SetTick(uint32_t tick);
    void Advance(uint32_t ms) { SetTick(Tick() + ms); }
    // One frame's object pass and streamer step at the current tick.
    void Frame();

private:
    CPlayerWorld m_world;
};

inline Bytes Vec(const CVector& v) { return Vec(v.x, v.y, v.z); }
inline Bytes Quat(const CQuaternion& q) { return Quat(q.x, q.y, q.z, q.w); }
