/*
 * Drives the server's frames from the test's own waits: RunUntil calls Process in a loop, and
 * Connect gives the client a pump that does the same. A join goes from Connect through SendJoin to
 * a check of the slot's state. Meanwhile the probe's events gather in one shared list and may run
 * the test's action. The plugin is loaded in the constructor, before a test connects its first
 * client.
 */
#include "support/joining_world.h"

#include <chrono>
#include <thread>

#include <BitStream.h>
#include <MessageIdentifiers.h>
#include <RakPeerInterface.h>

#include "network/message_handlers.h"
#include "support/join_request.h"

JoiningWorld::JoiningWorld()
{
    host.Install("probe", {"probe"});
    OutputCapture quiet;
    host.Manager().LoadPluginList("probe");
    Probe().context = this;
    // The lambda captures nothing; it finds its fixture again through the context set above.
    Probe().onEvent = [](void* context, ProbeControl* probe) {
        static_cast<JoiningWorld*>(context)->OnProbeEvent(*probe);
    };
    RegisterMessageHandlers(&world->Loopback().Net());
}

void JoiningWorld::SetUp() { ASSERT_TRUE(world->Started()); }

void JoiningWorld::TearDown()
{
    // Destroying the world makes the remaining players leave, which can still raise events. With
    // action cleared they run no test code, whose captured locals may be gone. Resetting here also
    // keeps events alive for them: members are destroyed in reverse order, so events would go
    // before world.
    action = nullptr;
    world.reset();
}

void JoiningWorld::OnProbeEvent(ProbeControl& probe)
{
    if (probe.last.slot == 2)
        return;  // frames
    events.push_back(probe.last);
    if (action)
        action(probe);
}

bool JoiningWorld::RunUntil(const std::function<bool()>& done)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    // The condition is tested before the first frame, so one that already holds runs no frame.
    while (!done() && std::chrono::steady_clock::now() < end) {
        Server().Process();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

uint32_t JoiningWorld::Connect(testclient::CTestClient& client)
{
    client.SetPump([this] { Server().Process(); });
    if (client.Connect(world->Loopback().Port()) != ID_CONNECTION_REQUEST_ACCEPTED)
        return kNoPlayerIndex;
    uint32_t index = kNoPlayerIndex;
    // The client can learn of its acceptance before a server frame has taken the connection in, so
    // frames run until the slot is both found and connected.
    RunUntil([&] {
        index = world->Loopback().IndexOf(client);
        return index != kNoPlayerIndex && State(index) == CLIENT_STATE_CONNECTED;
    });
    return State(index) == CLIENT_STATE_CONNECTED ? index : kNoPlayerIndex;
}

// The identifier is separate from the request, so a test can send the same body under another
// message's number.
void JoiningWorld::Send(testclient::CTestClient& client, int32_t id, const MsgJoinRequest& request)
{
    RakNet::BitStream message;
    CNetworkManager::WriteMessageId(message, id);
    request.Write(message);
    client.Send(message);
}

void JoiningWorld::SendJoin(testclient::CTestClient& client, uint32_t index,
                            const MsgJoinRequest& request)
{
    Send(client, MSG_JOIN_REQUEST, request);
    // Leaving the connected state in either direction counts as a decision, a refusal included. A
    // timeout is not reported here; JoinAs notices it because the state is not joined.
    RunUntil([&] { return State(index) != CLIENT_STATE_CONNECTED; });
}

CPlayer* JoiningWorld::JoinAs(testclient::CTestClient& client, const char* name)
{
    uint32_t index = Connect(client);
    if (index == kNoPlayerIndex)
        return nullptr;
    SendJoin(client, index, Request(name));
    return State(index) == CLIENT_STATE_JOINED ? Pool().Get(index) : nullptr;
}

void JoiningWorld::SendSettled(testclient::CTestClient& client, int32_t id, const Bytes& payload)
{
    client.Send(id, payload);
    client.Send(MSG_PLAYER_LIST_REQUEST, Bytes{});
    EXPECT_TRUE(client.WaitFor(MSG_PLAYER_LIST)) << "message " << id;
}

void JoiningWorld::RunUntilAllClosed()
{
    RunUntil([&] { return world->Loopback().Net().GetPeer()->NumberOfConnections() == 0; });
    Server().Process();
}

std::vector<ProbeEvent> JoiningWorld::EventsOf(int32_t slot) const
{
    std::vector<ProbeEvent> of;
    for (const ProbeEvent& e : events) {
        if (e.slot == slot)
            of.push_back(e);
    }
    return of;
}

std::string JoiningWorld::Logged(const std::function<void()>& actions)
{
    OutputCapture output;
    actions();
    return output.Log();
}

MsgJoinRequest JoiningWorld::Request(const char* name) { return JoinRequest(name); }
