// The handling rules: overrides per model, which every player holds, and
// per vehicle, which the players who see that vehicle hold; the values
// plugins read (the vehicle's own, else the model's, else the built-in
// one); and message 220, by which every change reaches the clients.
#include <BitStream.h>

#include "core/globals.h"
#include "core/rule_value.h"
#include "core/server.h"
#include "entities/player.h"
#include "entities/vehicle_pool.h"
#include "shared/msg_handling_rules.h"
#include "shared/send_record.h"
#include "streaming/streamer.h"

namespace {

// Bit r set: rule r holds a whole number (rules 12, 15, 16, 28, 29, 30).
constexpr uint32_t kIntegerRuleMask = 0x70019000;
// Rules run to 34, and shifting a 32-bit value by 32 or more is undefined, so this bound is tested
// before the shift.
constexpr int32_t kLastMaskedRule = 30;

// Rules 31 to 33 answer whether a world option bit is set.
struct OptionRule {
    int32_t rule;
    uint32_t worldOption;
};
constexpr OptionRule kOptionRules[] = {{31, 0x80}, {32, 0x100}, {33, 0x8}};

// Keeps the row index into g_adHandlingDefaults within the table. Models 165, 180 and 181 pass
// here although IsModelAllowed refuses them.
bool IsModelInRange(int32_t model)
{
    return model >= kFirstHandlingModel && model <= kLastHandlingModel;
}

bool IsRuleInRange(int32_t rule, int32_t lastRule) { return rule >= 1 && rule <= lastRule; }

bool Erase(HandlingRuleMap& map, int32_t owner, int32_t rule)
{
    return map.erase(HandlingRuleKey(owner, rule)) != 0;
}

}  // namespace

// Rule 12 shifts the mask to 0x70019, whose lowest bit is 1: a whole number. Rule 13 gives
// 0x3800C, lowest bit 0: an f32. A rule outside 0..30 counts as an f32 without any shift.
bool CVehiclePool::IsIntegerHandlingRule(int32_t rule)
{
    return rule >= 0 && rule <= kLastMaskedRule && ((kIntegerRuleMask >> rule) & 1) != 0;
}

uint32_t CVehiclePool::EncodeHandlingValue(int32_t rule, double value)
{
    return EncodeRuleValue(IsIntegerHandlingRule(rule), value);
}

double CVehiclePool::DecodeHandlingValue(int32_t rule, uint32_t value)
{
    return DecodeRuleValue(IsIntegerHandlingRule(rule), value);
}

double CVehiclePool::GetDefaultHandlingRule(int32_t model, int32_t rule)
{
    if (!IsModelInRange(model) || !IsRuleInRange(rule, kLastModelHandlingRule))
        return 0.0;
    // One row per model, with rules counted from 1: model 132, rule 5 reads the entry two whole
    // rows plus 4 from the start.
    if (rule <= kHandlingTableRules)
        return g_adHandlingDefaults[(model - kFirstHandlingModel) * kHandlingTableRules + rule - 1];
    for (const OptionRule& option : kOptionRules) {
        // Asked of the server on every call, so the default changes with the world option; without
        // a server it is 0.0.
        if (option.rule == rule)
            return g_pServer && g_pServer->IsWorldOptionSet(option.worldOption) ? 1.0 : 0.0;
    }
    return 0.0;
}

// The same number keys the vehicle's own map and the message, so setting, looking up and resetting
// a rule must all take it from here.
int32_t CVehiclePool::VehicleOwner(const CVehicle& vehicle)
{
    return kVehicleHandlingOwnerBase + vehicle.GetId();
}

// The range check comes first, so the casts to 16 and 8 bits lose nothing. The map keeps the
// encoded word, so plugins read back what the clients were sent: 0.1 in an f32 rule returns as the
// nearest f32. Setting an equal value again is still sent.
bool CVehiclePool::SetModelHandlingRule(int32_t model, int32_t rule, double value)
{
    if (!IsModelInRange(model) || !IsRuleInRange(rule, kLastModelHandlingRule))
        return false;
    uint32_t encoded = EncodeHandlingValue(rule, value);
    m_ModelHandling[HandlingRuleKey(model, rule)] = encoded;
    SendHandlingRule(nullptr, static_cast<uint16_t>(model), static_cast<uint8_t>(rule), encoded);
    return true;
}

bool CVehiclePool::SetVehicleHandlingRule(CVehicle& vehicle, int32_t rule, double value)
{
    // Vehicles have one rule more than models. When rule 34 is not set on the vehicle, a read
    // falls through to its model and ends at 0.0.
    if (!IsRuleInRange(rule, kLastVehicleHandlingRule))
        return false;
    uint32_t encoded = EncodeHandlingValue(rule, value);
    int32_t owner = VehicleOwner(vehicle);
    vehicle.GetHandlingRules()[HandlingRuleKey(owner, rule)] = encoded;
    HandlingRuleEntry entry{static_cast<uint16_t>(owner), static_cast<uint8_t>(rule), encoded};
    // Players who do not see the vehicle now get the stored rule from SendVehicleHandling when it
    // streams in. The callback reads entry through a pointer, so entry has to outlive the walk.
    if (CStreamer* streamer = g_pServer->GetStreamer())
        streamer->ForEachPlayerStreamingVehicle(&vehicle, SendVehicleHandlingRuleCB, &entry);
    return true;
}

double CVehiclePool::GetModelHandlingRule(int32_t model, int32_t rule) const
{
    // Needs no range check: the setter stores no key out of range, so such a lookup misses and the
    // default answers 0.0.
    auto found = m_ModelHandling.find(HandlingRuleKey(model, rule));
    return found != m_ModelHandling.end() ? DecodeHandlingValue(rule, found->second)
                                          : GetDefaultHandlingRule(model, rule);
}

