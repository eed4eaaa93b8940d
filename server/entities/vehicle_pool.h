// The vehicles: ids 1 to 1000, the list of live vehicles that the vehicle
// pass walks newest first, and the handling rules of the models and of
// single vehicles. Main thread only.
#pragma once

#include <cstdint>

#include "entities/handling_rule_map.h"
#include "entities/vehicle.h"

class CPlayer;

class CVehiclePool {
public:
    // Milliseconds from an explosion to the automatic respawn.
    static constexpr uint32_t kRespawnDelay = 5000;

    // Empty; installs the plugins' vehicle lookup.
    CVehiclePool();
    // DeleteAll; removes the lookup.
    ~CVehiclePool();
    CVehiclePool(const CVehiclePool&) = delete;
    CVehiclePool& operator=(const CVehiclePool&) = delete;

    // Models 130 to 236 except 165, 180 and 181.
    static bool IsModelAllowed(int32_t model);
    // A new vehicle under the lowest free id, which streams in for the
    // players near it before the created event; it keeps the low 8 bits of
    // each colour. Its id, or 0 for a refused model or a full pool.
    int32_t Create(int32_t model, int32_t world, float x, float y, float z, float angle,
                   int32_t colour1, int32_t colour2);
    // The vehicle, also while pending delete or being destroyed; null for
    // a free id and every id outside 1..1000 (a negative one included).
    CVehicle* Get(int32_t id) const { return m_Slots.Get(static_cast<uint32_t>(id)); }
    // True when destroyed at once; false for an id that names nothing and
    // when the destruction waits for the last unlock.
    bool Delete(int32_t id) { return m_Slots.Delete(static_cast<uint32_t>(id)); }
    // Destroys every vehicle, ids ascending, locked or not.
    void DeleteAll() { m_Slots.DestroyAll(); }
    const EntityLink* GetList() const { return m_Slots.GetList(); }
    uint32_t GetRespawnDelay() const { return m_nRespawnDelay; }
    // The vehicle pass, newest first; each vehicle's step may destroy it,
    // or a plugin any other vehicle.
    void Process();

    // Handling rules. A model rule is 1..33 of a model 130..236, a vehicle
    // rule 1..34; a setter refuses (false, nothing changed or sent) any
    // other. Each set, and each reset of a rule that was set, goes to every
    // player for a model and to the vehicle's viewers for a vehicle.
    bool SetModelHandlingRule(int32_t model, int32_t rule, double value);
    bool SetVehicleHandlingRule(CVehicle& vehicle, int32_t rule, double value);
    // 0.0 for a model or rule out of range; rules 31 to 33 follow world
    // option bits 0x80, 0x100 and 0x8.
    static double GetDefaultHandlingRule(int32_t model, int32_t rule);
    // The model's own value, else the default.
    double GetModelHandlingRule(int32_t model, int32_t rule) const;
    // The vehicle's own value, else its model's.
    double GetVehicleHandlingRule(const CVehicle& vehicle, int32_t rule) const;
    bool HasModelHandlingRule(int32_t model, int32_t rule) const;
    bool HasVehicleHandlingRule(const CVehicle& vehicle, int32_t rule) const;
    void ResetModelHandlingRule(int32_t model, int32_t rule);
    void ResetModelHandling(int32_t model);
    void ResetVehicleHandlingRule(CVehicle& vehicle, int32_t rule);
    void ResetVehicleHandling(CVehicle& vehicle);
    // Empties every map and tells every player, also when nothing was set.
    void ResetAllHandling();
    const HandlingRuleMap& GetModelHandling() const { return m_ModelHandling; }

    // Message 220 with one entry, to the player or, for null, to all.
    static void SendHandlingRule(const CPlayer* player, uint16_t key, uint8_t rule,
                                 uint32_t value);
    // The whole map to the player, in map order, 20 entries a message.
    static void SendHandlingRules(const CPlayer* player, const HandlingRuleMap& map);
    // The join sequence's model rules, when there are any.
    void SendModelHandling(const CPlayer* player) const;
    // Behind every stream-in: the vehicle's own rules, when it has any.
    static void SendVehicleHandling(const CPlayer* player, const CVehicle& vehicle);

    // Rules 12, 15, 16, 28, 29 and 30 hold whole numbers, every other rule
    // an f32.
    static bool IsIntegerHandlingRule(int32_t rule);
    static uint32_t EncodeHandlingValue(int32_t rule, double value);
    static double DecodeHandlingValue(int32_t rule, uint32_t value);

private:
    static void ProcessVehicle(CVehicle& vehicle) { vehicle.Process(); }
    static int32_t VehicleOwner(const CVehicle& vehicle);

    VehicleSlots m_Slots;
    uint32_t m_nRespawnDelay;
    HandlingRuleMap m_ModelHandling;
};

// The iteration adapter by which a vehicle's viewers are told one rule;
// the argument is a HandlingRuleEntry with the vehicle's key.
bool SendVehicleHandlingRuleCB(CPlayer* player, CVehicle* vehicle, void* entry);
