// The plugins' events. Every event walks the plugins in id order and skips
// the ones that left its slot null. An entity an event is about stays locked
// around each plugin's call, so a plugin may delete it: the deletion takes
// effect at the last unlock, and the event then reaches no further plugin.
#include <type_traits>

#include "entities/entity_pool_change.h"
#include "entities/refcounter.h"
#include "plugins/plugin_manager.h"

namespace {

// The kinds that plugins are told are the pools' own.
constexpr bool IsPoolKind(int plugin, EntityPoolType pool) { return plugin == pool; }
// RaisePoolChange passes a pool's type to plugins without translating it, so the two sets of
// numbers must agree. These checks stop the build if one side is renumbered; a new pool kind needs
// a line of its own.
static_assert(IsPoolKind(SANDRETH_POOL_VEHICLE, ENTITY_POOL_VEHICLE));
static_assert(IsPoolKind(SANDRETH_POOL_OBJECT, ENTITY_POOL_OBJECT));
static_assert(IsPoolKind(SANDRETH_POOL_PICKUP, ENTITY_POOL_PICKUP));
static_assert(IsPoolKind(SANDRETH_POOL_RADIO_STREAM, ENTITY_POOL_RADIO_STREAM));
static_assert(IsPoolKind(SANDRETH_POOL_SCREEN_IMAGE, ENTITY_POOL_SCREEN_IMAGE));
static_assert(IsPoolKind(SANDRETH_POOL_SCREEN_TEXT, ENTITY_POOL_SCREEN_TEXT));
static_assert(IsPoolKind(SANDRETH_POOL_MARKER, ENTITY_POOL_MARKER));
static_assert(IsPoolKind(SANDRETH_POOL_CHECKPOINT, ENTITY_POOL_CHECKPOINT));
static_assert(IsPoolKind(SANDRETH_POOL_SPHERE, ENTITY_POOL_SPHERE));

void RaisePoolChange(EntityPoolType type, int32_t id, bool deleted)
{
    // The hook is a plain function and has to find the manager through the global. With no manager
    // the change is dropped and not kept for later.
    if (g_pPluginManager)
        g_pPluginManager->OnEntityPoolChange(type, id, deleted ? 1 : 0);
}

void Lock(IRefCounter* entity)
{
    // Events without an entity, and ids for which nothing was found, come here as null, so the
    // loop can lock without asking first.
    if (entity)
        entity->Lock();
}

// Unlocks after a call; true when the entity is pending deletion, whether
// or not this unlock destroyed it. *destroyed tells the latter.
bool UnlockAfterCall(IRefCounter* entity, bool* destroyed)
{
    *destroyed = false;
    // Mirrors Lock: a null entity was never locked, so there is nothing to undo, and it must not
    // count as going away or it would stop the event.
    if (!entity)
        return false;
    // Read before the unlock: the entity may be gone after it.
    bool pending = entity->IsPendingDelete();
    *destroyed = entity->Unlock();
    // Both signs are needed. A pending entity that someone else still locks gives pending true and
    // destroyed false, and it must still count as going.
    return pending || *destroyed;
}

}  // namespace

// The loop of every event but the initialise one: each plugin is called
// with hold's entities locked; the dispatch stops once one of them is
// pending (or, for destruction-time events, once the player's unlock
// destroyed him). The AND of the results for callbacks that answer.
template <typename Callback, typename... Args>
uint32_t CPluginManager::Raise(Callback PluginCallbackTable::*slot, const CallHold& hold,
                               Args... args)
{
    // Starts as a yes, so a question that no plugin has a callback for is answered 1.
    uint32_t result = 1;
    for (int32_t i = 0; i < m_nPluginCount; ++i) {
        Callback callback = m_aCallbacks[i].*slot;
        // The empty slot is skipped before any lock is taken, so each lock below has its matching
        // unlock.
        if (!callback)
            continue;
        Lock(hold.pSubject);
        Lock(hold.pOther);
        // The result type is tested at compile time, so callbacks that return nothing compile to a
        // bare call and leave the result at 1. A 0 is remembered but does not end the loop:
        // answers of 1, 0 and 1 call all three plugins and give 0.
        if constexpr (std::is_void_v<std::invoke_result_t<Callback, Args...>>)
            callback(args...);
        else if (callback(args...) == 0)
            result = 0;
        bool destroyed = false;
        bool subjectGoing = UnlockAfterCall(hold.pSubject, &destroyed);
        // This must be worked out before the second unlock, which overwrites destroyed with the
        // other entity's state. For events raised during destruction the subject may be pending
        // from the start, so only its actual destruction may stop the loop.
        bool stop = hold.bStopOnlyWhenDestroyed ? destroyed : subjectGoing;
        bool otherGoing = UnlockAfterCall(hold.pOther, &destroyed);
        // Both entities are unlocked before the loop can end, so leaving early leaks no lock. A
        // pending second entity stops the loop whatever bStopOnlyWhenDestroyed says.
        if (stop || otherGoing)
            break;
    }
    // After an early stop this covers only the plugins called so far; the remaining ones are not
    // asked and cannot turn it to 0.
    return result;
}

