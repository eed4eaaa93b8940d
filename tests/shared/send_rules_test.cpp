/*
 * Checks GetSendRule against expected values spelled out as identifier ranges. Ids expands the
 * ranges into sets; one test walks all sent identifiers, the other probes numbers in the gaps and
 * beyond the ends. A change to the rule table must be repeated by hand in these lists.
 */
#include "shared/send_rules.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Both ends of a range are included, so {197, 197} gives one identifier. Overlaps within one list
// would merge unnoticed.
std::set<int32_t> Ids(std::initializer_list<std::pair<int32_t, int32_t>> ranges)
{
    std::set<int32_t> ids;
    for (auto [first, last] : ranges)
        for (int32_t id = first; id <= last; ++id)
            ids.insert(id);
    return ids;
}

// Every identifier the server sends falls in exactly one of the three
// reliability lists, each written out in full here, independently of the
// table under test.
TEST(SendRules, GiveEachServerMessageItsReliability)
{
    const std::set<int32_t> unreliable = Ids({{147, 151}, {197, 197}});
    const std::set<int32_t> reliable =
        Ids({{154, 154}, {158, 164}, {170, 173}, {175, 177}, {183, 188}, {190, 190}, {196, 196},
             {200, 205}, {219, 220}, {222, 222}, {225, 225}, {255, 255}});
    const std::set<int32_t> ordered =
        Ids({{152, 153}, {155, 157}, {166, 169}, {174, 174}, {178, 182}, {189, 189}, {191, 195},
             {198, 199}, {206, 218}, {221, 221}, {223, 224}, {226, 236}, {238, 254}, {256, 256},
             {260, 263}, {265, 268}});
    const std::set<int32_t> sent = Ids({{147, 164}, {166, 236}, {238, 256}, {260, 263}, {265, 268}});
    // Equal totals, together with the membership check in the loop, prove that no identifier
    // stands in two lists and none is listed without being sent.
    EXPECT_EQ(unreliable.size() + reliable.size() + ordered.size(), sent.size());

    for (int32_t id : sent) {
        SendRule rule = GetSendRule(id);
        PacketReliability expected = unreliable.count(id) ? UNRELIABLE
                                     : reliable.count(id) ? RELIABLE
                                                          : RELIABLE_ORDERED;
        EXPECT_TRUE(unreliable.count(id) || reliable.count(id) || ordered.count(id)) << id;
        EXPECT_EQ(rule.reliability, expected) << id;
        // Only 256 gives way to other traffic.
        EXPECT_EQ(rule.priority, id == 256 ? LOW_PRIORITY : HIGH_PRIORITY) << id;
        EXPECT_EQ(rule.channel, 0) << id;
    }
}

TEST(SendRules, GiveUnsentIdentifiersTheCommonRule)
{
    // 165, 237 and 264 are gaps between sent ranges, and 269 is one past the last.
    for (int32_t id : {-1, 0, 165, 237, 264, 269, 3071, 100000}) {
        SendRule rule = GetSendRule(id);
        EXPECT_EQ(rule.reliability, RELIABLE_ORDERED) << id;
        EXPECT_EQ(rule.priority, HIGH_PRIORITY) << id;
        EXPECT_EQ(rule.channel, 0) << id;
    }
}

}  // namespace
