// A player's life between connection and disconnection: choosing a spawn
// class, the spawn grant and the spawn, death, and being sent back to class
// selection.
#include <BitStream.h>

#include "core/globals.h"
#include "core/server.h"
#include "core/spawn_class.h"
#include "entities/player.h"
#include "entities/player_pool.h"
#include "plugins/plugin_manager.h"
#include "shared/msg_player_state.h"
#include "shared/network_manager.h"
#include "shared/send_record.h"
#include "streaming/streamer.h"

namespace {

// The class a server without any gets at the first class request or spawn.
const SpawnClass kDefaultClass = {
    0, 0, 0xFFAA5500, CVector(-657.786f, 762.576f, 11.601f), 0.0f, {17, 0, 0}, {100, 0, 0}};

// The killer id the plugins get for a death without a killer.
constexpr int32_t kNoKiller = 255;

CStreamer* Streamer() { return g_pServer->GetStreamer(); }

}  // namespace

// Sends a message that consists of its id alone.
void CPlayer::SendSignal(int32_t messageId) const
{
    RakNet::BitStream bs;
    CNetworkManager::WriteMessageId(bs, messageId);
    SendToSelf(bs);
}

// Adds the default class to an empty list, so RequestClass has a count to divide by and Spawn a
// class to look up.
uint32_t CPlayer::EnsureSpawnClass()
{
    if (g_pServer->GetSpawnClassCount() == 0)
        g_pServer->AddSpawnClass(&kDefaultClass);
    return g_pServer->GetSpawnClassCount();
}

void CPlayer::ShowClassLooks(const SpawnClass& spawnClass)
{
    SetSkin(spawnClass.m_nSkin, true);
    SetTeam(spawnClass.m_nTeam, true);
    SetColour(spawnClass.m_nColour, true);
}

// Steps through the classes and previews the one reached: camera, position, looks and weapons.
// Without classes nothing is shown and the plugins get the raw direction in place of a class
// index. He is held throughout, because moving him can already raise events.
void CPlayer::RequestClass(int32_t direction)
{
    ScopedEntityLock hold(this);
    int32_t shown = direction;
    if (g_pServer->GetUseClasses()) {
        int32_t count = static_cast<int32_t>(EnsureSpawnClass());
        // Adding count keeps a step back from going negative: index 0, direction -1 and 5 classes
        // give 4, and a step forward from 4 gives 0.
        m_nClassIndex = static_cast<uint8_t>((m_nClassIndex + direction + count) % count);
        // A copy: a plugin may add classes from the events raised below.
        SpawnClass chosen = *g_pServer->GetSpawnClass(m_nClassIndex);
        // A local variable, because SetCamera clamps the position it is given in place.
        CVector camera = g_pServer->GetSpawnCameraPosition();
        SetCamera(camera, g_pServer->GetSpawnCameraLookAt());
        SetPositionVec(g_pServer->GetSpawnPlayerPosition(), true);
        ShowClassLooks(chosen);
        for (uint32_t i = 0; i < kSpawnClassWeapons; ++i)
            if (chosen.m_anWeapon[i] != 0)
                SetWeapon(chosen.m_anWeapon[i], chosen.m_anAmmo[i], 1);
        shown = m_nClassIndex;
    }
    // Leaving a vehicle during the move may have marked him for removal, and then the plugins hear
    // no class request.
    if (g_pPluginManager && !IsPendingDelete())
        g_pPluginManager->OnPlayerRequestClass(m_nId, shown);
    // True means that the removal was carried out with this release and he no longer exists.
    if (hold.Release())
        return;
    SendSignal(MSG_REQUEST_PROCESSED);
}

// The client gets MSG_REQUEST_PROCESSED whether or not the plugins allow the spawn; the grant is
// the separate message from AllowSpawn. Without a plugin manager every request is allowed.
void CPlayer::RequestSpawn()
{
    ScopedEntityLock hold(this);
    uint32_t allowed = g_pPluginManager ? g_pPluginManager->OnPlayerRequestSpawn(m_nId) : 1;
    if (allowed)
        AllowSpawn();
    if (hold.Release())
        return;
    SendSignal(MSG_REQUEST_PROCESSED);
}

// Grants a spawn without performing it: Spawn does nothing until m_bSpawnPending is set here.
// Health and armour are stored without a message of their own.
void CPlayer::AllowSpawn()
{
    if (IsPendingDelete() || IsDownloading() || IsSpawned())
        return;
    SetHealth(100, false);
    SetArmour(0, false);
    m_bSpawnPending = 1;
    SendSignal(MSG_SPAWN_ALLOWED);
}