// As Raise, with a second entity locked once for the whole dispatch; its
// deletion waits for the end of the event and does not stop it.
template <typename Callback, typename... Args>
uint32_t CPluginManager::RaiseHolding(IRefCounter* held, Callback PluginCallbackTable::*slot,
                                      const CallHold& hold, Args... args)
{
    // The lock spans the whole dispatch, so the unlocks inside Raise cannot be the last one for
    // this entity. It is released when this function returns, and only then can a deletion asked
    // for by a plugin take effect.
    ScopedEntityLock keep(held);
    return Raise(slot, hold, args...);
}

// Pool changes reach plugins only through this hook, so it has to be set before the first change
// they should hear of.
void ConnectPluginEvents() { SetEntityPoolChangeHook(RaisePoolChange); }

uint32_t CPluginManager::OnServerInitialise()
{
    // This event has its own loop because the first 0 ends it: if the second of three plugins
    // refuses, the third is not called and the answer is 0. Raise would go on and ask them all.
    for (int32_t i = 0; i < m_nPluginCount; ++i) {
        auto callback = m_aCallbacks[i].OnServerInitialise;
        if (callback && callback() == 0)
            return 0;
    }
    return 1;
}

// An empty hold has no entities, so nothing can stop the dispatch early and every plugin with this
// callback hears of the shutdown.
void CPluginManager::OnServerShutdown() { Raise(&PluginCallbackTable::OnServerShutdown, {}); }

void CPluginManager::OnServerFrame(float seconds)
{
    Raise(&PluginCallbackTable::OnServerFrame, {}, seconds);
}

void CPluginManager::OnPlayerConnect(int32_t playerId)
{
    // The player is the subject, with no second entity and the usual stop rule. If the first
    // plugin deletes him here, the ones after it get no connect event for him. Most player events
    // below have this shape.
    Raise(&PluginCallbackTable::OnPlayerConnect, {Find(EventEntityKind::Player, playerId)},
          playerId);
}

void CPluginManager::OnPlayerDisconnect(int32_t playerId, int32_t reason)
{
    // Raised from the player's destructor: it reaches every plugin.
    CallHold hold{Find(EventEntityKind::Player, playerId), nullptr, true};
    // The third field of the hold is what lets the loop go on: a player in his destructor may
    // already be pending, and the usual rule would then stop after the first plugin.
    Raise(&PluginCallbackTable::OnPlayerDisconnect, hold, playerId, reason);
}

void CPluginManager::OnPlayerClientFlagSet(int32_t playerId)
{
    Raise(&PluginCallbackTable::OnPlayerClientFlagSet, {Find(EventEntityKind::Player, playerId)},
          playerId);
}

void CPluginManager::OnPlayerClientFlagCleared(int32_t playerId)
{
    Raise(&PluginCallbackTable::OnPlayerClientFlagCleared,
          {Find(EventEntityKind::Player, playerId)}, playerId);
}

uint32_t CPluginManager::OnPlayerRequestClass(int32_t playerId, int32_t classIndex)
{
    // The answers are combined, so a single plugin returning 0 turns the request's answer to 0,
    // while the later plugins still hear of it.
    return Raise(&PluginCallbackTable::OnPlayerRequestClass,
                 {Find(EventEntityKind::Player, playerId)}, playerId, classIndex);
}

