// The content download exchange end to end: a test client that has joined
// asks for files by digest and receives them through RakNet's file-list
// transfer from a core object with a real network manager and a store in a
// temp folder, or from the server binary with its own store.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <BitStream.h>
#include <MessageIdentifiers.h>

#include "core/client_state.h"
#include "network/message_handlers.h"
#include "shared/file_request_record.h"
#include "shared/network_manager.h"
#include "support/digest.h"
#include "support/join_request.h"
#include "support/plugin_host.h"
#include "support/store_client_test.h"
#include "support/tampering_relay.h"
#include "support/test_server.h"

namespace {

using testclient::CTestClient;
using testclient::DownloadedFile;

std::vector<uint32_t> g_finished;
void RecordFinished(uint32_t index, uint32_t, const uint8_t*, uint32_t)
{
    g_finished.push_back(index);
}

// Bytes that differ from part to part, so a part out of place shows.
std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 4096) & 0xFF);
    return bytes;
}

std::string Text(const DownloadedFile& file)
{
    return std::string(file.bytes.begin(), file.bytes.end());
}

// Sends a request as the set setId for the digests, under a count that may
// announce more digests than follow.
void SendFileRequest(CTestClient& client, uint8_t count, uint16_t setId,
                     const std::vector<uint8_t>& digests)
{
    RakNet::BitStream out;
    CNetworkManager::WriteMessageId(out, MSG_FILE_REQUEST);
    uint8_t held = static_cast<uint8_t>(digests.size() / kSha1Length);
    FileRequestRecord{held, setId, digests.data()}.Write(out);
    out.GetData()[1] = count;
    client.Send(out);
}

class FileRequest : public StoreClientTest {
protected:
    void SetUp() override
    {
        // Before the client connects: the handler of 146 takes its
        // connection in.
        RegisterMessageHandlers(&m_loopback.Net());
        StoreClientTest::SetUp();
        // Records the end of each set where the player's flag would clear.
        g_finished.clear();
        m_loopback.Net().RegisterHandler(MSG_NET_FILE_PUSHES_COMPLETE, RecordFinished);
        // Whole frames from here: finished sets are dispatched at their start.
        m_client.SetPump([this] { m_server.Process(); });
    }
    // The report of the connection may still be queued when the client
    // has connected.
    void WaitUntilConnected() { WaitForState(m_nIndex, CLIENT_STATE_CONNECTED); }
    void WaitForState(uint32_t index, uint8_t state)
    {
        for (int i = 0; i < 3000 && m_server.GetClientState(index) != state; ++i) {
            m_loopback.Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(m_server.GetClientState(index), state);
    }
    void Join(uint32_t index)
    {
        WaitForState(index, CLIENT_STATE_CONNECTED);
        m_server.SetClientState(index, CLIENT_STATE_JOINED);
    }
    void Join() { Join(m_nIndex); }

    // Sends the request for the digests of these contents (or raw digests)
    // as a new set; returns its id.
    uint16_t Request(const std::vector<std::string>& contents)
    {
        std::vector<uint8_t> digests;
        for (const std::string& content : contents) {
            std::vector<uint8_t> digest = Sha1Bytes(content);
            digests.insert(digests.end(), digest.begin(), digest.end());
        }
        uint16_t setId = m_client.PrepareDownload();
        SendRequest(static_cast<uint8_t>(contents.size()), setId, digests);
        return setId;
    }
    void SendRequest(uint8_t count, uint16_t setId, const std::vector<uint8_t>& digests)
    {
        SendFileRequest(m_client, count, setId, digests);
    }
    // A new set of the client's that names the digests.
    static uint16_t RequestFrom(testclient::CTestClient& client,
                                const std::vector<uint8_t>& digests)
    {
        uint16_t setId = client.PrepareDownload();
        SendFileRequest(client, static_cast<uint8_t>(digests.size() / kSha1Length), setId,
                        digests);
        return setId;
    }
    std::vector<DownloadedFile> FilesOf(uint16_t setId) const { return FilesOf(m_client, setId); }
    static std::vector<DownloadedFile> FilesOf(const testclient::CTestClient& client,
                                               uint16_t setId)
    {
        std::vector<DownloadedFile> files;
        for (const DownloadedFile& file : client.Downloads())
            if (file.setId == setId)
                files.push_back(file);
        return files;
    }
};

TEST_F(FileRequest, KnownDigestBringsExactlyThatFile)
{
    Store("models/Car.dff", "car bytes");
    Store("same.txt", "shared");
    Store("twin.txt", "shared");
    Store("other.txt", "not asked for");
    BuildStore();
    Join();

    uint16_t setId = Request({"car bytes", "nothing in the store", "car bytes"});
    ASSERT_TRUE(m_client.WaitForDownload(setId));
    std::vector<DownloadedFile> files = FilesOf(setId);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, "models/Car.dff");
    EXPECT_EQ(Text(files[0]), "car bytes");
    m_client.Received(0, 50);
    EXPECT_EQ(g_finished, std::vector<uint32_t>{m_nIndex});

