// One bot of a load run: a test client that connects, joins, asks to spawn
// as the game client does, and then reports its player on foot at a fixed
// rate while it keeps count of what the server sends it.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "bot_path.h"
#include "load_options.h"
#include "testclient/test_client.h"

// What a bot received over a stretch of the run.
struct BotTraffic {
    uint64_t m_nReceived = 0;      // every server message
    uint64_t m_nOnFootRelays = 0;  // of them, other players on foot
};

enum class BotState : uint8_t {
    Connecting,  // waiting for RakNet's answer to the connection attempt
    Joining,     // join request sent, waiting for the server information
    InWorld,     // joined: sends its records
    Failed,      // refused, kicked or lost; see FailReason
};

class CLoadBot {
public:
    using Clock = std::chrono::steady_clock;

    CLoadBot(uint32_t index, const LoadOptions& options, const BotPath& path);
    CLoadBot(const CLoadBot&) = delete;
    CLoadBot& operator=(const CLoadBot&) = delete;

    // Starts the connection attempt; a bot whose attempt cannot start fails.
    void Start();
    // Takes what has arrived, counts it and answers the join flow.
    void Poll();
    // Sends the on-foot record when it is due (records per second from the
    // options, the first one spread by the bot's index so that bots do not
    // send in step). secondsInRun moves the bot along its path. Returns the
    // number of records sent.
    uint32_t SendDue(Clock::time_point now, double secondsInRun);
    // A bot that has not joined in time fails, naming the step it hung at.
    void GiveUpJoining();
    // Starts ending the connection with RakNet's disconnection notice;
    // Stopped tells when it is done.
    void Stop();
    bool Stopped() const { return m_Client.IsClosed(); }

    BotState State() const { return m_nState; }
    bool Spawned() const { return m_bSpawned; }
    // Why a failed bot failed, and whether it had joined before.
    const std::string& FailReason() const { return m_FailReason; }
    bool FailedInWorld() const { return m_bFailedInWorld; }
    // What was received since the last call.
    BotTraffic TakeTraffic();

private:
    void Handle(testclient::ReceivedMessage& message);
    void HandleConnectResult(int32_t id);
    void HandleServerChange(testclient::ReceivedMessage& message, uint8_t* value);
    void SendJoinRequest();
    void EnterWorld();
    void Fail(std::string reason);

    testclient::CTestClient m_Client;
    const LoadOptions& m_Options;
    BotPath m_Path;
    uint32_t m_nIndex;
    BotState m_nState = BotState::Connecting;
    bool m_bSpawned = false;
    bool m_bFailedInWorld = false;
    std::string m_FailReason;
    BotTraffic m_Traffic;
    // The last server change the bot has seen, echoed in every record so
    // that the server's checks treat its own changes as arrived.
    uint32_t m_nAckedSeq = 0;
    uint8_t m_nHealth = 100;
    uint8_t m_nArmour = 0;
    Clock::time_point m_NextSend{};
    Clock::duration m_Interval{};
};
