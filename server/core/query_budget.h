// How much the query responder may send to one source address. Query
// sources can be forged, so without a bound the game port would answer a
// few bytes with up to 2441 on the wire, to whatever address the request
// names: each IPv4 address gets a token bucket of reply bytes instead.
//
// A bucket holds 30 of the longest replies (list replies with 100 players
// of 23 characters) counted with their IPv4 and UDP headers, so a browser's
// refresh, or several browsers behind one address, is answered in full; it
// refills at 4 KiB a second, which keeps an address at that rate however
// fast it asks. A reply may go out while its bucket is above zero and is
// charged once built, so a bucket goes at most one reply below zero.
//
// The buckets sit in a fixed table of sets of eight; an address's set is
// chosen by a hash seeded at construction, so no one can aim addresses at
// a set. A new address takes a free bucket of its set or else the one
// holding most tokens, which loses least by starting full again: a bucket
// that a flood has spent goes last, so forging many sources does not buy a
// target a fresh budget, and a new browser always finds a bucket.
//
// No allocation, no lock: the responder's one calling thread owns it.
#pragma once

#include <cstdint>

class CQueryBudget {
public:
    // The longest reply (server_query.h holds the two equal).
    static constexpr uint32_t kLongestReply = 2413;
    static constexpr uint32_t kDatagramOverhead = 28;  // IPv4 and UDP headers
    static constexpr int32_t kBurstReplies = 30;
    static constexpr int32_t kCapacity =
        kBurstReplies * static_cast<int32_t>(kLongestReply + kDatagramOverhead);
    static constexpr uint32_t kBytesPerSecond = 4096;
    static constexpr uint32_t kSets = 256;
    static constexpr uint32_t kWays = 8;

    // A seed from the system's random source.
    CQueryBudget();
    explicit CQueryBudget(uint64_t seed);

    // Whether a reply to the address may go out at tick now (ms): its
    // bucket, refilled to now, holds tokens.
    bool Admit(uint32_t address, uint32_t now);
    // Takes a reply of that many bytes that went out to the address just
    // admitted from its bucket.
    void Charge(uint32_t address, uint32_t replyLength);

private:
    // Tokens are kept in thousandths of a byte, so a refill of any number of
    // milliseconds is exact.
    struct Bucket {
        uint32_t m_nAddress;
        uint32_t m_nTick;  // when m_nTokens was last brought up to date
        int32_t m_nTokens;
        uint8_t m_bUsed;
    };

    Bucket* SetOf(uint32_t address);
    Bucket* Find(uint32_t address);
    Bucket* Take(uint32_t address, uint32_t now);
    static int32_t TokensAt(const Bucket& bucket, uint32_t now);

    uint64_t m_nSeed;
    Bucket m_aBuckets[kSets * kWays] = {};
};
