// A core whose frames run in the test clients' waits, with every client-
// message handler registered and the probe plugin loaded: clients connect
// over loopback and join through the real handshake, the probe records the
// events (frames left out) and the test may act inside them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/client_state.h"
#include "shared/msg_join_request.h"
#include "support/player_world.h"
#include "support/plugin_host.h"
#include "testclient/test_client.h"

// The probe's slots of the events the tests look for.
constexpr int32_t kConnectEvent = 3;
constexpr int32_t kDisconnectEvent = 4;
constexpr int32_t kIncomingConnectionEvent = 33;

class JoiningWorld : public testing::Test {
protected:
    static constexpr int kWaitMs = 3000;
    // How long a client listens for what must not come.
    static constexpr int kSilenceMs = 300;

    JoiningWorld();
    void SetUp() override;
    // Players leave while the plugin is loaded.
    void TearDown() override;

    ProbeControl& Probe() { return host.Probe(0); }
    CServer& Server() { return world->Server(); }
    CPlayerPool& Pool() { return world->Pool(); }
    uint8_t State(uint32_t index) { return Server().GetClientState(index); }

    // Server frames until done, for at most kWaitMs.
    bool RunUntil(const std::function<bool()>& done);
    // Connects the client, whose waits then run server frames; its index
    // once the server has taken the connection in, else kNoPlayerIndex.
    uint32_t Connect(testclient::CTestClient& client);
    // Sends the request under the identifier.
    void Send(testclient::CTestClient& client, int32_t id, const MsgJoinRequest& request);
    // Sends the request and runs frames until the server has decided.
    void SendJoin(testclient::CTestClient& client, uint32_t index, const MsgJoinRequest& request);
    // Connects and joins; the player, or null.
    CPlayer* JoinAs(testclient::CTestClient& client, const char* name);
    // Sends the message and then a player-list request, and waits for the
    // list: the server has handled the message by then.
    static void SendSettled(testclient::CTestClient& client, int32_t id, const Bytes& payload);
    // Frames until RakNet has no connection left, then one more, so its
    // reports of every close have been dispatched.
    void RunUntilAllClosed();
    std::vector<ProbeEvent> EventsOf(int32_t slot) const;

    // What the actions log; the capture ends before any check reports.
    static std::string Logged(const std::function<void()>& actions);
    // A request that passes every check.
    static MsgJoinRequest Request(const char* name);

    TestPluginHost host;
    std::unique_ptr<CPlayerWorld> world = std::make_unique<CPlayerWorld>();
    std::function<void(ProbeControl&)> action;
    std::vector<ProbeEvent> events;

private:
    void OnProbeEvent(ProbeControl& probe);
};

// The two players most tests need.
class AliceAndBob : public JoiningWorld {
protected:
    // Both join through the handshake; false when either did not.
    bool JoinAliceAndBob()
    {
        alice = JoinAs(aliceClient, "Alice");
        bob = JoinAs(bobClient, "Bob");
        return alice && bob;
    }

    testclient::CTestClient aliceClient, bobClient;
    CPlayer* alice = nullptr;
    CPlayer* bob = nullptr;
};
