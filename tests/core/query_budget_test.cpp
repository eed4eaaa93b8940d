// The per-address budget of query replies, on a clock the test sets.
#include "core/query_budget.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "core/server_query.h"

namespace {

constexpr uint32_t kLongest = kMaxClientListReplySize;
constexpr uint32_t kOnWire = kLongest + CQueryBudget::kDatagramOverhead;
constexpr uint32_t kVictim = 0x0A00000A;

// Bytes on the wire of the replies that went out.
struct Asker {
    CQueryBudget& budget;
    uint32_t address;
    uint64_t sent = 0;
    uint32_t answered = 0;

    bool Ask(uint32_t now, uint32_t replyLength)
    {
        if (!budget.Admit(address, now))
            return false;
        budget.Charge(address, replyLength);
        sent += replyLength + CQueryBudget::kDatagramOverhead;
        ++answered;
        return true;
    }
};

uint32_t Drain(CQueryBudget& budget, uint32_t address, uint32_t now)
{
    Asker asker{budget, address};
    while (asker.Ask(now, kLongest)) {
    }
    return asker.answered;
}

// A burst of 30 of the longest replies goes out in full, and no more at
// once; smaller replies go by their bytes.
TEST(QueryBudget, BurstIsThirtyLongestReplies)
{
    CQueryBudget budget(1);
    EXPECT_EQ(Drain(budget, kVictim, 5000), 30u);
    EXPECT_FALSE(budget.Admit(kVictim, 5000));

    Asker pings{budget, 0x0A00000B};
    while (pings.Ask(5000, kQueryPingSize)) {
    }
    EXPECT_EQ(pings.answered, CQueryBudget::kCapacity / (kQueryPingSize + 28) + 1);
}

// However fast an address asks, it draws the refill rate after its burst,
// across the tick's wrap too; a browser asking for all three replies each
// second is never refused.
TEST(QueryBudget, SustainedRateIsTheRefill)
{
    for (uint32_t start : {1000u, 0xFFFFFFFFu - 20000}) {
        SCOPED_TRACE(start);
        CQueryBudget budget(2);
        Asker flood{budget, kVictim};
        Asker browser{budget, 0x0A0000FF};
        constexpr uint32_t kSeconds = 60;
        for (uint32_t ms = 0; ms <= kSeconds * 1000; ++ms) {
            flood.Ask(start + ms, ms % 2 ? kLongest : kMaxInfoReplySize);
            if (ms % 1000 == 0) {
                EXPECT_TRUE(browser.Ask(start + ms, kMaxInfoReplySize));
                EXPECT_TRUE(browser.Ask(start + ms, kLongest));
                EXPECT_TRUE(browser.Ask(start + ms, kQueryPingSize));
            }
        }
        const uint64_t allowed =
            CQueryBudget::kCapacity + uint64_t{CQueryBudget::kBytesPerSecond} * kSeconds;
        EXPECT_LE(flood.sent, allowed + kOnWire);
        EXPECT_GE(flood.sent, allowed - kOnWire);
    }
}

// A pause as long as the burst takes to refill restores all of it; a clock
// set back counts as such a pause, not as a debt.
TEST(QueryBudget, PauseRestoresTheBurst)
{
    CQueryBudget budget(3);
    const uint32_t refill = 1000 * CQueryBudget::kCapacity / CQueryBudget::kBytesPerSecond + 1;
    EXPECT_EQ(Drain(budget, kVictim, 100), 30u);
    EXPECT_EQ(Drain(budget, kVictim, 100 + refill / 2), 15u);
    EXPECT_EQ(Drain(budget, kVictim, 100 + refill / 2 + refill), 30u);
    EXPECT_EQ(Drain(budget, kVictim, 40), 30u);
}

// Forged sources take the buckets that hold most, so the spent bucket of a
// target stays spent; and when every bucket is spent, a new address still
// gets a full one.
TEST(QueryBudget, ForgedSourcesNeitherResetATargetNorLockOutBrowsers)
{
    CQueryBudget budget(4);
    constexpr uint32_t kForged = 20 * CQueryBudget::kSets * CQueryBudget::kWays;
    Drain(budget, kVictim, 7000);
    for (uint32_t i = 1; i <= kForged; ++i)
        Asker{budget, 0x20000000 + i}.Ask(7000, kLongest);
    EXPECT_FALSE(budget.Admit(kVictim, 7000));

    for (uint32_t i = 1; i <= kForged; ++i)
        Drain(budget, 0x30000000 + i, 7000);
    EXPECT_EQ(Drain(budget, 0x0A0000FE, 7000), 30u);
}

}  // namespace
