/*
 * Wraps one RakNet peer and sorts what it delivers into a queue that the waiting calls search.
 * Poll decodes the packets and tracks the connected flag, and Turn runs the pump, polls and sleeps
 * briefly. The waits repeat Turn until they find what they want or their time is up, so messages
 * and files are collected only while the caller is inside such a call. Messages nobody takes stay
 * queued and can satisfy a later wait. For downloads, PrepareDownload has to come first, because
 * it creates the receiver and the set id that WaitForDownload looks for.
 */
#include "testclient/test_client.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <BitStream.h>
#include <FileListTransfer.h>
#include <FileListTransferCBInterface.h>
#include <MessageIdentifiers.h>
#include <RakNetSocket2.h>
#include <RakPeerInterface.h>

#include "shared/network_manager.h"

namespace testclient {

namespace {

using Clock = std::chrono::steady_clock;

// The notices that end a connection attempt.
constexpr std::initializer_list<int32_t> kConnectResults = {
    ID_CONNECTION_REQUEST_ACCEPTED, ID_CONNECTION_ATTEMPT_FAILED, ID_ALREADY_CONNECTED,
    ID_NO_FREE_INCOMING_CONNECTIONS, ID_CONNECTION_BANNED,        ID_INVALID_PASSWORD,
    ID_INCOMPATIBLE_PROTOCOL_VERSION, ID_IP_RECENTLY_CONNECTED};

// The longest Disconnect waits for the close; after that it returns anyway.
constexpr int kDisconnectWaitMs = 2000;
// Raw datagrams go in bursts that a server's socket buffer holds.
constexpr size_t kDatagramBurst = 64;
constexpr int kDatagramPauseMs = 1;
constexpr unsigned kShutdownBlockMs = 100;
// Where test servers' ports are drawn from.
constexpr int kFirstServerPort = 20000;
// Linux by default hands out ports from 32768 on for sockets bound to port 0, so this is the last
// one below them.
constexpr int kLastServerPort = 32767;
constexpr int kPortAttempts = 64;

}  // namespace

// Keeps what the file-list transfer delivers. RakNet calls it from the
// client's own receive calls, on the test's thread.
class CDownloadReceiver : public RakNet::FileListTransferCBInterface {
public:
    bool OnFile(OnFileStruct* file) override
    {
        DownloadedFile received;
        received.setId = file->setID;
        received.name = file->fileName;
        const auto* data = reinterpret_cast<const uint8_t*>(file->fileData);
        // A file without data is still recorded, with its name and no bytes.
        if (data)
            received.bytes.assign(data, data + file->byteLengthOfThisFile);
        files.push_back(std::move(received));
        return true;  // RakNet frees its copy
    }
    void OnFileProgress(FileProgressStruct*) override {}
    bool OnDownloadComplete(DownloadCompleteStruct* done) override
    {
        completed.push_back(done->setID);
        return false;  // the set is done; RakNet forgets it
    }

