// The server program under a peer's traffic, and what its tests share. In
// the sanitizer build the server runs with leak detection on, so memory that
// the receive path loses, or undefined behaviour on it, fails the test when
// the server stops; the release build checks that it survives and stops
// cleanly. In both the server's memory is bounded, so one that believes a
// peer's claims dies at once instead of taking the machine's memory.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_server.h"
#include "testclient/test_client.h"

using Clock = std::chrono::steady_clock;

constexpr int kJoinWaitMs = 10000;
constexpr int kDeliveryWaitMs = 10000;
constexpr int kStallMs = 500;
constexpr int kCloseWaitMs = 2000;
// The most memory the server may take; it needs a small part of it.
constexpr size_t kServerMemoryLimitMb = 1024;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The server binary with leak detection on, its memory bounded, and the
// reports plugin, which logs the length of every client report; players
// join it, and it must stop on SIGINT with exit code 0 and no sanitizer
// report in its output.
class ProgramTraffic : public ::testing::Test {
protected:
    void SetUp() override { StartServer({}); }

    // The plugin is the only one loaded; config adds lines to server.cfg.
    void StartServer(const std::vector<std::string>& args, const std::string& plugin = "reports",
                     const std::string& config = "", size_t memoryLimitMb = kServerMemoryLimitMb);

    // Connects the client, to the server or to a relay's port, and joins it
    // under the name; false when the server did not answer with the join
    // sequence.
    bool Join(testclient::CTestClient& client, const std::string& name, uint16_t port = 0);

    // A joined client's player-list request is answered.
    static bool Answers(testclient::CTestClient& client);

    // The connection at ID 0 is closed with the line that says which bound
    // it passed, and a joined player leaves as timed out.
    void ExpectClosedForBound(const std::string& line, bool joined = true);

    // The server's peak memory has grown since before by less than the
    // bound and the margin.
    void ExpectPeakGrowthBelow(long before, long boundKb, long marginKb);

    // A new player joins and is answered.
    void ExpectNewPlayerJoins();

    void ExpectCleanStop();

    CServerProcess m_server;
};

// A report of length bytes as a client sends it: identifier and record.
std::vector<uint8_t> ReportMessage(uint32_t length);

// One fragment of a split message, with whatever the sender claims about
// the message: its split id, its number of fragments, this one's place.
struct SplitFragment {
    uint16_t id;
    uint32_t count;
    uint32_t index;
    std::vector<uint8_t> bytes;
};

// A datagram of RakNet's reliability layer carrying the fragment. The
// fragment goes unreliable, so no message number has to fit the
// connection's, and datagram number 0 is taken in as a late one on any
// connection.
std::vector<uint8_t> FragmentDatagram(const SplitFragment& fragment);

using Clients = std::vector<std::unique_ptr<testclient::CTestClient>>;

// Waits until the server has taken in what the clients sent. A connection
// that the server closed without notice never drains, so the wait ends once
// nothing has moved for a while.
void WaitForDelivery(Clients& clients);

// Every third client vanishes; the others close with RakNet's notice side by
// side, and those that the server no longer hears are dropped at last.
void CloseAll(Clients& clients);

// How often part occurs in text.
size_t Occurrences(const std::string& text, const std::string& part);