    // One content under two names goes once, under its first name.
    uint16_t sharedSet = Request({"shared"});
    ASSERT_TRUE(m_client.WaitForDownload(sharedSet));
    files = FilesOf(sharedSet);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, "same.txt");
    EXPECT_EQ(Text(files[0]), "shared");
}

// The digest as many times over.
std::vector<uint8_t> Repeated(const std::string& content, size_t times)
{
    const std::vector<uint8_t> digest = Sha1Bytes(content);
    std::vector<uint8_t> digests;
    for (size_t i = 0; i < times; ++i)
        digests.insert(digests.end(), digest.begin(), digest.end());
    return digests;
}

// A file goes to a connection once, however often one request or later
// ones name it; every set still ends, also one left without files, so the
// downloading flag clears. A new connection at the index gets it again.
TEST_F(FileRequest, EachFileGoesOnceAConnection)
{
    const std::string big = Pattern(3 * 1024 * 1024 / 2);
    Store("big.bin", big);
    Store("small.txt", "small");
    BuildStore();
    Join();

    std::vector<uint16_t> sets;
    for (int i = 0; i < 3; ++i) {
        sets.push_back(RequestFrom(m_client, Repeated(big, 255)));
        ASSERT_TRUE(m_client.WaitForDownload(sets.back(), 30000));
    }
    std::vector<uint8_t> mixed = Repeated(big, 2);
    for (uint8_t byte : Repeated("small", 3))
        mixed.push_back(byte);
    sets.push_back(RequestFrom(m_client, mixed));
    ASSERT_TRUE(m_client.WaitForDownload(sets.back()));
    m_client.Received(0, 50);
    EXPECT_EQ(g_finished, std::vector<uint32_t>(sets.size(), m_nIndex));
    ASSERT_EQ(m_client.Downloads().size(), 2u);
    ASSERT_EQ(FilesOf(sets[0]).size(), 1u);
    EXPECT_EQ(FilesOf(sets[0])[0].name, "big.bin");
    EXPECT_TRUE(Text(FilesOf(sets[0])[0]) == big);
    EXPECT_TRUE(FilesOf(sets[1]).empty());
    EXPECT_TRUE(FilesOf(sets[2]).empty());
    ASSERT_EQ(FilesOf(sets[3]).size(), 1u);
    EXPECT_EQ(Text(FilesOf(sets[3])[0]), "small");

    m_client.Disconnect();
    WaitForState(m_nIndex, CLIENT_STATE_NONE);
    testclient::CTestClient next;
    ASSERT_EQ(m_loopback.Connect(next), m_nIndex);
    next.SetPump([this] { m_server.Process(); });
    Join(m_nIndex);
    uint16_t setId = RequestFrom(next, Repeated(big, 2));
    ASSERT_TRUE(next.WaitForDownload(setId, 30000));
    ASSERT_EQ(FilesOf(next, setId).size(), 1u);
    EXPECT_TRUE(Text(FilesOf(next, setId)[0]) == big);
}

// Parts of 1 MiB, each read on the transfer's thread, make up the file.
TEST_F(FileRequest, LargeFileArrivesWhole)
{
    const std::string big = Pattern(5 * 1024 * 1024 / 2);
    Store("big.bin", big);
    Store("empty.txt", "");
    BuildStore();
    Join();

    uint16_t setId = Request({big, ""});
    ASSERT_TRUE(m_client.WaitForDownload(setId, 30000));
    std::vector<DownloadedFile> files = FilesOf(setId);
    ASSERT_EQ(files.size(), 2u);
    const DownloadedFile& bigFile = files[0].name == "big.bin" ? files[0] : files[1];
    const DownloadedFile& emptyFile = files[0].name == "big.bin" ? files[1] : files[0];
    EXPECT_EQ(bigFile.bytes.size(), big.size());
    EXPECT_TRUE(Text(bigFile) == big);
    EXPECT_EQ(emptyFile.name, "empty.txt");
    EXPECT_TRUE(emptyFile.bytes.empty());
}