double CVehiclePool::GetVehicleHandlingRule(const CVehicle& vehicle, int32_t rule) const
{
    const HandlingRuleMap& own = vehicle.GetHandlingRules();
    auto found = own.find(HandlingRuleKey(VehicleOwner(vehicle), rule));
    return found != own.end() ? DecodeHandlingValue(rule, found->second)
                              : GetModelHandlingRule(vehicle.GetModel(), rule);
}

bool CVehiclePool::HasModelHandlingRule(int32_t model, int32_t rule) const
{
    return m_ModelHandling.count(HandlingRuleKey(model, rule)) != 0;
}

bool CVehiclePool::HasVehicleHandlingRule(const CVehicle& vehicle, int32_t rule) const
{
    return vehicle.GetHandlingRules().count(HandlingRuleKey(VehicleOwner(vehicle), rule)) != 0;
}

void CVehiclePool::ResetModelHandlingRule(int32_t model, int32_t rule)
{
    if (!HasModelHandlingRule(model, rule))
        return;
    SendHandlingRule(nullptr, static_cast<uint16_t>(model), static_cast<uint8_t>(rule),
                     kHandlingResetValue);
    Erase(m_ModelHandling, model, rule);
}

void CVehiclePool::ResetModelHandling(int32_t model)
{
    // Keys sort by owner, then by rule, so the two extreme rule numbers bracket all keys of the
    // model: with rules 3 and 9 set on model 140, the range holds both and stops before model 141.
    auto first = m_ModelHandling.lower_bound(HandlingRuleKey(model, INT32_MIN));
    auto last = m_ModelHandling.upper_bound(HandlingRuleKey(model, INT32_MAX));
    if (first == last)
        return;
    m_ModelHandling.erase(first, last);
    SendHandlingRule(nullptr, static_cast<uint16_t>(model), kHandlingEveryRule,
                     kHandlingResetValue);
}

void CVehiclePool::ResetVehicleHandlingRule(CVehicle& vehicle, int32_t rule)
{
    if (!HasVehicleHandlingRule(vehicle, rule))
        return;
    int32_t owner = VehicleOwner(vehicle);
    HandlingRuleEntry entry{static_cast<uint16_t>(owner), static_cast<uint8_t>(rule),
                            kHandlingResetValue};
    if (CStreamer* streamer = g_pServer->GetStreamer())
        streamer->ForEachPlayerStreamingVehicle(&vehicle, SendVehicleHandlingRuleCB, &entry);
    Erase(vehicle.GetHandlingRules(), owner, rule);
}

void CVehiclePool::ResetVehicleHandling(CVehicle& vehicle)
{
    if (vehicle.GetHandlingRules().empty())
        return;
    // Holds this vehicle's keys alone, so it can be emptied whole, where the shared model map
    // needs a range.
    vehicle.GetHandlingRules().clear();
    HandlingRuleEntry entry{static_cast<uint16_t>(VehicleOwner(vehicle)), kHandlingEveryRule,
                            kHandlingResetValue};
    if (CStreamer* streamer = g_pServer->GetStreamer())
        streamer->ForEachPlayerStreamingVehicle(&vehicle, SendVehicleHandlingRuleCB, &entry);
}

void CVehiclePool::ResetAllHandling()
{
    m_ModelHandling.clear();
    const EntityLink* head = GetList();
    // The list is a ring through its head, which stands for no vehicle: the walk ends on coming
    // back to it, at once when the list is empty.
    for (const EntityLink* link = head->m_pNext; link != head; link = link->m_pNext)
        static_cast<CVehicle*>(link->m_pOwner)->GetHandlingRules().clear();
    SendHandlingRule(nullptr, kHandlingEveryKey, kHandlingEveryRule, kHandlingResetValue);
}

// Sending.

void CVehiclePool::SendHandlingRule(const CPlayer* player, uint16_t key, uint8_t rule,
                                    uint32_t value)
{
    MsgHandlingRules msg;
    msg.Add({key, rule, value});
    SendRecord(player ? player->GetId() : kAllPlayers, MSG_HANDLING_RULES, msg);
}

void CVehiclePool::SendHandlingRules(const CPlayer* player, const HandlingRuleMap& map)
{
    MsgHandlingRules msg;
    for (const auto& [key, value] : map) {
        // Tested before adding, so the loop sends only when a further entry is waiting. 45 entries
        // leave as 20 and 20 here and 5 after the loop; exactly 20 leave once, after it.
        if (msg.IsFull()) {
            SendRecord(player->GetId(), MSG_HANDLING_RULES, msg);
            msg = MsgHandlingRules();
        }
        msg.Add({static_cast<uint16_t>(key.first), static_cast<uint8_t>(key.second), value});
    }
    if (msg.nCount > 0)
        SendRecord(player->GetId(), MSG_HANDLING_RULES, msg);
}

void CVehiclePool::SendModelHandling(const CPlayer* player) const
{
    if (!m_ModelHandling.empty())
        SendHandlingRules(player, m_ModelHandling);
}

void CVehiclePool::SendVehicleHandling(const CPlayer* player, const CVehicle& vehicle)
{
    if (!vehicle.GetHandlingRules().empty())
        SendHandlingRules(player, vehicle.GetHandlingRules());
}

bool SendVehicleHandlingRuleCB(CPlayer* player, CVehicle* vehicle, void* entry)
{
    (void)vehicle;
    const HandlingRuleEntry& rule = *static_cast<const HandlingRuleEntry*>(entry);
    CVehiclePool::SendHandlingRule(player, rule.nKey, rule.nRule, rule.nValue);
    return true;
}
