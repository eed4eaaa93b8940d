/*
 * Limits replies by address in two steps: Admit finds or takes a bucket, refills it and checks it,
 * and Charge later subtracts the cost of the reply that was built. No timer refills the buckets;
 * TokensAt works out the current level from the stored tick whenever one is looked at.
 */
#include "core/query_budget.h"

#include <algorithm>
#include <random>

#include "platform/tick.h"

namespace {

constexpr int64_t kMilli = 1000;
// 30 replies of 2441 bytes make 73,230,000 thousandths. The refill of 4096 bytes a second is 4096
// thousandths a millisecond, so an empty bucket is full after 17,879 ms.
constexpr int64_t kFull = CQueryBudget::kCapacity * kMilli;
// From this long on, any bucket has refilled completely.
constexpr uint32_t kFullAfterMs = static_cast<uint32_t>(kFull / CQueryBudget::kBytesPerSecond) + 1;

// SetOf picks the set by masking with kSets - 1, which reaches every set only for a power of two.
static_assert((CQueryBudget::kSets & (CQueryBudget::kSets - 1)) == 0, "sets by mask");
static_assert(kFull + kFullAfterMs * int64_t{CQueryBudget::kBytesPerSecond} < INT32_MAX,
              "tokens fit their field");

// A bijection of 64 bits that spreads every input bit over the output.
uint64_t Mix(uint64_t value)
{
    value ^= value >> 33;
    value *= 0xFF51AFD7ED558CCDull;
    value ^= value >> 33;
    value *= 0xC4CEB9FE1A85EC53ull;
    value ^= value >> 33;
    return value;
}

uint64_t RandomSeed()
{
    std::random_device source;
    return (static_cast<uint64_t>(source()) << 32) ^ source();
}

}  // namespace

CQueryBudget::CQueryBudget() : CQueryBudget(RandomSeed()) {}

CQueryBudget::CQueryBudget(uint64_t seed) : m_nSeed(seed) {}

bool CQueryBudget::Admit(uint32_t address, uint32_t now)
{
    Bucket* bucket = Find(address);
    if (!bucket)
        bucket = Take(address, now);
    // Tokens before tick: TokensAt needs the old tick. Storing both keeps the same waiting time
    // from being credited twice.
    bucket->m_nTokens = TokensAt(*bucket, now);
    bucket->m_nTick = now;
    return bucket->m_nTokens > 0;
}

void CQueryBudget::Charge(uint32_t address, uint32_t replyLength)
{
    Bucket* bucket = Find(address);
    if (!bucket)
        return;
    // The cap bounds the debt from one reply. A 100-byte reply costs 128 bytes, or 128,000 tokens.
    int64_t bytes = std::min(replyLength, kLongestReply) + kDatagramOverhead;
    bucket->m_nTokens -= static_cast<int32_t>(bytes * kMilli);
}

CQueryBudget::Bucket* CQueryBudget::SetOf(uint32_t address)
{
    uint32_t set = static_cast<uint32_t>(Mix(m_nSeed ^ address)) & (kSets - 1);
    return &m_aBuckets[set * kWays];
}

CQueryBudget::Bucket* CQueryBudget::Find(uint32_t address)
{
    Bucket* set = SetOf(address);
    for (uint32_t way = 0; way < kWays; ++way) {
        // The used flag keeps address 0 from matching a bucket that is still zeroed.
        if (set[way].m_bUsed && set[way].m_nAddress == address)
            return &set[way];
    }
    return nullptr;
}

// A free bucket of the address's set, else the one that holds most tokens
// now; it starts full.
CQueryBudget::Bucket* CQueryBudget::Take(uint32_t address, uint32_t now)
{
    Bucket* set = SetOf(address);
    Bucket* taken = &set[0];
    // Lower than any bucket's level, so the first used bucket always becomes the candidate; on a
    // tie the earlier one stays.
    int32_t most = INT32_MIN;
    for (uint32_t way = 0; way < kWays; ++way) {
        if (!set[way].m_bUsed) {
            taken = &set[way];
            break;
        }
        int32_t tokens = TokensAt(set[way], now);
        if (tokens > most) {
            most = tokens;
            taken = &set[way];
        }
    }
    *taken = Bucket{address, now, static_cast<int32_t>(kFull), 1};
    return taken;
}

// A tick before the bucket's own (a clock set back) reads as a long wait.
int32_t CQueryBudget::TokensAt(const Bucket& bucket, uint32_t now)
{
    uint32_t elapsed = TickElapsed(now, bucket.m_nTick);
    if (elapsed >= kFullAfterMs)
        return static_cast<int32_t>(kFull);
    int64_t tokens = bucket.m_nTokens + int64_t{elapsed} * kBytesPerSecond;
    return static_cast<int32_t>(std::min(tokens, kFull));
}
