// A lossy UDP relay between the bots and the server, on a thread of its
// own: each client address gets its own socket towards the server (so the
// server still sees one address per bot), and every datagram, either way,
// is dropped, held back or passed on at once, at random. Tests may also
// change or drop what goes to the server.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <queue>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>

struct RelayOptions {
    double m_fDropShare = 0.0;   // of the datagrams, each way
    double m_fDelayShare = 0.0;  // of the datagrams, held back kMinDelayMs..kMaxDelayMs
    uint32_t m_nSeed = 1;
    // Given each datagram on its way to the server before its fate is
    // decided, on the relay's thread: it may change the bytes, and false
    // drops them.
    std::function<bool(std::vector<uint8_t>& datagram)> m_fnToServer;
};

// Counts over the relay's life, both ways together.
struct RelayCounts {
    uint64_t m_nPassed = 0;  // at once or later
    uint64_t m_nDropped = 0;
    uint64_t m_nDelayed = 0;
};

class CUdpRelay {
public:
    static constexpr uint32_t kMinDelayMs = 20;
    static constexpr uint32_t kMaxDelayMs = 250;

    CUdpRelay(const RelayOptions& options, const std::string& serverHost, uint16_t serverPort);
    // Stops the thread and closes every socket.
    ~CUdpRelay();
    CUdpRelay(const CUdpRelay&) = delete;
    CUdpRelay& operator=(const CUdpRelay&) = delete;

    // Binds the clients' side on a free loopback port and starts the
    // thread; false with the reason in error when the server's address or
    // the socket fails.
    bool Start(std::string& error);
    // The port the bots connect to, once started.
    uint16_t Port() const { return m_nPort; }
    RelayCounts Counts() const;

private:
    using Clock = std::chrono::steady_clock;

    // One client address and its socket towards the server.
    struct Flow {
        sockaddr_in client{};
        int fd = -1;
        Clock::time_point lastSeen;
    };
    // A datagram held back until it is due, to the client or from it to
    // the server.
    struct Held {
        Clock::time_point due;
        bool toClient = false;
        sockaddr_in client{};
        std::vector<uint8_t> bytes;

        bool operator>(const Held& other) const { return due > other.due; }
    };

    void Run();
    void ReadClients(Clock::time_point now);
    void ReadServer(Flow& flow, Clock::time_point now);
    // Decides the datagram's fate: dropped, held back or sent now.
    void Relay(bool toClient, const sockaddr_in& client, const uint8_t* data, size_t size,
               Clock::time_point now);
    void Send(bool toClient, const sockaddr_in& client, const uint8_t* data, size_t size);
    void SendDue(Clock::time_point now);
    void CloseIdleFlows(Clock::time_point now);
    Flow* FlowFor(const sockaddr_in& client, Clock::time_point now);
    int WaitMs(Clock::time_point now) const;

    RelayOptions m_Options;
    std::string m_ServerHost;
    sockaddr_in m_Server{};
    uint16_t m_nServerPort;
    uint16_t m_nPort = 0;
    int m_nClientFd = -1;
    // Touched by the relay's thread only, once started.
    std::map<uint64_t, Flow> m_Flows;
    std::priority_queue<Held, std::vector<Held>, std::greater<>> m_Held;
    std::mt19937 m_Random;
    Clock::time_point m_LastIdleCheck;

    std::atomic<uint64_t> m_nPassed{0};
    std::atomic<uint64_t> m_nDropped{0};
    std::atomic<uint64_t> m_nDelayed{0};
    std::atomic<bool> m_bStop{false};
    std::thread m_Thread;
};
