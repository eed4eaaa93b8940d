// The server information a joining player receives first, as its bytes
// arrive at a test client.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <BitStream.h>

#include "shared/network_manager.h"
#include "shared/server_info_record.h"
#include "support/digest.h"
#include "support/store_client_test.h"

namespace {

class ServerInfo : public StoreClientTest {
protected:
    std::vector<uint8_t> Receive()
    {
        std::optional<testclient::ReceivedMessage> message = m_client.WaitFor(MSG_SERVER_INFO);
        EXPECT_TRUE(message);
        return message ? message->bytes : std::vector<uint8_t>{};
    }
};

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST_F(ServerInfo, GoldenBytes)
{
    Store("b.txt", "abc");
    Store("a/Empty.dat", "");
    BuildStore();
    m_server.SetServerName("Test Server");
    m_server.SetWorldBounds(1000.5f, -1000.25f, 2000.0f, -2000.0f);

    EXPECT_TRUE(m_server.SendServerInfo(m_nIndex, 0x0105, "Player"));
    std::vector<uint8_t> expected = Bytes(
        std::string("\xAE"                                   // 174
                    "\x00\x00\x01\x05"                       // player key
                    "\x44\x7A\x20\x00\xC4\x7A\x10\x00"       // max x, min x
                    "\x44\xFA\x00\x00\xC4\xFA\x00\x00"       // max y, min y
                    "\x0BTest Server"
                    "\x06Player"
                    "\x02",                                  // file count
                    1 + 4 + 16 + 12 + 7 + 1));
    // Digest order: SHA-1 of "abc" (a999...) before that of nothing (da39...).
    for (const auto& [content, name] : {std::pair<std::string, std::string>{"abc", "b.txt"},
                                        {"", "a/Empty.dat"}}) {
        std::vector<uint8_t> digest = Sha1Bytes(content);
        expected.insert(expected.end(), digest.begin(), digest.end());
        expected.push_back(static_cast<uint8_t>(name.size()));
        expected.insert(expected.end(), name.begin(), name.end());
    }
    EXPECT_EQ(HexDigest(Sha1Bytes("abc").data()), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Receive(), expected);
}

TEST_F(ServerInfo, EmptyStoreOffersNothing)
{
    BuildStore();
    EXPECT_FALSE(m_server.SendServerInfo(m_nIndex, 7, "Ann"));
    std::vector<uint8_t> bytes = Receive();
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.back(), 0);  // the file count, last
}

// The count byte holds the number of names modulo 256; every entry follows.
TEST_F(ServerInfo, MoreThan255NamesAreAllListed)
{
    for (int i = 0; i < 257; ++i)
        Store(std::to_string(i) + ".dat", std::to_string(i) + " content");
    BuildStore();
    EXPECT_TRUE(m_server.SendServerInfo(m_nIndex, 7, "Ann"));
    std::vector<uint8_t> bytes = Receive();
    RakNet::BitStream in(bytes.data() + 1, static_cast<unsigned>(bytes.size() - 1), false);
    ServerInfoMessage message;
    ASSERT_TRUE(message.Read(in));
    EXPECT_EQ(message.m_nFileCount, 1);
    ASSERT_EQ(message.m_Entries.size(), 257u);
    EXPECT_EQ(message.m_PlayerName, "Ann");
    EXPECT_EQ(message.m_nPlayerKey, 7u);
}

}  // namespace