void CPlayer::Spawn()
{
    if (!m_bSpawnPending || IsPendingDelete())
        return;
    EnsureSpawnClass();
    bool useClasses = g_pServer->GetUseClasses() != 0;
    // Fetched after EnsureSpawnClass, which may just have added the class. A missing class stops
    // the spawn only when classes are in use, and the grant then stays.
    const SpawnClass* spawnClass = g_pServer->GetSpawnClass(m_nClassIndex);
    if (useClasses && !spawnClass)
        return;
    m_vecSpeed = CVector();
    // Old weapons go before the class weapons are given below, otherwise the new ones would be
    // cleared too.
    ClearWeapons(false);
    ClearProjectiles();
    SetSpawned();
    if (useClasses) {
        // Copied for the same reason as in RequestClass: placing him can raise events.
        SpawnClass chosen = *spawnClass;
        SetPositionVec(chosen.m_vecPosition, true);
        SetHeading(chosen.m_fAngle, true);
        ShowClassLooks(chosen);
        ResetSpeedHistory();
        for (uint32_t i = 0; i < kSpawnClassWeapons; ++i)
            if (chosen.m_anWeapon[i] != 0)
                GiveWeapon(chosen.m_anWeapon[i], chosen.m_anAmmo[i], 0);
    }
    // Removed by a plugin while he was placed: he never enters the grid.
    if (IsPendingDelete())
        return;
    m_bCameraLocked = 0;
    if (m_pGrid)
        m_pGrid->Move(this, m_GridLink, m_vecPosition.x, m_vecPosition.y);
    StreamNow();
    // False means he was removed in the event, so the pending flag below must not be written.
    if (!HoldAround([&] {
            if (g_pPluginManager)
                g_pPluginManager->OnPlayerSpawn(m_nId);
        }))
        return;
    m_bSpawnPending = 0;
}

// Takes him out of his vehicle and his spawned state, shared by death and forced class selection.
// The spawned mark is cleared before the state event, while m_nState still holds the old value.
// False means he is gone and the caller must not touch him.
bool CPlayer::LeaveLife()
{
    if (!ReleaseVehicle(true))
        return false;
    ClearSpawned();
    return SetState(PLAYER_STATE_NONE);
}

// Undoes what Spawn set up: the camera is locked again, he leaves the grid and the streamer is
// told.
void CPlayer::LeaveWorldView()
{
    m_bCameraLocked = 1;
    ClearProjectiles();
    if (m_pGrid)
        m_pGrid->Remove(m_GridLink);
    if (CStreamer* streamer = Streamer())
        streamer->OnPlayerDespawned(this);
}

void CPlayer::Die(uint8_t killerId, uint8_t reason, uint8_t bodyPart)
{
    // LeaveLife ends in PLAYER_STATE_NONE, so a second report of the same death stops here.
    if (m_nState == PLAYER_STATE_NONE || IsPendingDelete())
        return;
    if (!LeaveLife())
        return;
    // Looked up only after LeaveLife, whose events may have removed the killer. If slot 70 is
    // empty, a killerId of 70 is announced as no killer and reaches the plugins as 255, while the
    // death message still carries 70.
    const CPlayer* killer = m_pPool->Get(killerId);
    CServer::AnnouncedPlayer victim{m_szName, m_nColour};
    CServer::AnnouncedPlayer killerShown{killer ? killer->m_szName : "", killer ? killer->m_nColour : 0};
    g_pServer->AnnounceDeath(victim, killer ? &killerShown : nullptr, reason, bodyPart);

    RakNet::BitStream bs;
    BuildRecordMessage(&bs, MSG_PLAYER_DEATH,
                       MsgPlayerKeyBytes{m_nKey, {reason, killerId, bodyPart}, 3});
    if (g_pNetworkManager)
        g_pNetworkManager->Broadcast(bs);

    LeaveWorldView();
    // Comes last, so no later step reads his fields if a plugin removes him here.
    if (g_pPluginManager)
        g_pPluginManager->OnPlayerDeath(m_nId, killer ? killer->m_nId : kNoKiller, reason,
                                        bodyPart);
}

void CPlayer::ForceClassSelection()
{
    if (IsPendingDelete())
        return;
    // The events of leaving his vehicle and of the state change may remove
    // him; he is held so that the steps after them stay safe to skip.
    ScopedEntityLock hold(this);
    // Both tests are needed: under the hold, a removal may only have marked him, without
    // destroying him.
    if (!LeaveLife() || IsPendingDelete())
        return;
    LeaveWorldView();
    SetHealth(100, false);
    SetArmour(0, false);
    ClearWeapons(false);
    SendSignal(MSG_FORCE_CLASS_SELECTION);
}