    // Files of every set pile up here in arrival order; setId tells them apart.
    std::vector<DownloadedFile> files;
    std::vector<uint16_t> completed;
};

namespace {

// A port that binds now, or 0.
uint16_t BindablePort(uint16_t wanted)
{
    // Tries the port by really binding it, then lets it go, so the answer holds only for that
    // moment.
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // Binding to all addresses also fails when another socket holds the port on just one of them.
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    addr.sin_port = htons(wanted);
    socklen_t len = sizeof(addr);
    uint16_t port = 0;
    // When wanted is 0 the system picks the port, and only getsockname tells which. If either call
    // fails, port stays 0.
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

}  // namespace

// Below the system's range of ports for sockets bound to port 0, which every
// test client and RakNet peer takes: none of them can take the port in the
// moment before the server binds it. Tests that run side by side draw at
// random.
uint16_t FindFreeUdpPort()
{
    static std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> below(kFirstServerPort, kLastServerPort);
    for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
        if (uint16_t port = BindablePort(static_cast<uint16_t>(below(random))))
            return port;
    }
    // With no luck in the range, any port the system offers will do. It may lie in the range other
    // sockets draw from, and 0 means that even this failed.
    return BindablePort(0);
}

// RakNet's start-up looks up the host's own addresses with gethostbyname,
// whose answer sits in one buffer for the whole process: two peers started
// side by side (the load tool starts them on several threads) can read each
// other's half-written answer and crash.
CTestClient::CTestClient() : m_pPeer(RakNet::RakPeerInterface::GetInstance())
{
    static std::mutex startup;
    RakNet::SocketDescriptor socket(0, nullptr);
    std::lock_guard<std::mutex> lock(startup);
    // Room for a single connection, which is why the other methods look for the server at index 0.
    m_pPeer->Startup(1, &socket, 1);
}

CTestClient::~CTestClient()
{
    // A polite end, so the server frees the connection slot at once.
    m_pPeer->Shutdown(kShutdownBlockMs);
    // The peer goes before the plugin attached to it. The receiver, which the plugin holds by bare
    // pointer, is freed last, when the members are destroyed after this body.
    RakNet::RakPeerInterface::DestroyInstance(m_pPeer);
    if (m_pFileTransfer)
        RakNet::FileListTransfer::DestroyInstance(m_pFileTransfer);
}

uint8_t CTestClient::Connect(uint16_t port, const char* password, int timeoutMs, const char* host)
{
    // The terminating zero counts: "abc" gives 4 bytes, "" gives 1 and nullptr 0.
    int length = password ? static_cast<int>(strlen(password) + 1) : 0;
    return ConnectRaw(port, password, length, timeoutMs, host);
}

uint8_t CTestClient::ConnectRaw(uint16_t port, const char* password, int passwordLength,
                                int timeoutMs, const char* host)
{
    if (!StartConnectRaw(port, password, passwordLength, host))
        return 0;
    // A result notice still queued from an earlier StartConnect would be taken as this attempt's
    // answer, so take that one out first.
    std::optional<ReceivedMessage> result = WaitForAny(kConnectResults, timeoutMs);
    if (!result)
        return 0;
    return static_cast<uint8_t>(result->id);
}

bool CTestClient::StartConnect(uint16_t port, const char* password, const char* host)
{
    int length = password ? static_cast<int>(strlen(password) + 1) : 0;
    return StartConnectRaw(port, password, length, host);
}

bool CTestClient::StartConnectRaw(uint16_t port, const char* password, int passwordLength,
                                  const char* host)
{
    // RakNet copies the password even when it has no bytes.
    if (!password) {
        // Any length passed along with a null password is ignored.
        password = "";
        passwordLength = 0;
    }
    return m_pPeer->Connect(host, port, password, passwordLength) ==
           RakNet::CONNECTION_ATTEMPT_STARTED;
}

bool CTestClient::IsConnectResult(int32_t id)
{
    return std::find(kConnectResults.begin(), kConnectResults.end(), id) != kConnectResults.end();
}

// The flag turns true only once Poll has read the acceptance. The count also shows a connection
// that RakNet has dropped while its notice is still unread.
bool CTestClient::IsConnected() const { return m_bConnected && m_pPeer->NumberOfConnections() > 0; }

void CTestClient::Disconnect(bool notify)
{
    // No address at index 0 means there is nothing to close.
    RakNet::SystemAddress server = m_pPeer->GetSystemAddressFromIndex(0);
    if (server == RakNet::UNASSIGNED_SYSTEM_ADDRESS)
        return;
    m_pPeer->CloseConnection(server, notify);
    m_bConnected = false;
    if (!notify)
        return;
    // RakNet closes once the notice is acknowledged.
    auto end = Clock::now() + std::chrono::milliseconds(kDisconnectWaitMs);
    // Turning rather than just sleeping keeps the pump running, so a server on this same thread
    // can answer the notice.
    while (!IsClosed() && Clock::now() < end)
        Turn();
}

void CTestClient::StartDisconnect()
{
    RakNet::SystemAddress server = m_pPeer->GetSystemAddressFromIndex(0);
    if (server == RakNet::UNASSIGNED_SYSTEM_ADDRESS)
        return;
    m_pPeer->CloseConnection(server, true);
    m_bConnected = false;
}

// A client that never connected counts as closed, as does one whose slot RakNet has freed. While
// the closing is still under way the answer is false.
bool CTestClient::IsClosed() const
{
    RakNet::SystemAddress server = m_pPeer->GetSystemAddressFromIndex(0);
    if (server == RakNet::UNASSIGNED_SYSTEM_ADDRESS)
        return true;
    RakNet::ConnectionState state = m_pPeer->GetConnectionState(server);
    return state == RakNet::IS_NOT_CONNECTED || state == RakNet::IS_DISCONNECTED;
}

void CTestClient::Send(const RakNet::BitStream& stream, PacketReliability reliability,
                       PacketPriority priority, uint8_t channel)
{
    // The stream goes out in whole bytes, so 9 bits are sent as 2 bytes. The last argument turns
    // broadcasting off, leaving the server as the only receiver.
    m_pPeer->Send(reinterpret_cast<const char*>(stream.GetData()),
                  static_cast<int>(stream.GetNumberOfBytesUsed()), priority, reliability,
                  static_cast<char>(channel), m_pPeer->GetSystemAddressFromIndex(0), false);
}

void CTestClient::Send(int32_t id, const std::vector<uint8_t>& payload,
                       PacketReliability reliability)
{
    RakNet::BitStream stream;
    CNetworkManager::WriteMessageId(stream, id);
    // The data pointer of an empty vector may be null, so an empty payload sends the identifier
    // alone.
    if (!payload.empty())
        stream.Write(reinterpret_cast<const char*>(payload.data()),
                     static_cast<unsigned int>(payload.size()));
    Send(stream, reliability);
}

void CTestClient::SendBytes(const std::vector<uint8_t>& bytes, PacketReliability reliability,
                            uint8_t channel)
{
    m_pPeer->Send(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()),
                  HIGH_PRIORITY, reliability, static_cast<char>(channel),
                  m_pPeer->GetSystemAddressFromIndex(0), false);
}

