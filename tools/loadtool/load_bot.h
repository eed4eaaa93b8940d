// One bot of a load run: a test client that connects, joins, asks to spawn
// as the game client does, and then reports its player on foot (and, if
// asked, sends client reports) at fixed rates while it keeps count of what
// the server sends it. A churning bot leaves now and then and comes back as
// a new connection.
#pragma once

#include <chrono>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bot_path.h"
#include "load_options.h"
#include "peer_worker.h"
#include "send_schedule.h"
#include "testclient/test_client.h"

// What a bot received over a stretch of the run.
struct BotTraffic {
    uint64_t m_nReceived = 0;      // every server message
    uint64_t m_nOnFootRelays = 0;  // of them, other players on foot
};

// What a bot sent in one turn.
struct BotSends {
    uint32_t m_nRecords = 0;  // on foot
    uint32_t m_nReports = 0;
};

enum class BotState : uint8_t {
    Connecting,  // waiting for RakNet's answer to the connection attempt
    Joining,     // join request sent, waiting for the server information
    InWorld,     // joined: sends its records and reports
    Resting,     // a churning bot between two connections
    Failed,      // refused, kicked or lost, for good (a bot that does not churn)
};

// How a churning bot leaves.
enum class LeaveKind : uint8_t {
    Quit,    // the quit message, then RakNet's disconnection notice
    Notice,  // RakNet's disconnection notice alone
    Vanish,  // closes without a word; the server notices the silence
};
constexpr int kLeaveKinds = 3;

const char* LeaveName(LeaveKind kind);

// The fates of a bot's connections.
struct BotTally {
    uint32_t m_nConnections = 0;
    uint32_t m_nJoined = 0;
    uint32_t m_anLeaves[kLeaveKinds] = {};
    // Each failed connection by its reason.
    std::map<std::string, uint32_t> m_Failures;

    void Add(const BotTally& other);
};

class CLoadBot {
public:
    using Clock = std::chrono::steady_clock;

    // host and port are where the bot connects: the server, or the relay
    // in front of it. client is the first connection's, already started;
    // the worker makes the later ones and ends them all.
    CLoadBot(uint32_t index, const LoadOptions& options, const BotPath& path, std::string host,
             uint16_t port, CPeerWorker& worker, std::unique_ptr<testclient::CTestClient> client);
    // The worker ends the clients.
    ~CLoadBot();
    CLoadBot(const CLoadBot&) = delete;
    CLoadBot& operator=(const CLoadBot&) = delete;

    // Starts the connection attempt; a bot whose attempt cannot start fails.
    void Start();
    // Takes what has arrived, counts it and answers the join flow; a
    // churning bot also comes back when its rest is over, and gives up a
    // connection that has not joined in time.
    void Poll(Clock::time_point now);
    // A churning bot in the world leaves when its time has come.
    void Churn(Clock::time_point now);
    // Sends the on-foot record and the client report when they are due
    // (rates from the options, the first of each spread by the bot's index
    // so that bots do not send in step). secondsInRun moves the bot along
    // its path.
    BotSends SendDue(Clock::time_point now, double secondsInRun);
    // A connection that has not joined in time fails, naming the step it
    // hung at.
    void GiveUpJoining();
    // Starts ending the connection with RakNet's disconnection notice;
    // Stopped tells when it is done.
    void Stop();
    bool Stopped() const;

    BotState State() const { return m_nState; }
    bool Spawned() const { return m_bSpawned; }
    const BotTally& Tally() const { return m_Tally; }
    // What was received since the last call.
    BotTraffic TakeTraffic();

private:
    // A connection the bot has left, kept until RakNet has closed it.
    struct Retired {
        std::unique_ptr<testclient::CTestClient> client;
        Clock::time_point since;
    };

    void Handle(testclient::ReceivedMessage& message);
    void HandleConnectResult(int32_t id);
    void HandleServerChange(testclient::ReceivedMessage& message, uint8_t* value);
    void SendJoinRequest();
    void EnterWorld();
    void SendOnFoot(double secondsInRun);
    void Fail(std::string reason);
    void Leave(LeaveKind kind);
    // Puts the connection aside and rests before the next (churn only).
    void Rest(Clock::time_point now);
    void DropClosedRetired(Clock::time_point now);
    bool TakeNextClient();
    Clock::duration RandomStay();

    std::unique_ptr<testclient::CTestClient> m_pClient;
    std::future<std::unique_ptr<testclient::CTestClient>> m_NextClient;
    std::vector<Retired> m_Retired;
    CPeerWorker& m_Worker;
    const LoadOptions& m_Options;
    std::string m_Host;
    uint16_t m_nPort;
    BotPath m_Path;
    uint32_t m_nIndex;
    BotState m_nState = BotState::Connecting;
    bool m_bSpawned = false;
    BotTally m_Tally;
    BotTraffic m_Traffic;
    std::mt19937 m_Random;
    // The last server change the bot has seen, echoed in every record so
    // that the server's checks treat its own changes as arrived.
    uint32_t m_nAckedSeq = 0;
    uint8_t m_nHealth = 100;
    uint8_t m_nArmour = 0;
    CSendSchedule m_Records;
    CSendSchedule m_Reports;
    Clock::time_point m_JoinDeadline{};
    Clock::time_point m_LeaveAt{};
    Clock::time_point m_ReturnAt{};
};
