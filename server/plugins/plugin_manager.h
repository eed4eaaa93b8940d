// The plugin host: loads the libraries named in the "plugins" setting, hands
// each the server function table and keeps its callback table, and raises
// the plugins' events (plugin_events.cpp). One instance for the whole run
// (g_pPluginManager), never destroyed; libraries are never unloaded.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "sandreth_plugin.h"

class IRefCounter;

constexpr int32_t kMaxPlugins = SANDRETH_MAX_PLUGINS;
// Names in the plugin list are cut to this many characters.
constexpr int kMaxPluginNameLength = 31;

// The kinds of entity that events are about. Each pool tells the manager how
// to find its entities by id, so that an event can hold the entity it names.
enum class EventEntityKind : uint8_t { Player, Vehicle, Object, Pickup, Checkpoint, Sphere };
constexpr int kEventEntityKindCount = 6;
// The entity with this id, also while its deletion is pending or its
// destructor runs; null for any id that names none.
using EventEntityLookup = IRefCounter* (*)(int32_t id);

class CPluginManager {
public:
    // Fills all 374 slots of the function table; no plugin is loaded.
    CPluginManager();
    CPluginManager(const CPluginManager&) = delete;
    CPluginManager& operator=(const CPluginManager&) = delete;

    PluginFunctionTable* GetFunctionTable() { return &m_FunctionTable; }

    // Loads every name of the list (separated by NUL, TAB or blank, each cut
    // to 31 characters) in order and logs the outcome of each.
    void LoadPluginList(const char* list);
    // Loads "plugins/<name>.so" and runs its entry point: its result, 0 on
    // any failure (console messages tell why).
    int32_t LoadPlugin(const char* name);

    int32_t GetCount() const { return m_nPluginCount; }
    // Null for an id outside 0 .. count - 1.
    const PluginInfo* GetInfo(int32_t pluginId) const;
    // Stores a plugin's export list: 1, or 0 for an unknown id.
    uint32_t SetExports(int32_t pluginId, void* list, uint32_t size);
    // The stored list and its size; null and size 0 for an unknown id.
    void* GetExports(int32_t pluginId, uint32_t* sizeOut) const;

    // Installed by each pool; null removes it (events then hold nothing).
    void SetEntityLookup(EventEntityKind kind, EventEntityLookup lookup);

