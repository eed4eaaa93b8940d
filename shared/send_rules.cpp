/*
 * Looks up a message's send rule in a table indexed by identifier and computed at compile time.
 * BuildTable gives every entry the common rule, then overwrites the listed exceptions. The table
 * is constant, so lookups need no set-up call and no lock.
 */
#include "shared/send_rules.h"

#include <array>
#include <cstddef>

namespace {

// Both ends are included: {158, 164} covers seven identifiers.
struct IdRange {
    int32_t first;
    int32_t last;
};

// Every message goes on channel 0 with HIGH_PRIORITY and RELIABLE_ORDERED
// unless it is listed here.
constexpr IdRange kUnreliable[] = {{147, 151}, {197, 197}};
constexpr IdRange kReliable[] = {{154, 154}, {158, 164}, {170, 173}, {175, 177}, {183, 188},
                                 {190, 190}, {196, 196}, {200, 205}, {219, 220}, {222, 222},
                                 {225, 225}, {255, 255}};
constexpr int32_t kLowPriorityId = 256;  // MSG_SERVER_ADDRESS

constexpr int32_t kTableSize = 269;  // identifiers 0 to 268, the largest the server sends
constexpr SendRule kCommonRule = {HIGH_PRIORITY, RELIABLE_ORDERED, 0};

template <size_t N>
constexpr void Mark(std::array<SendRule, kTableSize>& table, const IdRange (&ranges)[N],
                    PacketReliability reliability)
{
    for (const IdRange& r : ranges)
        for (int32_t id = r.first; id <= r.last; ++id)
            table[id].reliability = reliability;
}

constexpr std::array<SendRule, kTableSize> BuildTable()
{
    std::array<SendRule, kTableSize> table{};
    for (SendRule& rule : table)
        rule = kCommonRule;
    // The lists do not overlap; if they did, the later call would win.
    Mark(table, kUnreliable, UNRELIABLE);
    Mark(table, kReliable, RELIABLE);
    table[kLowPriorityId].priority = LOW_PRIORITY;
    return table;
}

constexpr std::array<SendRule, kTableSize> kRules = BuildTable();

}  // namespace

SendRule GetSendRule(int32_t messageId)
{
    // Rejecting negatives first keeps the cast below from turning them into huge indexes. 268 is
    // the last one looked up.
    if (messageId < 0 || messageId >= kTableSize)
        return kCommonRule;
    return kRules[static_cast<size_t>(messageId)];
}