bool CTestClient::SendDatagrams(const std::vector<std::vector<uint8_t>>& datagrams)
{
    RakNet::SystemAddress server = m_pPeer->GetSystemAddressFromIndex(0);
    RakNet::RakNetSocket2* socket =
        server == RakNet::UNASSIGNED_SYSTEM_ADDRESS ? nullptr : m_pPeer->GetSocket(server);
    if (!socket)
        return false;
    for (size_t i = 0; i < datagrams.size(); ++i) {
        // Pauses come before datagrams 64, 128 and so on, so 200 datagrams make three pauses and a
        // list of up to 64 none.
        if (i > 0 && i % kDatagramBurst == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(kDatagramPauseMs));
        RakNet::RNS2_SendParameters send;
        send.data = const_cast<char*>(reinterpret_cast<const char*>(datagrams[i].data()));
        send.length = static_cast<int>(datagrams[i].size());
        send.systemAddress = server;
        socket->Send(&send, _FILE_AND_LINE_);
    }
    // True means the datagrams were handed to the socket; UDP does not tell whether they arrived.
    return true;
}

void CTestClient::Poll()
{
    while (RakNet::Packet* packet = m_pPeer->Receive()) {
        ReceivedMessage message;
        const uint8_t* payload = nullptr;
        uint32_t length = 0;
        // Packets that do not decode are left out of the queue but still freed below.
        if (CNetworkManager::DecodePacket(*packet, &message.id, &payload, &length)) {
            // The bytes are copied because the packet's memory goes back to RakNet at the end of
            // this pass.
            message.bytes.assign(packet->data, packet->data + packet->length);
            // The payload is the tail of the packet: 10 bytes with a payload of 8 give offset 2.
            message.payloadOffset = packet->length - length;
            if (message.id == ID_CONNECTION_REQUEST_ACCEPTED)
                m_bConnected = true;
            else if (message.id == ID_DISCONNECTION_NOTIFICATION ||
                     message.id == ID_CONNECTION_LOST)
                m_bConnected = false;
            // Connection notices are queued as well as noted in the flag, since ConnectRaw waits
            // for them here.
            m_queue.push_back(std::move(message));
        }
        m_pPeer->DeallocatePacket(packet);
    }
}