// Files changed on disk after start-up still end the set: each arrives with
// the size recorded at start-up, what the disk no longer holds as zeros.
TEST_F(FileRequest, ChangedFilesStillEndTheTransfer)
{
    const std::string removed = Pattern(1500 * 1024);
    const std::string shrunk = "a file that will lose its tail";
    const std::string grown = "short";
    Store("removed.bin", removed);
    Store("shrunk.txt", shrunk);
    Store("grown.txt", grown);
    BuildStore();
    Join();
    std::filesystem::remove(m_dir.File("store/removed.bin"));
    Store("shrunk.txt", "a file");
    Store("grown.txt", "short, now much longer than it was at start-up");

    uint16_t setId = Request({removed, shrunk, grown});
    ASSERT_TRUE(m_client.WaitForDownload(setId, 30000));
    m_client.Received(0, 50);
    EXPECT_EQ(g_finished, std::vector<uint32_t>{m_nIndex});
    std::vector<DownloadedFile> files = FilesOf(setId);
    ASSERT_EQ(files.size(), 3u);
    for (const DownloadedFile& file : files) {
        if (file.name == "removed.bin")
            EXPECT_EQ(Text(file), std::string(removed.size(), '\0'));
        else if (file.name == "shrunk.txt")
            EXPECT_EQ(Text(file), "a file" + std::string(shrunk.size() - 6, '\0'));
        else
            EXPECT_EQ(Text(file), "short") << file.name;
    }
}

// A request for nothing sends nothing; one for unknown files only pushes an
// empty set, whose end comes at the start of the next frame.
TEST_F(FileRequest, RequestsWithoutFiles)
{
    Store("a.txt", "alpha");
    BuildStore();
    Join();

    uint16_t nothing = m_client.PrepareDownload();
    SendRequest(0, nothing, {});
    EXPECT_FALSE(m_client.WaitForDownload(nothing, 300));
    EXPECT_TRUE(g_finished.empty());

    uint16_t unknown = Request({"not stored", "nor this"});
    ASSERT_TRUE(m_client.WaitForDownload(unknown));
    EXPECT_TRUE(FilesOf(unknown).empty());
    m_client.Received(0, 50);
    EXPECT_EQ(g_finished, std::vector<uint32_t>{m_nIndex});
}

TEST_F(FileRequest, RequestShorterThanItsCountIsIgnored)
{
    Store("a.txt", "alpha");
    BuildStore();
    Join();
    std::vector<uint8_t> one = Sha1Bytes("alpha");
    uint16_t setId = m_client.PrepareDownload();
    SendRequest(2, setId, one);
    EXPECT_FALSE(m_client.WaitForDownload(setId, 300));
    EXPECT_TRUE(m_client.Downloads().empty());
    EXPECT_EQ(m_server.GetClientState(m_nIndex), CLIENT_STATE_JOINED);
}

// A connection that has not joined is kicked silently by the guard.
TEST_F(FileRequest, SenderMustHaveJoined)
{
    Store("a.txt", "alpha");
    BuildStore();
    WaitUntilConnected();
    // Without frames, so the join deadline does not drop it first.
    m_client.SetPump([this] { m_loopback.Pump(); });
    OutputCapture output;
    uint16_t setId = Request({"alpha"});
    EXPECT_FALSE(m_client.WaitForDownload(setId, 300));
    EXPECT_EQ(output.Log(), "Kicking player ID " + std::to_string(m_nIndex) +
                                ", tried to send a non-join packet when not yet joined.\n");
    EXPECT_EQ(m_server.GetClientState(m_nIndex), CLIENT_STATE_NONE);
    EXPECT_FALSE(m_client.Received(ID_DISCONNECTION_NOTIFICATION, 0));
    EXPECT_TRUE(m_client.Downloads().empty());
}

// The server binary with a store file of two parts. Its clients never take
// part in RakNet's file-list transfer, so none answers the first part of a
// push, and the push waits there until the test answers for the client.
class HeldPush : public testing::Test {
protected:
    static constexpr uint16_t kFirstSet = 1;
    static constexpr uint16_t kSecondSet = 2;

    void SetUp() override
    {
        m_server.Dir().Write("store/big.bin", m_big);
        ASSERT_TRUE(m_server.Start()) << m_server.Process().Output();
    }

