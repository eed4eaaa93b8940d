// The projectiles and sniper shots a player reports: each launch takes one
// of four slots for its lifetime, its explosion frees the slot and shows an
// effect, and both kinds of fire are relayed to his observers and himself.
#include <cmath>

#include <BitStream.h>

#include "core/globals.h"
#include "core/server.h"
#include "entities/player.h"
#include "entities/vehicle.h"
#include "entities/vehicle_pool.h"
#include "platform/tick.h"
#include "shared/msg_player_fire.h"
#include "shared/send_record.h"
#include "streaming/streamer.h"
#include "world/custom_weapons.h"

namespace {

// A launch is refused more than 10 units from where he stands.
constexpr float kMaxLaunchDistanceSquared = 100.0f;
constexpr uint32_t kShotInterval = 500;
// The vehicle model whose launches count whatever its driver holds.
constexpr uint8_t kLauncherVehicleModel = 155;
// Base weapons by what they launch.
constexpr int32_t kRocketWeapon = 30;
constexpr int32_t kMissileWeapon = 16;
constexpr int32_t kGrenadeWeapon = 12;
constexpr int32_t kGasWeapon = 13;
constexpr int32_t kMolotovWeapon = 15;
constexpr int32_t kRemoteWeapon = 14;
// The longest lifetime of any launch.
constexpr uint32_t kLongestLifetime = 12000;
// Explosion kinds of the point effect.
constexpr uint8_t kPlainExplosion = 0;
constexpr uint8_t kFireExplosion = 1;
constexpr uint8_t kRocketExplosion = 2;

bool IsFinite(const CVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool IsFinite(const CQuaternion& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

bool IsRocket(int32_t base) { return base == kRocketWeapon || base == kMissileWeapon; }

uint8_t GetExplosionKind(int32_t base)
{
    if (IsRocket(base))
        return kRocketExplosion;
    return base == kMolotovWeapon ? kFireExplosion : kPlainExplosion;
}

}  // namespace

// Expiry 0 frees a slot for good; a live slot's expiry is never more than
// the longest lifetime ahead.
bool CPlayer::IsProjectileLive(uint32_t slot) const
{
    uint32_t expiry = m_anProjectileExpiry[slot];
    return expiry != 0 && TickDeadlineAhead(g_pServer->GetTick(), expiry, kLongestLifetime);
}

int32_t CPlayer::FindFreeProjectileSlot() const
{
    for (int32_t slot = kProjectileSlots - 1; slot >= 0; --slot)
        if (!IsProjectileLive(static_cast<uint32_t>(slot)))
            return slot;
    return -1;
}

int32_t CPlayer::FindProjectileSlot(uint16_t projectileId) const
{
    for (uint32_t slot = 0; slot < kProjectileSlots; ++slot)
        if (IsProjectileLive(slot) && m_anProjectileId[slot] == projectileId)
            return static_cast<int32_t>(slot);
    return -1;
}

void CPlayer::ClearProjectiles()
{
    for (uint32_t& expiry : m_anProjectileExpiry)
        expiry = 0;
}

// Rockets also count from the launcher vehicle, whatever he holds; every
// other launch only from a player on foot who holds the weapon.
uint32_t CPlayer::GetProjectileLifetime(uint8_t weapon) const
{
    int32_t base = GetBaseWeapon(weapon);
    bool holding = m_nVehicleId == 0 && m_nWeapon == weapon;
    if (IsRocket(base)) {
        CVehiclePool* vehicles = g_pServer->GetVehiclePool();
        const CVehicle* vehicle =
            m_nVehicleId != 0 && vehicles ? vehicles->Get(m_nVehicleId) : nullptr;
        bool launcher = vehicle && vehicle->GetModel() == kLauncherVehicleModel;
        return holding || launcher ? 6000 : 0;
    }
    if (!holding)
        return 0;
    switch (base) {
    case kGrenadeWeapon:
        return 6000;
    case kGasWeapon:
        return kLongestLifetime;
    case kMolotovWeapon:
        return 7000;
    case kRemoteWeapon:
        return 5000;
    default:
        return 0;
    }
}

// A launch whose vectors are not numbers would reach every observer's game
// as it came: it is dropped like any other refused launch.
void CPlayer::FireProjectile(uint8_t weapon, const CVector& origin, const CVector& second,
                             const CQuaternion& rotation)
{
    if (!IsSpawned() || IsPendingDelete() || !IsFinite(second) || !IsFinite(rotation))
        return;
    int32_t slot = FindFreeProjectileSlot();
    if (slot < 0)
        return;
    CVector from = origin;
    CServer::ClampToWorld(&from);
    if ((from - m_vecPosition).LengthSquared() > kMaxLaunchDistanceSquared)
        return;
    uint32_t lifetime = GetProjectileLifetime(weapon);
    if (lifetime == 0)
        return;
    // An expiry of 0 reads as a free slot.
    m_anProjectileExpiry[slot] = TickDueAfter(g_pServer->GetTick(), lifetime);
    m_anProjectileWeapon[slot] = weapon;
    m_anProjectileId[slot] = m_nNextProjectileId++;

    RakNet::BitStream bs;
    BuildRecordMessage(&bs, MSG_PLAYER_PROJECTILE,
                       MsgPlayerProjectile{m_nKey, weapon, m_anProjectileId[slot], from, second,
                                           rotation});
    SendToObserversAndSelf(bs);
}

// A point that is not a number frees the slot but shows nothing.
void CPlayer::ExplodeProjectile(uint16_t projectileId, float x, float y, float z,
                                int32_t vehicleId)
{
    if (!IsSpawned() || IsPendingDelete())
        return;
    int32_t slot = FindProjectileSlot(projectileId);
    if (slot < 0)
        return;
    m_anProjectileExpiry[slot] = 0;
    if (!IsFinite(CVector(x, y, z)))
        return;
    uint8_t kind = GetExplosionKind(GetBaseWeapon(m_anProjectileWeapon[slot]));
    if (vehicleId == 0) {
        g_pServer->SendPointEffect(m_nWorld, kind, x, y, z, this, 0);
        return;
    }
    CVehiclePool* vehicles = g_pServer->GetVehiclePool();
    CStreamer* streamer = g_pServer->GetStreamer();
    CVehicle* vehicle = vehicleId > 0 && vehicles ? vehicles->Get(vehicleId) : nullptr;
    if (vehicle && streamer && streamer->IsVehicleStreamed(this, vehicle))
        g_pServer->SendVehiclePointEffect(vehicle, kind, x, y, z, this);
}

// The server does not check that he holds the weapon.
void CPlayer::FireShot(uint8_t weapon, const CVector& origin, const CVector& second)
{
    uint32_t now = g_pServer->GetTick();
    if (!IsSpawned() || IsPendingDelete() || !TickPassed(now, m_nLastShotTime, kShotInterval) ||
        !IsSniperWeapon(weapon) || !IsFinite(second))
        return;
    m_nLastShotTime = now;
    CVector from = origin;
    CServer::ClampToWorld(&from);
    RakNet::BitStream bs;
    BuildRecordMessage(&bs, MSG_PLAYER_WEAPON_SHOT, MsgPlayerWeaponShot{m_nKey, weapon, from, second});
    SendToObserversAndSelf(bs);
}
