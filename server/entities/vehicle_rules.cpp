// The server's own vehicle rules, applied by each vehicle's step of the
// vehicle pass: a wreck respawns after its delay, an unused vehicle that
// fell out of the world or rose above the respawn height respawns, so does
// one left idle beyond its idle time and one whose sync source has kept
// the respawn flag set for eight seconds; then the record applied since the
// last pass is relayed and reported, and a respawn is announced.
#include <BitStream.h>

#include "entities/vehicle.h"
#include "entities/vehicle_pool.h"
#include "entities/vehicle_world.h"
#include "platform/tick.h"
#include "plugins/plugin_manager.h"
#include "shared/msg_vehicle.h"
#include "shared/send_record.h"
#include "streaming/receiver_send.h"
#include "streaming/streamer.h"

namespace {

constexpr uint32_t kHeightCheckInterval = 500;
// Height rules apply only to a vehicle nobody has used for this long.
constexpr uint32_t kHeightRuleUnusedMs = 3000;
constexpr float kLowestHeight = -50.0f;
constexpr uint32_t kRespawnFlagMs = 8000;

}  // namespace

void CVehicle::Process()
{
    if (IsPendingDelete())
        return;
    // Every rule and event below may delete the vehicle: it then goes when
    // this hold ends, and the step ends where it is.
    ScopedEntityLock hold(this);
    uint32_t now = g_pServer->GetTick();
    if (!m_bJustRespawned && m_bWrecked && m_nRespawnAt != 0 &&
        TickDeadlinePassed(now, m_nRespawnAt)) {
        Respawn();
        if (IsPendingDelete())
            return;
    }
    if (TickPassed(now, m_nLastHeightCheck, kHeightCheckInterval)) {
        float z = m_vecPosition.z;
        bool outOfWorld = z < kLowestHeight || z > g_pServer->GetVehicleRespawnHeight();
        if (!m_bJustRespawned && TickPassed(now, m_nLastUsed, kHeightRuleUnusedMs) && outOfWorld) {
            Respawn();
            if (IsPendingDelete())
                return;
        }
        m_nLastHeightCheck = now;
    }
    if (!m_bJustRespawned && m_nIdleRespawnTime > 0 &&
        TickPassed(now, m_nLastUsed, m_nIdleRespawnTime)) {
        Respawn();
        if (IsPendingDelete())
            return;
    }
    if (m_bRespawnFlag && TickReached(now, m_nRespawnFlagSince, kRespawnFlagMs)) {
        if (IsInUse()) {
            m_nRespawnFlagSince = now;
        } else {
            Respawn();
            if (IsPendingDelete())
                return;
            m_bRespawnFlag = 0;
            m_nRespawnFlagSince = 0;
        }
    }
    if (m_bUnoccupiedUpdatePending) {
        m_bUnoccupiedUpdatePending = 0;
        BroadcastSync();
        RaiseUpdate(VEHICLE_UPDATE_UNOCCUPIED_SYNC);
    } else if (m_bDriverUpdatePending) {
        m_bDriverUpdatePending = 0;
        RaiseUpdate(VEHICLE_UPDATE_DRIVER_SYNC);
    }
    if (IsPendingDelete() || !m_bJustRespawned)
        return;
    m_bJustRespawned = 0;
    if (g_pPluginManager)
        g_pPluginManager->OnVehicleRespawn(m_nId);
}

void CVehicle::Respawn()
{
    if (IsPendingDelete())
        return;
    // Releasing the occupants raises their exit events.
    ScopedEntityLock hold(this);
    CStreamer* streamer = VehicleStreamer();
    if (streamer)
        streamer->RemoveVehicle(this);
    if (IsPendingDelete())
        return;
    ++m_nSpawnCount;
    SetRotationQuat(m_quatSpawnRotation, false);
    SetPositionVec(m_vecSpawnPosition, true, false);
    m_bWrecked = 0;
    m_fHealth = kVehicleFullHealth;
    m_nDamageData = 0;
    if (streamer)
        streamer->UpdateVehicle(this);
    if (IsPendingDelete())
        return;
    m_bJustRespawned = 1;
    m_bDriverUpdatePending = 0;
    m_bUnoccupiedUpdatePending = 0;
    MarkUsed();
}

bool CVehicle::Explode(int32_t player, bool forced)
{
    if (IsPendingDelete())
        return false;
    if (!forced && (player < 0 || !FindVehiclePlayer(static_cast<uint32_t>(player)) ||
                    player != m_nSyncSource))
        return false;
    if (m_bWrecked)
        return false;
    SendToStreamingPlayers(this, MSG_VEHICLE_EXPLODE, MsgVehicleId{m_nId});
    m_bWrecked = 1;
    // 0 means that no respawn is due: a wreck whose time fell on the tick's
    // wrap would otherwise stay a wreck for good.
    m_nRespawnAt = TickDueAfter(g_pServer->GetTick(), g_pServer->GetVehiclePool()->GetRespawnDelay());
    // The last step: a plugin may delete the vehicle here.
    if (g_pPluginManager)
        g_pPluginManager->OnVehicleExplode(m_nId);
    return true;
}
