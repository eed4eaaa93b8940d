// Handling rules: the built-in table, the value encoding, the lookup order,
// and message 220 as every player, a vehicle's viewers and a joining
// player receive it.
#include <gtest/gtest.h>

#include <BitStream.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>

#include "entities/vehicle_pool.h"
#include "shared/message_ids.h"
#include "shared/msg_handling_rules.h"
#include "support/vehicle_world.h"

namespace {

using Wires = std::vector<Wire>;

// The bit pattern under which a float rule's value travels in its 32-bit field; memcpy reads it
// without breaking the aliasing rules.
uint32_t Bits(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// The table keeps its promises: whole numbers where the rule is whole, the
// integer rules within their values, every value within its rule's range.
TEST(HandlingDefaults, EveryModelRowIsPlausible)
{
    // Both bounds are inclusive. Rules 12, 15 and 16 are left out because they are tested against
    // the sets of values below instead. A whole rule need not be an integer rule: rule 1 holds
    // whole numbers but is still encoded as a float.
    const struct {
        int32_t rule;
        double low, high;
        bool whole;
    } ranges[] = {
        {1, 100, 25500, true},  {2, 0.8, 4.5, false},   {3, 1.0, 19.0, false},
        {4, 0.2, 4.2, false},   {5, 0, 0, true},        {6, -0.3, 1.5, false},
        {7, -0.35, 0.5, false}, {8, 5, 103, true},      {9, -4.0, 3.5, false},
        {10, 0.65, 25.0, false}, {11, 0.35, 1.0, false}, {13, 75, 240, true},
        {14, 0.5, 50.0, false}, {17, 0.01, 19.0, false}, {18, 0.0, 0.8, false},
        {19, 20, 40, true},     {20, 0.45, 5.0, false}, {21, 0.03, 5.0, false},
        {22, 0.1, 1.12, false}, {23, 0.05, 1.25, false}, {24, 0.09, 15.0, false},
        {25, -0.35, 0.5, false}, {26, 0.0, 2.5, false}, {27, 0.0, 0.6, false},
        {28, 0, 0x8840004, true}, {29, 0, 2, true},     {30, 0, 3, true},
    };
    const std::set<double> gears = {1, 3, 4, 5}, drives = {52, 70, 82}, engines = {68, 69, 80, 112};
    for (int32_t model = 130; model <= 236; ++model) {
        for (const auto& r : ranges) {
            double value = CVehiclePool::GetDefaultHandlingRule(model, r.rule);
            EXPECT_GE(value, r.low) << model << " rule " << r.rule;
            EXPECT_LE(value, r.high) << model << " rule " << r.rule;
            if (r.whole) {
                EXPECT_EQ(value, std::floor(value)) << model << " rule " << r.rule;
            }
        }
        EXPECT_EQ(gears.count(CVehiclePool::GetDefaultHandlingRule(model, 12)), 1u) << model;
        EXPECT_EQ(drives.count(CVehiclePool::GetDefaultHandlingRule(model, 15)), 1u) << model;
        EXPECT_EQ(engines.count(CVehiclePool::GetDefaultHandlingRule(model, 16)), 1u) << model;
    }
    // The rows of the first and last model.
    const double first[] = {1700, 2.0, 5.0, 2.0, 0, 0.0, 0.0, 85, 0.85, 0.85, 0.51, 5, 160, 20.0,
                            52, 68, 6.2, 0.6, 35, 1.7, 0.08, 0.27, 0.23, 0.25, -0.15, 0.5, 0.25,
                            0xC00B, 0, 1};
    const double last[] = {1200, 2.0, 4.5, 1.4, 0, 0.1, -0.3, 70, 1.3, 0.89, 0.5, 5, 230, 32.0,
                           82, 80, 11.1, 0.48, 30, 2.2, 0.2, 0.4, 0.54, 0.25, -0.16, 0.5, 0.3,
                           0x1008181, 0, 0};
    // Entry 0 belongs to rule 1, hence the shift by one. The comparison is exact, so the table
    // must hand out the plain double: 0.85 for rule 9 of model 130, not 0.85f widened.
    for (int32_t rule = 1; rule <= 30; ++rule) {
        EXPECT_EQ(CVehiclePool::GetDefaultHandlingRule(130, rule), first[rule - 1]) << rule;
        EXPECT_EQ(CVehiclePool::GetDefaultHandlingRule(236, rule), last[rule - 1]) << rule;
    }
}

TEST(HandlingValues, IntegerRulesTruncateAndFloatRulesTakeTheirF32)
{
    // Runs past both ends of the rules, so that 0 and the numbers above 34 must also count as
    // non-integer.
    for (int32_t rule = 0; rule <= 40; ++rule) {
        bool integer = rule == 12 || rule == 15 || rule == 16 || (rule >= 28 && rule <= 30);
        EXPECT_EQ(CVehiclePool::IsIntegerHandlingRule(rule), integer) << rule;
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // An integer rule drops the fraction toward zero and goes out in two's complement: -5.7
    // becomes -5, sent as 0xFFFFFFFB. A float rule is narrowed to F32, where 1e300 does not fit
    // and becomes infinity.
    const struct {
        int32_t rule;
        double value;
        uint32_t encoded;
    } cases[] = {
        {12, 5.7, 5},
        {12, -5.7, 0xFFFFFFFB},
        {12, -1.0, 0xFFFFFFFF},
        {28, 4294967296.0 + 7, 7},  // the low 32 bits
        {12, nan, 0},      // as x86's conversion: the low half of 2^63
        {12, 1e300, 0},
        {12, -1e300, 0},
        {2, 0.85, Bits(0.85f)},
        {34, 1.5, Bits(1.5f)},
        {2, 1e300, Bits(std::numeric_limits<float>::infinity())},
        {2, -1e300, Bits(-std::numeric_limits<float>::infinity())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rule " << c.rule << " value " << c.value);
        EXPECT_EQ(CVehiclePool::EncodeHandlingValue(c.rule, c.value), c.encoded);
    }
    // Decoding reads an integer rule as unsigned, so -1.0, encoded as 0xFFFFFFFF, comes back as
    // 4294967295.0.
    EXPECT_EQ(CVehiclePool::DecodeHandlingValue(12, 0xFFFFFFFF), 4294967295.0);
    EXPECT_EQ(CVehiclePool::DecodeHandlingValue(2, Bits(0.85f)), static_cast<double>(0.85f));
    // Narrowing rounds 0.85 up, so a float rule that was set can read back slightly different from
    // the double passed in; tests of such a rule must compare with 0.85f widened.
    EXPECT_GT(static_cast<double>(0.85f), 0.85);
}

TEST(HandlingMessage, ReadsBackAndRefusesBadCounts)
{
    MsgHandlingRules msg;
    for (uint16_t i = 0; i < 20; ++i)
        EXPECT_TRUE(msg.Add({static_cast<uint16_t>(130 + i), static_cast<uint8_t>(i + 1), i}));
    // Twenty entries are the limit of one message; the refused one must leave the count and the
    // size as they were.
    EXPECT_FALSE(msg.Add({1, 1, 1}));
    RakNet::BitStream bs;
    msg.Write(bs);
    // One count byte, then 7 bytes an entry: 2 for the key, 1 for the rule and 4 for the value,
    // 141 in all.
    EXPECT_EQ(bs.GetNumberOfBytesUsed(), 1u + 20u * 7u);
    MsgHandlingRules back;
    ASSERT_TRUE(back.Read(bs));
    EXPECT_EQ(back.nCount, 20);
    EXPECT_EQ(back.aEntries[19].nKey, 149);
    EXPECT_EQ(back.aEntries[19].nValue, 19u);
    // No entries, one entry over the limit, and a count of 2 followed by a single whole entry.
    // Each refusal must leave the read offset at the start.
    for (const Bytes& bad : {Bytes{0}, Bytes{21}, Bytes{2, 0, 130, 1, 0, 0, 0, 1}}) {
        // The last argument tells the stream not to copy the bytes, so bad has to outlive it.
        RakNet::BitStream in(const_cast<uint8_t*>(bad.data()), bad.size(), false);
        EXPECT_FALSE(back.Read(in));
        EXPECT_EQ(in.GetReadOffset(), 0u);
    }
}

// Message 220 with one entry.
Wire Rule(uint16_t key, uint8_t rule, uint32_t value)
{
    return {MSG_HANDLING_RULES, Concat({{1}, U16(key), {rule}, U32(value)})};
}

class HandlingRules : public VehicleWorld {
protected:
    CVehiclePool& Pool() { return Vehicles(); }
};

TEST_F(HandlingRules, ModelRulesReachEveryPlayer)
{
    EXPECT_EQ(Pool().GetModelHandlingRule(130, 1), 1700.0);
    EXPECT_EQ(Pool().GetModelHandlingRule(130, 28), 49163.0);
    EXPECT_EQ(Pool().GetModelHandlingRule(129, 1), 0.0);
    EXPECT_EQ(Pool().GetModelHandlingRule(130, 0), 0.0);
    EXPECT_EQ(Pool().GetModelHandlingRule(130, 9), 0.85);
    EXPECT_EQ(Pool().GetModelHandlingRule(130, 31), 0.0);
    // Rule 31 follows a world option: it reads 0 until 0x80 is turned on, then 1. Rules 32 and 33
    // are read only once both 0x100 and 0x8 are on, so this test does not pin down which option
    // feeds which rule.
    world.Server().SetWorldOption(0x80, true);
    EXPECT_EQ(Pool().GetModelHandlingRule(130, 31), 1.0);
    world.Server().SetWorldOption(0x100, true);
    world.Server().SetWorldOption(0x8, true);
    EXPECT_EQ(Pool().GetModelHandlingRule(200, 32), 1.0);
    EXPECT_EQ(Pool().GetModelHandlingRule(200, 33), 1.0);
    // Takes whatever is already queued, so that the lists compared below hold only what the rule
    // calls send.
    DrainAll();

    EXPECT_TRUE(Pool().SetModelHandlingRule(130, 12, 5.7));
    EXPECT_TRUE(Pool().SetModelHandlingRule(130, 12, 5.7));
    EXPECT_TRUE(Pool().SetModelHandlingRule(130, 2, 0.85));
    // Rule 34 is accepted for a single vehicle but not for a model, 129 lies just below the first
    // model, and 0 is no rule of its own. None of these refusals may send anything.
    EXPECT_FALSE(Pool().SetModelHandlingRule(130, 34, 1.0));
    EXPECT_FALSE(Pool().SetModelHandlingRule(129, 1, 1.0));
    EXPECT_FALSE(Pool().SetModelHandlingRule(130, 0, 1.0));
    // The getter gives back the value as it was encoded for the clients, not the argument: 5.7 was
    // cut to 5.
    EXPECT_EQ(Pool().GetModelHandlingRule(130, 12), 5.0);
    EXPECT_EQ(Pool().GetModelHandlingRule(130, 2), static_cast<double>(0.85f));
    EXPECT_TRUE(Pool().HasModelHandlingRule(130, 2));
    EXPECT_FALSE(Pool().HasModelHandlingRule(130, 34));
    Pool().ResetModelHandlingRule(130, 2);
    Pool().ResetModelHandlingRule(130, 2);  // no longer set: nothing
    Pool().ResetModelHandling(131);        // no rule: nothing
    Pool().ResetModelHandling(130);
    Pool().ResetAllHandling();
    Pool().ResetAllHandling();
    // The value 0xFFFFFFFF resets: rule 0 stands for all rules of the key, and key 0 for every
    // key. Setting the same value again still sends, and so does resetting everything when nothing
    // is left. Resetting one rule or one model sends only if there was something to drop; model
    // 130 still had rule 12.
    const Wires expected = {Rule(130, 12, 5), Rule(130, 12, 5), Rule(130, 2, Bits(0.85f)),
                            Rule(130, 2, 0xFFFFFFFF), Rule(130, 0, 0xFFFFFFFF),
                            Rule(0, 0, 0xFFFFFFFF), Rule(0, 0, 0xFFFFFFFF)};
    DrainAll();
    EXPECT_EQ(atAlice, expected);
    EXPECT_EQ(atCarol, expected);
    EXPECT_FALSE(Pool().HasModelHandlingRule(130, 12));
}

// A vehicle's own rules go to those who see it, and to each player who
// streams it in later, right behind its 238.
TEST_F(HandlingRules, VehicleRulesReachItsViewers)
{
    CVehicle* v = Create(130, CVector(30, 0, 10));
    CVehicle* other = Create(130, CVector(40, 0, 10));
    ASSERT_TRUE(v && other);
    DrainAll();
    // A vehicle's own rule wins over its model's, and the model's over the built-in table. Rule 3
    // is therefore 7.0 for v and 6.0 for other, while rule 1, set nowhere, stays at the table's
    // 1700.
    EXPECT_TRUE(Pool().SetModelHandlingRule(130, 3, 6.0));
    EXPECT_TRUE(Pool().SetVehicleHandlingRule(*v, 3, 7.0));
    EXPECT_TRUE(Pool().SetVehicleHandlingRule(*v, 34, 1.5));
    EXPECT_FALSE(Pool().SetVehicleHandlingRule(*v, 35, 1.5));
    EXPECT_FALSE(Pool().SetVehicleHandlingRule(*v, 0, 1.5));
    EXPECT_EQ(Pool().GetVehicleHandlingRule(*v, 3), 7.0);
    EXPECT_EQ(Pool().GetVehicleHandlingRule(*other, 3), 6.0);
    EXPECT_EQ(Pool().GetVehicleHandlingRule(*v, 34), 1.5);
    EXPECT_EQ(Pool().GetVehicleHandlingRule(*other, 34), 0.0);
    EXPECT_EQ(Pool().GetVehicleHandlingRule(*v, 1), 1700.0);
    EXPECT_TRUE(Pool().HasVehicleHandlingRule(*v, 34));
    EXPECT_FALSE(Pool().HasVehicleHandlingRule(*other, 34));
    DrainAll();
    // The key 10001 is 10000 plus the vehicle's id of 1, which keeps vehicle keys clear of the
    // model numbers.
    const Wires atViewers = {Rule(130, 3, Bits(6.0f)), Rule(10001, 3, Bits(7.0f)),
                             Rule(10001, 34, Bits(1.5f))};
    EXPECT_EQ(atAlice, atViewers);
    EXPECT_EQ(atBob, atViewers);
    EXPECT_EQ(atCarol, (Wires{Rule(130, 3, Bits(6.0f))}));

    Place(c, CVector(50, 0, 10));
    world.Streamer().StreamInVehicle(c, v);
    DrainAll();
    // Both of the vehicle's rules share one message, ordered by rule number. The model's rule 3 is
    // not repeated, because Carol already received it when it was set.
    EXPECT_EQ(atCarol,
              (Wires{{MSG_VEHICLE_STREAM_IN, StreamIn(1, 130, CVector(30, 0, 10))},
                     {MSG_HANDLING_RULES, Concat({{2}, U16(10001), {3}, U32(Bits(7.0f)),
                                                  U16(10001), {34}, U32(Bits(1.5f))})}}));

    Pool().ResetVehicleHandlingRule(*v, 3);
    Pool().ResetVehicleHandlingRule(*v, 3);
    EXPECT_EQ(Pool().GetVehicleHandlingRule(*v, 3), 6.0) << "the model's again";
    // This vehicle has no rules of its own, so nothing is sent. The next call still finds rule 34
    // on v and sends one reset with rule 0; the call after that finds nothing.
    Pool().ResetVehicleHandling(*other);
    Pool().ResetVehicleHandling(*v);
    Pool().ResetVehicleHandling(*v);
    DrainAll();
    const Wires resets = {Rule(10001, 3, 0xFFFFFFFF), Rule(10001, 0, 0xFFFFFFFF)};
    EXPECT_EQ(atAlice, resets);
    // Carol sees the vehicle by now, so the resets reach her too.
    EXPECT_EQ(atCarol, resets);

    // A vehicle's rules survive its respawns and go with it; the id's next
    // vehicle starts without them.
    Pool().SetVehicleHandlingRule(*v, 5, 1.0);
    v->Respawn();
    EXPECT_TRUE(Pool().HasVehicleHandlingRule(*v, 5));
    EXPECT_EQ(fn.DeleteVehicle(1), 1u);
    // The deleted vehicle's id is free again, so the new one gets 1 and with it the key 10001.
    // Rules left behind under that id would apply to the wrong vehicle.
    CVehicle* next = Create(130, CVector(30, 0, 10));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetId(), 1);
    EXPECT_TRUE(next->GetHandlingRules().empty());
}

// A joining player gets the model rules in map order, 20 a message, right
// after the other players' 152.
TEST_F(HandlingRules, AJoiningPlayerGetsTheModelRules)
{
    // Model 131 is filled first and 130 second, so finding 130 at the front shows that the order
    // comes from the key and not from insertion. The 10 rules of 130 and the 11 of 131 make 21
    // entries: one full message and one holding only rule 11 of model 131.
    for (int32_t rule = 1; rule <= 21; ++rule)
        ASSERT_TRUE(Pool().SetModelHandlingRule(rule <= 11 ? 131 : 130, rule, rule));
    testclient::CTestClient dave;
    CPlayer* d = world.Join(dave, "Dave");
    ASSERT_NE(d, nullptr);
    std::vector<Wire> received = DrainWires(dave, d->GetId());
    Wires rules = Only(received, MSG_HANDLING_RULES);
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0].payload[0], 20);
    EXPECT_EQ(rules[1].payload[0], 1);
    // Model 130 (rules 12 to 21) before model 131 (1 to 11).
    EXPECT_EQ(Bytes(rules[0].payload.begin() + 1, rules[0].payload.begin() + 8),
              Concat({U16(130), {12}, U32(12)})) << "an integer rule";
    EXPECT_EQ(Bytes(rules[1].payload.begin() + 1, rules[1].payload.end()),
              Concat({U16(131), {11}, U32(Bits(11.0f))}));
    size_t lastInfo = 0, firstRule = 0;
    for (size_t i = 0; i < received.size(); ++i) {
        if (received[i].id == MSG_PLAYER_INFO)
            lastInfo = i;
        if (received[i].id == MSG_HANDLING_RULES && !firstRule)
            firstRule = i;
    }
    // Comparing the last player info with the first rules message shows that no info arrives once
    // the rules have begun.
    EXPECT_LT(lastInfo, firstRule);

    // 45 entries of a whole map go as 20, 20 and 5.
    for (int32_t rule = 1; rule <= 24; ++rule)
        Pool().SetModelHandlingRule(140, rule, 1.0);
    // Each of the 24 calls above sent its own message to every player; they are taken out here so
    // that only the whole map's messages are counted.
    DrainAll();
    // The map now holds 10 rules for model 130, 11 for 131 and 24 for 140. Only Alice is
    // addressed, by her player id.
    CVehiclePool::SendHandlingRules(a, Pool().GetModelHandling());
    DrainAll();
    Wires whole = Only(atAlice, MSG_HANDLING_RULES);
    ASSERT_EQ(whole.size(), 3u);
    EXPECT_EQ(whole[0].payload[0], 20);
    EXPECT_EQ(whole[1].payload[0], 20);
    EXPECT_EQ(whole[2].payload[0], 5);
}

}  // namespace