uint32_t CPluginManager::OnPlayerRequestSpawn(int32_t playerId)
{
    return Raise(&PluginCallbackTable::OnPlayerRequestSpawn,
                 {Find(EventEntityKind::Player, playerId)}, playerId);
}

void CPluginManager::OnPlayerSpawn(int32_t playerId)
{
    Raise(&PluginCallbackTable::OnPlayerSpawn, {Find(EventEntityKind::Player, playerId)},
          playerId);
}

void CPluginManager::OnPlayerDeath(int32_t playerId, int32_t killerId, int32_t reason,
                                   int32_t bodyPart)
{
    // Victim and killer are treated differently. The victim is the subject, so deleting him ends
    // the event; the killer is only held, so a plugin may delete him and the later plugins are
    // still called while he exists.
    RaiseHolding(Find(EventEntityKind::Player, killerId), &PluginCallbackTable::OnPlayerDeath,
                 {Find(EventEntityKind::Player, playerId)}, playerId, killerId, reason, bodyPart);
}

void CPluginManager::OnPlayerUpdate(int32_t playerId, int32_t updateKind)
{
    Raise(&PluginCallbackTable::OnPlayerUpdate, {Find(EventEntityKind::Player, playerId)},
          playerId, updateKind);
}

uint32_t CPluginManager::OnPlayerRequestEnterVehicle(int32_t playerId, int32_t vehicleId,
                                                     int32_t seat)
{
    // Player and vehicle are both locked around each call, and the deletion of either one ends the
    // event. The later plugins are then not asked, and the answer is what the earlier ones gave.
    CallHold hold{Find(EventEntityKind::Player, playerId),
                  Find(EventEntityKind::Vehicle, vehicleId)};
    return Raise(&PluginCallbackTable::OnPlayerRequestEnterVehicle, hold, playerId, vehicleId,
                 seat);
}

void CPluginManager::OnPlayerEnterVehicle(int32_t playerId, int32_t vehicleId, int32_t seat)
{
    CallHold hold{Find(EventEntityKind::Player, playerId),
                  Find(EventEntityKind::Vehicle, vehicleId)};
    Raise(&PluginCallbackTable::OnPlayerEnterVehicle, hold, playerId, vehicleId, seat);
}

void CPluginManager::OnPlayerExitVehicle(int32_t playerId, int32_t vehicleId)
{
    // Also raised while the player is destroyed: only his destruction by the
    // unlock stops it, a pending vehicle does as usual.
    CallHold hold{Find(EventEntityKind::Player, playerId),
                  Find(EventEntityKind::Vehicle, vehicleId), true};
    // For example, a player already pending makes subjectGoing true but destroyed false, so the
    // next plugin is called. If a callback deletes the vehicle, otherGoing is true and the loop
    // ends.
    Raise(&PluginCallbackTable::OnPlayerExitVehicle, hold, playerId, vehicleId);
}

void CPluginManager::OnPlayerNameChange(int32_t playerId, const char* oldName,
                                        const char* newName)
{
    // The player is held and the hold is empty, so nothing stops this event: even if one plugin
    // deletes him, the rest are told of the new name while he still exists.
    RaiseHolding(Find(EventEntityKind::Player, playerId), &PluginCallbackTable::OnPlayerNameChange,
                 {}, playerId, oldName, newName);
}

void CPluginManager::OnPlayerStateChange(int32_t playerId, int32_t oldState, int32_t newState)
{
    Raise(&PluginCallbackTable::OnPlayerStateChange, {Find(EventEntityKind::Player, playerId)},
          playerId, oldState, newState);
}

void CPluginManager::OnPlayerActionChange(int32_t playerId, int32_t oldAction, int32_t newAction)
{
    Raise(&PluginCallbackTable::OnPlayerActionChange, {Find(EventEntityKind::Player, playerId)},
          playerId, oldAction, newAction);
}

void CPluginManager::OnPlayerSyncFlag0Change(int32_t playerId, int32_t value)
{
    Raise(&PluginCallbackTable::OnPlayerSyncFlag0Change,
          {Find(EventEntityKind::Player, playerId)}, playerId, value);
}

