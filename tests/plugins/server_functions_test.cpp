// The server, plugin, message and world-settings functions as a plugin sees
// them: the server_functions plugin calls each in the running server and
// checks its result and effect, and the test client receives what they
// send.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <BitStream.h>
#include <MessageIdentifiers.h>

#include "shared/wire_text.h"
#include "support/test_plugins.h"
#include "support/test_server.h"
#include "testclient/test_client.h"

namespace {

using testclient::CTestClient;
using testclient::ReceivedMessage;

// The messages the functions send, in the order they come.
const std::initializer_list<int32_t> kSentByFunctions = {
    MSG_WORLD_SETTINGS, MSG_TIME,           MSG_CLIENT_SETTINGS_BLOCK, MSG_SERVER_NAME,
    MSG_CLIENT_MESSAGE, MSG_GAME_MESSAGE,   ID_DISCONNECTION_NOTIFICATION};

class ServerFunctions : public ::testing::Test {
protected:
    // Starts the server with the plugin, connects the client, lets the
    // plugin run and collects what reaches the client until the server
    // has shut down.
    void Run()
    {
        InstallTestPlugin(m_server.Dir(), "server_functions");
        ASSERT_TRUE(m_server.Start({"-appendname", " [T]", "-maxplayers", "40"},
                                   "servername Functions\nmaxplayers 20\n"
                                   "plugins server_functions\n"))
            << m_server.Process().Output();
        ASSERT_EQ(m_client.Connect(m_server.Port()), ID_CONNECTION_REQUEST_ACCEPTED);
        m_server.Dir().Write("go", "");
        while (std::optional<ReceivedMessage> message = m_client.WaitForAny(kSentByFunctions)) {
            if (message->id == ID_DISCONNECTION_NOTIFICATION)
                break;
            m_received.push_back(*message);
        }
        m_exitCode = m_server.Process().WaitForExit(10000);
        m_log = m_server.Dir().Read("server_log.txt");
    }

    std::vector<int32_t> ReceivedIds() const
    {
        std::vector<int32_t> ids;
        for (const ReceivedMessage& message : m_received)
            ids.push_back(message.id);
        return ids;
    }

    CServerProcess m_server;
    CTestClient m_client;
    std::vector<ReceivedMessage> m_received;
    int m_exitCode = -1;
    std::string m_log;
};

std::string ServerName(ReceivedMessage& message)
{
    RakNet::BitStream in(message.Payload(), message.PayloadSize(), false);
    std::string name;
    EXPECT_TRUE(ReadText(in, TEXT_LENGTH_8, 127, &name));
    EXPECT_EQ(in.GetNumberOfUnreadBits(), 0u);
    return name;
}

TEST_F(ServerFunctions, EveryFunctionDoesItsWork)
{
    ASSERT_NO_FATAL_FAILURE(Run());
    EXPECT_EQ(m_exitCode, 0) << m_server.Process().Output();
    EXPECT_EQ(m_log.find("FAIL"), std::string::npos) << m_log;
    const std::string port = std::to_string(m_server.Port());
    EXPECT_NE(m_log.find("server_functions: port " + port + "\n"), std::string::npos) << m_log;
    // A percent sign in the formatted text stays as it is.
    EXPECT_NE(m_log.find("server_functions: logged 100%d sure\n"), std::string::npos);
    // The shutdown event follows the frame that called ShutdownServer.
    const std::string end = " checks, 0 failed\nserver_functions: shutdown event\n";
    ASSERT_GE(m_log.size(), end.size());
    EXPECT_EQ(m_log.substr(m_log.size() - end.size()), end) << m_log;

    ASSERT_EQ(ReceivedIds(), (std::vector<int32_t>{MSG_SERVER_NAME, MSG_SERVER_NAME}));
    EXPECT_EQ(ServerName(m_received[0]), std::string(123, 'n') + " [T]");
    EXPECT_EQ(ServerName(m_received[1]), "Renamed [T]");
}

}  // namespace
