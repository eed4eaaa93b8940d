/*
 * Puts a manual clock under the server: the tick source returns a file-level counter, and SetTick
 * writes it and has the server update. The counter is shared by all instances, so only one such
 * world may exist at a time.
 */
#include "support/object_world.h"

#include "platform/platform.h"

namespace {

uint32_t s_nTick = 0;
uint32_t TestTick() { return s_nTick; }

}  // namespace

CObjectWorld::CObjectWorld(uint32_t start)
{
    // m_world is already built here; SetTick below brings its server onto the test's tick.
    platform::SetTickSource(TestTick);
    SetTick(start);
}

CObjectWorld::~CObjectWorld() { platform::SetTickSource(nullptr); }

CPlayer* CObjectWorld::JoinAt(testclient::CTestClient& client, const char* name,
                              const CVector& position)
{
    CPlayer* player = m_world.Join(client, name);
    if (player) {
        player->SetSpawned();
        player->MovePosition(position.x, position.y, position.z);
    }
    return player;
}

CObject* CObjectWorld::Create(const CVector& position, int32_t world, int32_t model, int32_t alpha)
{
    int32_t id = Objects().Create(model, world, position.x, position.y, position.z, alpha);
    return id < 0 ? nullptr : Objects().Get(static_cast<uint32_t>(id));
}

uint32_t CObjectWorld::Tick() const { return s_nTick; }

void CObjectWorld::SetTick(uint32_t tick)
{
    s_nTick = tick;
    m_world.Server().UpdateTick();
}

void CObjectWorld::Frame()
{
    // Objects go first, so the streamer sees what their pass left. The tick itself does not move.
    Objects().Process();
    Streamer().Process();
}