void CPluginManager::OnPlayerSyncFlag1Change(int32_t playerId, int32_t value)
{
    Raise(&PluginCallbackTable::OnPlayerSyncFlag1Change,
          {Find(EventEntityKind::Player, playerId)}, playerId, value);
}

void CPluginManager::OnPlayerKeysChange(int32_t playerId, int32_t oldKeys, int32_t newKeys)
{
    Raise(&PluginCallbackTable::OnPlayerKeysChange, {Find(EventEntityKind::Player, playerId)},
          playerId, oldKeys, newKeys);
}

uint32_t CPluginManager::OnPickupPickAttempt(int32_t pickupId, int32_t playerId)
{
    // The order in the hold is separate from the order of the arguments: the player is the subject
    // here although the callback takes the pickup's id first. With the usual stop rule, the
    // deletion of either ends the event.
    CallHold hold{Find(EventEntityKind::Player, playerId),
                  Find(EventEntityKind::Pickup, pickupId)};
    return Raise(&PluginCallbackTable::OnPickupPickAttempt, hold, pickupId, playerId);
}

void CPluginManager::OnPickupPickedUp(int32_t pickupId, int32_t playerId)
{
    CallHold hold{Find(EventEntityKind::Player, playerId),
                  Find(EventEntityKind::Pickup, pickupId)};
    Raise(&PluginCallbackTable::OnPickupPickedUp, hold, pickupId, playerId);
}

void CPluginManager::OnVehicleUpdate(int32_t vehicleId, int32_t updateKind)
{
    Raise(&PluginCallbackTable::OnVehicleUpdate, {Find(EventEntityKind::Vehicle, vehicleId)},
          vehicleId, updateKind);
}

void CPluginManager::OnVehicleExplode(int32_t vehicleId)
{
    Raise(&PluginCallbackTable::OnVehicleExplode, {Find(EventEntityKind::Vehicle, vehicleId)},
          vehicleId);
}

void CPluginManager::OnVehicleRespawn(int32_t vehicleId)
{
    Raise(&PluginCallbackTable::OnVehicleRespawn, {Find(EventEntityKind::Vehicle, vehicleId)},
          vehicleId);
}

void CPluginManager::OnObjectShot(int32_t objectId, int32_t playerId, int32_t weapon)
{
    // The object is the subject and the player is only held. A plugin that deletes the object ends
    // the event, while one that deletes the player leaves it running for the others.
    RaiseHolding(Find(EventEntityKind::Player, playerId), &PluginCallbackTable::OnObjectShot,
                 {Find(EventEntityKind::Object, objectId)}, objectId, playerId, weapon);
}

void CPluginManager::OnObjectTouched(int32_t objectId, int32_t playerId)
{
    RaiseHolding(Find(EventEntityKind::Player, playerId), &PluginCallbackTable::OnObjectTouched,
                 {Find(EventEntityKind::Object, objectId)}, objectId, playerId);
}

uint32_t CPluginManager::OnPlayerMessage(int32_t playerId, const char* text)
{
    // The text pointer is handed to each plugin in turn, with no copy made here. A 0 from one
    // plugin does not hide the message from the next.
    return Raise(&PluginCallbackTable::OnPlayerMessage, {Find(EventEntityKind::Player, playerId)},
                 playerId, text);
}

uint32_t CPluginManager::OnPlayerCommand(int32_t playerId, const char* text)
{
    return Raise(&PluginCallbackTable::OnPlayerCommand, {Find(EventEntityKind::Player, playerId)},
                 playerId, text);
}

uint32_t CPluginManager::OnPlayerPrivateMessage(int32_t playerId, int32_t targetId,
                                                const char* text)
{
    // Only the sender is looked up and locked. The target is passed as a bare id, so his deletion
    // by a plugin does not end the event.
    return Raise(&PluginCallbackTable::OnPlayerPrivateMessage,
                 {Find(EventEntityKind::Player, playerId)}, playerId, targetId, text);
}

uint32_t CPluginManager::OnPluginCommand(uint32_t commandId, const char* text)
{
    // The combined answer is dropped and the caller gets 1 whatever the plugins return, so this
    // event cannot be used to refuse a command.
    Raise(&PluginCallbackTable::OnPluginCommand, {}, commandId, text);
    return 1;
}

