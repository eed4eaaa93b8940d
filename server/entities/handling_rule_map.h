// Handling rules: numbered values of a vehicle model (1 to 33) or of one
// vehicle (1 to 34) that override the model's built-in values. The server
// gives them no meaning beyond whether a rule holds a whole number or a
// fraction.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

// (owner, rule) to the encoded value, ordered by owner, then rule, both
// signed. The owner is a model id, or a vehicle id + 10000 for the rules of
// one vehicle; it is also the key that message 220 carries.
using HandlingRuleKey = std::pair<int32_t, int32_t>;
using HandlingRuleMap = std::map<HandlingRuleKey, uint32_t>;

constexpr int32_t kFirstHandlingModel = 130;
constexpr int32_t kLastHandlingModel = 236;
constexpr int32_t kHandlingModels = kLastHandlingModel - kFirstHandlingModel + 1;
constexpr int32_t kLastModelHandlingRule = 33;
constexpr int32_t kLastVehicleHandlingRule = 34;
constexpr int32_t kVehicleHandlingOwnerBase = 10000;
// Rules 1 to 30 have a built-in value per model; 31 to 33 follow world
// option bits.
constexpr int32_t kHandlingTableRules = 30;

// Row model - 130, column rule - 1.
extern const double g_adHandlingDefaults[kHandlingModels * kHandlingTableRules];