    // Joins the client and asks twice for the big file: the first set holds
    // after its first part, the second is left without files and has ended.
    void JoinAndAskTwice(CTestClient& client, const char* name)
    {
        ASSERT_EQ(client.Connect(m_server.Port()), ID_CONNECTION_REQUEST_ACCEPTED);
        client.SendRecord(MSG_JOIN_REQUEST, JoinRequest(name));
        ASSERT_TRUE(client.WaitFor(MSG_SERVER_INFO));
        SendFileRequest(client, 1, kFirstSet, Sha1Bytes(m_big));
        ASSERT_TRUE(client.WaitFor(ID_FILE_LIST_REFERENCE_PUSH));
        // The first set's header came before its part, on the same channel.
        client.Queue().clear();
        SendFileRequest(client, 1, kSecondSet, Sha1Bytes(m_big));
        // RakNet reports the end of a set without files before its header.
        ASSERT_TRUE(client.WaitFor(ID_FILE_LIST_TRANSFER_HEADER));
    }
    // Answers the held part as the client's transfer would, and waits for
    // the last part: the server learnt of the set's end before sending it.
    static void FinishFirstSet(CTestClient& client)
    {
        RakNet::BitStream ack;
        ack.Write(static_cast<RakNet::MessageID>(ID_FILE_LIST_REFERENCE_PUSH_ACK));
        ack.Write(kFirstSet);
        client.Send(ack);
        ASSERT_TRUE(client.WaitFor(ID_FILE_LIST_REFERENCE_PUSH));
    }
    // Asks to spawn; true when the answer grants it.
    static bool SpawnGranted(CTestClient& client)
    {
        client.Send(MSG_SPAWN_REQUEST, std::vector<uint8_t>{});
        std::optional<testclient::ReceivedMessage> first =
            client.WaitForAny({MSG_SPAWN_ALLOWED, MSG_REQUEST_PROCESSED});
        EXPECT_TRUE(first);
        bool granted = first && first->id == MSG_SPAWN_ALLOWED;
        if (granted) {
            EXPECT_TRUE(client.WaitFor(MSG_REQUEST_PROCESSED));
        }
        return granted;
    }

    const std::string m_big = Pattern(3 * 1024 * 1024 / 2);
    CServerProcess m_server;
};

// The set without files ends at once, while the file is still on its way to
// the client: the spawn waits for the set that carries it, or for the
// client's word that it needs nothing more.
TEST_F(HeldPush, TheSpawnWaitsForTheSetThatCarriesTheFile)
{
    CTestClient finishing, needingNothing;
    ASSERT_NO_FATAL_FAILURE(JoinAndAskTwice(finishing, "Finishing"));
    ASSERT_NO_FATAL_FAILURE(JoinAndAskTwice(needingNothing, "Satisfied"));
    EXPECT_FALSE(SpawnGranted(finishing));
    EXPECT_FALSE(SpawnGranted(needingNothing));

    ASSERT_NO_FATAL_FAILURE(FinishFirstSet(finishing));
    EXPECT_TRUE(SpawnGranted(finishing));

    SendFileRequest(needingNothing, 0, 3, {});
    EXPECT_TRUE(SpawnGranted(needingNothing));
}

// The file goes whole through a link that drops a tenth of the datagrams
// each way and holds back another tenth: what the transfer queues for the
// connection while its parts come again stays inside RakNet's bounds, and
// the connection stays up.
TEST_F(HeldPush, TheFileArrivesWholeThroughALossyLink)
{
    constexpr int kLossyWaitMs = 60000;
    CTamperingRelay relay(m_server.Port(), 0.1, 0.1);
    ASSERT_TRUE(relay.Start());
    CTestClient client;
    ASSERT_EQ(client.Connect(relay.Port()), ID_CONNECTION_REQUEST_ACCEPTED);
    client.SendRecord(MSG_JOIN_REQUEST, JoinRequest("Lossy"));
    ASSERT_TRUE(client.WaitFor(MSG_SERVER_INFO));
    uint16_t setId = client.PrepareDownload();
    SendFileRequest(client, 1, setId, Sha1Bytes(m_big));
    ASSERT_TRUE(client.WaitForDownload(setId, kLossyWaitMs));
    ASSERT_EQ(client.Downloads().size(), 1u);
    EXPECT_TRUE(Text(client.Downloads().front()) == m_big);
    EXPECT_TRUE(client.IsConnected());
    EXPECT_EQ(m_server.Process().Output().find("Closing the connection"), std::string::npos);
    EXPECT_EQ(m_server.Process().Output().find("disconnected"), std::string::npos);
}

}  // namespace