void CTestClient::Turn()
{
    // The pump runs before the poll, so replies it causes can be picked up in this turn if they
    // arrive quickly enough.
    if (m_pump)
        m_pump();
    Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Picks the oldest queued message that matches; the order of the identifiers in the list does not
// matter.
std::optional<ReceivedMessage> CTestClient::TakeFirst(std::initializer_list<int32_t> ids)
{
    auto it = std::find_if(m_queue.begin(), m_queue.end(), [&](const ReceivedMessage& m) {
        return std::find(ids.begin(), ids.end(), m.id) != ids.end();
    });
    if (it == m_queue.end())
        return std::nullopt;
    // Moved out first, because erase destroys the element.
    ReceivedMessage message = std::move(*it);
    m_queue.erase(it);
    return message;
}

std::optional<ReceivedMessage> CTestClient::WaitFor(int32_t id, int timeoutMs)
{
    return WaitForAny({id}, timeoutMs);
}

std::optional<ReceivedMessage> CTestClient::WaitForAny(std::initializer_list<int32_t> ids,
                                                       int timeoutMs)
{
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Messages already delivered are found without a turn, so a timeout of 0 still looks once.
    Poll();
    for (;;) {
        if (std::optional<ReceivedMessage> message = TakeFirst(ids))
            return message;
        // Checked after the search, so whatever the last turn brought in is still considered.
        if (Clock::now() >= end)
            return std::nullopt;
        Turn();
    }
}

bool CTestClient::Received(int32_t id, int waitMs)
{
    auto end = Clock::now() + std::chrono::milliseconds(waitMs);
    // Runs at least one turn, and always the full waitMs even when the message comes early. That
    // lets a test show that something does not arrive. Messages queued before the call count too.
    do
        Turn();
    while (Clock::now() < end);
    return std::any_of(m_queue.begin(), m_queue.end(),
                       [id](const ReceivedMessage& m) { return m.id == id; });
}

uint16_t CTestClient::PrepareDownload()
{
    // Plugin and receiver are made on the first call and kept, so later sets add to the same
    // lists.
    if (!m_pFileTransfer) {
        m_pFileTransfer = RakNet::FileListTransfer::GetInstance();
        m_pPeer->AttachPlugin(m_pFileTransfer);
        m_pReceiver = std::make_unique<CDownloadReceiver>();
    }
    // False tells RakNet not to delete the receiver, which m_pReceiver owns. The address limits
    // the set to files from the server.
    return m_pFileTransfer->SetupReceive(m_pReceiver.get(), false,
                                         m_pPeer->GetSystemAddressFromIndex(0));
}

bool CTestClient::WaitForDownload(uint16_t setId, int timeoutMs)
{
    // Without PrepareDownload no set can complete, so there is no point in waiting.
    if (!m_pReceiver)
        return false;
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const std::vector<uint16_t>& done = m_pReceiver->completed;
        if (std::find(done.begin(), done.end(), setId) != done.end())
            return true;
        if (Clock::now() >= end)
            return false;
        // Polling inside the turn is what lets the plugin call the receiver and add to the
        // completed list.
        Turn();
    }
}

const std::vector<DownloadedFile>& CTestClient::Downloads() const
{
    // Gives the returned reference something lasting to point to before any download is prepared.
    static const std::vector<DownloadedFile> kNone;
    // The list can grow on any later turn, so pointers to its elements should not be kept across
    // waits.
    return m_pReceiver ? m_pReceiver->files : kNone;
}

// The constructor asks for port 0, so this is the port the system chose.
uint16_t CTestClient::LocalPort() const { return m_pPeer->GetMyBoundAddress().GetPort(); }

}  // namespace testclient
