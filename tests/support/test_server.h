// Servers for end-to-end tests on a free port: a network manager run on the
// test's own thread, or the server binary as a child process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shared/network_manager.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "testclient/test_client.h"

// A started network manager on a free loopback port. Clients connected
// through Connect pump it in their waits, so handlers run on the test's
// thread as they run on the server's main thread.
class CLoopbackServer {
public:
    explicit CLoopbackServer(uint32_t slots = 4, uint32_t maxPlayers = 4,
                             const char* password = "");
    bool Started() const { return m_nPort != 0; }
    uint16_t Port() const { return m_nPort; }
    CNetworkManager& Net() { return *m_pNet; }
    void Pump() { m_pNet->ProcessPackets(); }

    // Lets the client pump this server and connects it. Returns the
    // connection index the server gave it once the server has taken the
    // connection in, or kNoPlayerIndex when the connection failed.
    uint32_t Connect(testclient::CTestClient& client, const char* password = "");
    // Connects as Connect does and marks the connection joined, as the core
    // does once it accepts the join, so it receives what goes to all.
    uint32_t ConnectJoined(testclient::CTestClient& client);
    // The index under which the server has taken in the connection of the
    // client, until it has taken in its end; kNoPlayerIndex otherwise.
    uint32_t IndexOf(const testclient::CTestClient& client);

private:
    std::unique_ptr<CNetworkManager> m_pNet;
    uint16_t m_nPort = 0;
};

// The server binary started in a fresh folder on a free port.
class CServerProcess {
public:
    // Writes server.cfg when config is not empty, starts the binary with
    // -port and the extra arguments, and waits for its start lines.
    bool Start(const std::vector<std::string>& args = {}, const std::string& config = "");
    uint16_t Port() const { return m_nPort; }
    ChildProcess& Process() { return m_process; }
    TempDir& Dir() { return m_dir; }

private:
    TempDir m_dir;
    ChildProcess m_process;
    uint16_t m_nPort = 0;
};