uint32_t CPluginManager::OnIncomingConnection(const char* name, const char* password,
                                              const char* address)
{
    // There are only strings here and no entity to lock, so every plugin with the callback is
    // asked, even after one has answered 0. One 0 is enough to make the answer 0.
    return Raise(&PluginCallbackTable::OnIncomingConnection, {}, name, password, address);
}

void CPluginManager::OnEntityPoolChange(int32_t kind, int32_t id, int32_t deleted)
{
    // The entity is not locked, as only its kind and id are passed. The empty hold also means that
    // each plugin hears of the change, whatever an earlier one did in its callback.
    Raise(&PluginCallbackTable::OnEntityPoolChange, {}, kind, id, deleted);
}

void CPluginManager::OnKeyBindDown(int32_t playerId, int32_t keyBindId)
{
    Raise(&PluginCallbackTable::OnKeyBindDown, {Find(EventEntityKind::Player, playerId)},
          playerId, keyBindId);
}

void CPluginManager::OnKeyBindUp(int32_t playerId, int32_t keyBindId)
{
    Raise(&PluginCallbackTable::OnKeyBindUp, {Find(EventEntityKind::Player, playerId)},
          playerId, keyBindId);
}

void CPluginManager::OnPlayerAwayChange(int32_t playerId, int32_t away)
{
    Raise(&PluginCallbackTable::OnPlayerAwayChange, {Find(EventEntityKind::Player, playerId)},
          playerId, away);
}

void CPluginManager::OnPlayerSpectate(int32_t playerId, int32_t targetId)
{
    // The spectator is the subject and the player he watches is only held: deleting the target
    // lets the remaining plugins be called, deleting the spectator does not.
    RaiseHolding(Find(EventEntityKind::Player, targetId), &PluginCallbackTable::OnPlayerSpectate,
                 {Find(EventEntityKind::Player, playerId)}, playerId, targetId);
}

void CPluginManager::OnClientReport(int32_t playerId, const char* text)
{
    // Held as for a name change: the report reaches every plugin that listens, even when one of
    // them deletes the player who sent it.
    RaiseHolding(Find(EventEntityKind::Player, playerId), &PluginCallbackTable::OnClientReport, {},
                 playerId, text);
}

void CPluginManager::OnServerPerformanceReport(int32_t count, const char* const* names,
                                               const uint64_t* microseconds)
{
    // The two arrays are passed on as bare pointers with their count, and no copy is made here, so
    // the caller has to keep them alive until this returns.
    Raise(&PluginCallbackTable::OnServerPerformanceReport, {}, count, names, microseconds);
}

void CPluginManager::OnCheckpointEntered(int32_t checkpointId, int32_t playerId)
{
    // The checkpoint is the subject, so a plugin that deletes it on entry ends the event. One that
    // deletes the player does not, and he stays in existence until the last plugin has been
    // called.
    RaiseHolding(Find(EventEntityKind::Player, playerId),
                 &PluginCallbackTable::OnCheckpointEntered,
                 {Find(EventEntityKind::Checkpoint, checkpointId)}, checkpointId, playerId);
}

void CPluginManager::OnCheckpointExited(int32_t checkpointId, int32_t playerId)
{
    RaiseHolding(Find(EventEntityKind::Player, playerId), &PluginCallbackTable::OnCheckpointExited,
                 {Find(EventEntityKind::Checkpoint, checkpointId)}, checkpointId, playerId);
}

void CPluginManager::OnSphereEntered(int32_t sphereId, int32_t playerId)
{
    RaiseHolding(Find(EventEntityKind::Player, playerId), &PluginCallbackTable::OnSphereEntered,
                 {Find(EventEntityKind::Sphere, sphereId)}, sphereId, playerId);
}

void CPluginManager::OnSphereExited(int32_t sphereId, int32_t playerId)
{
    // The same split as for checkpoints: the sphere's deletion stops the event, the player's waits
    // for its end.
    RaiseHolding(Find(EventEntityKind::Player, playerId), &PluginCallbackTable::OnSphereExited,
                 {Find(EventEntityKind::Sphere, sphereId)}, sphereId, playerId);
}