    // Events. Each reaches the plugins in id order; entity ids are looked up
    // once and the entities held as the event's kind requires. The results
    // of vetoes are the AND over the plugins called, 1 when none was.
    uint32_t OnServerInitialise();  // 0 when a plugin refused; later plugins are skipped
    void OnServerShutdown();
    void OnServerFrame(float seconds);
    void OnPlayerConnect(int32_t playerId);
    void OnPlayerDisconnect(int32_t playerId, int32_t reason);
    void OnPlayerClientFlagSet(int32_t playerId);
    void OnPlayerClientFlagCleared(int32_t playerId);
    uint32_t OnPlayerRequestClass(int32_t playerId, int32_t classIndex);
    uint32_t OnPlayerRequestSpawn(int32_t playerId);
    void OnPlayerSpawn(int32_t playerId);
    // killerId 255: no killer.
    void OnPlayerDeath(int32_t playerId, int32_t killerId, int32_t reason, int32_t bodyPart);
    void OnPlayerUpdate(int32_t playerId, int32_t updateKind);
    uint32_t OnPlayerRequestEnterVehicle(int32_t playerId, int32_t vehicleId, int32_t seat);
    void OnPlayerEnterVehicle(int32_t playerId, int32_t vehicleId, int32_t seat);
    void OnPlayerExitVehicle(int32_t playerId, int32_t vehicleId);
    void OnPlayerNameChange(int32_t playerId, const char* oldName, const char* newName);
    void OnPlayerStateChange(int32_t playerId, int32_t oldState, int32_t newState);
    void OnPlayerActionChange(int32_t playerId, int32_t oldAction, int32_t newAction);
    void OnPlayerSyncFlag0Change(int32_t playerId, int32_t value);
    void OnPlayerSyncFlag1Change(int32_t playerId, int32_t value);
    void OnPlayerKeysChange(int32_t playerId, int32_t oldKeys, int32_t newKeys);
    uint32_t OnPickupPickAttempt(int32_t pickupId, int32_t playerId);
    void OnPickupPickedUp(int32_t pickupId, int32_t playerId);
    void OnVehicleUpdate(int32_t vehicleId, int32_t updateKind);
    void OnVehicleExplode(int32_t vehicleId);
    void OnVehicleRespawn(int32_t vehicleId);
    void OnObjectShot(int32_t objectId, int32_t playerId, int32_t weapon);
    void OnObjectTouched(int32_t objectId, int32_t playerId);
    uint32_t OnPlayerMessage(int32_t playerId, const char* text);
    uint32_t OnPlayerCommand(int32_t playerId, const char* text);
    uint32_t OnPlayerPrivateMessage(int32_t playerId, int32_t targetId, const char* text);
    uint32_t OnPluginCommand(uint32_t commandId, const char* text);
    uint32_t OnIncomingConnection(const char* name, const char* password, const char* address);
    void OnEntityPoolChange(int32_t kind, int32_t id, int32_t deleted);
    void OnKeyBindDown(int32_t playerId, int32_t keyBindId);
    void OnKeyBindUp(int32_t playerId, int32_t keyBindId);
    void OnPlayerAwayChange(int32_t playerId, int32_t away);
    // targetId -1: no target.
    void OnPlayerSpectate(int32_t playerId, int32_t targetId);
    void OnClientReport(int32_t playerId, const char* text);
    void OnServerPerformanceReport(int32_t count, const char* const* names,
                                   const uint64_t* microseconds);
    void OnCheckpointEntered(int32_t checkpointId, int32_t playerId);
    void OnCheckpointExited(int32_t checkpointId, int32_t playerId);
    void OnSphereEntered(int32_t sphereId, int32_t playerId);
    void OnSphereExited(int32_t sphereId, int32_t playerId);

private:
    // The entities locked around each plugin's call of an event.
    struct CallHold {
        // The entity the event is about; of a player and another entity, the
        // player, who is unlocked first.
        IRefCounter* pSubject = nullptr;
        IRefCounter* pOther = nullptr;
        // Events raised while the player is destroyed stop only when the
        // unlock itself destroyed him, not when he is merely pending.
        bool bStopOnlyWhenDestroyed = false;
    };

    bool IsValidId(int32_t pluginId) const { return pluginId >= 0 && pluginId < m_nPluginCount; }
    IRefCounter* Find(EventEntityKind kind, int32_t id) const;
    template <typename Callback, typename... Args>
    uint32_t Raise(Callback PluginCallbackTable::*slot, const CallHold& hold, Args... args);
    template <typename Callback, typename... Args>
    uint32_t RaiseHolding(IRefCounter* held, Callback PluginCallbackTable::*slot,
                          const CallHold& hold, Args... args);

    int32_t m_nPluginCount;
    PluginFunctionTable m_FunctionTable;
    PluginInfo m_aInfo[kMaxPlugins];
    PluginCallbackTable m_aCallbacks[kMaxPlugins];
    void* m_apExports[kMaxPlugins];
    uint32_t m_anExportSizes[kMaxPlugins];
    platform::Library* m_ahModules[kMaxPlugins];
    EventEntityLookup m_apfnLookup[kEventEntityKindCount];
};

// Connects the events that other code raises through a hook of its own (the
// pool-change event of the entity pools and world tables) to
// g_pPluginManager. Called once by main.
void ConnectPluginEvents();

extern CPluginManager* g_pPluginManager;
// The manager's function table; the server's own code logs through its
// LogMessage and sends chat lines through its SendClientMessage.
extern PluginFunctionTable* g_pFunctionTable;
