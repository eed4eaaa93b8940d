/*
 * Runs the server for tests in two ways: as a network manager inside the test process, driven by
 * Pump, or as a separate process with its own folder and port. Both pick a free UDP port first,
 * and both wait for a sign of readiness with a time limit.
 */
#include "support/test_server.h"

#include <chrono>
#include <thread>

#include <MessageIdentifiers.h>
#include <RakPeerInterface.h>

namespace {
constexpr int kStartAttempts = 5;
constexpr int kAcceptWaitMs = 3000;
constexpr int kStartWaitMs = 10000;
}  // namespace

CLoopbackServer::CLoopbackServer(uint32_t slots, uint32_t maxPlayers, const char* password)
{
    // Another process may take the free port first; try a few.
    for (int i = 0; i < kStartAttempts && m_nPort == 0; ++i) {
        uint16_t port = testclient::FindFreeUdpPort();
        // Each attempt gets a fresh manager. The port is stored on success alone, so it is still 0
        // after five failures.
        m_pNet = std::make_unique<CNetworkManager>();
        if (port && m_pNet->StartServer(slots, maxPlayers, port, password, "127.0.0.1"))
            m_nPort = port;
    }
}

uint32_t CLoopbackServer::IndexOf(const testclient::CTestClient& client)
{
    return m_pNet->GetConnectedIndex(RakNet::SystemAddress("127.0.0.1", client.LocalPort()));
}

uint32_t CLoopbackServer::Connect(testclient::CTestClient& client, const char* password)
{
    // Handing over Pump lets the client drive the server while it waits for the answer.
    client.SetPump([this] { Pump(); });
    if (client.Connect(m_nPort, password) != ID_CONNECTION_REQUEST_ACCEPTED)
        return kNoPlayerIndex;
    // The client hears of the accept before the server has taken the
    // connection in.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAcceptWaitMs);
    while (std::chrono::steady_clock::now() < end) {
        Pump();
        uint32_t index = IndexOf(client);
        if (index != kNoPlayerIndex)
            return index;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return kNoPlayerIndex;
}

uint32_t CLoopbackServer::ConnectJoined(testclient::CTestClient& client)
{
    uint32_t index = Connect(client);
    m_pNet->SetJoined(index, true);
    return index;
}

bool CServerProcess::Start(const std::vector<std::string>& args, const std::string& config)
{
    // Written before the start, into the folder the process runs in.
    if (!config.empty())
        m_dir.Write("server.cfg", config);
    m_nPort = testclient::FindFreeUdpPort();
    std::vector<std::string> all = {"-port", std::to_string(m_nPort)};
    all.insert(all.end(), args.begin(), args.end());
    if (!m_process.Start(ServerBinary(), all, m_dir.Path()))
        return false;
    // The line end is part of the text, so waiting for port 4000 is not satisfied by 40001.
    return m_process.WaitForOutput(" Port: " + std::to_string(m_nPort) + "\n", kStartWaitMs);
}
