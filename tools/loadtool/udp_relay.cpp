#include "udp_relay.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Room for any datagram.
constexpr size_t kDatagramBuffer = 65536;
// Roomy socket buffers, so the relay itself loses nothing it was not told
// to while its thread is busy.
constexpr int kSocketBuffer = 4 * 1024 * 1024;
// The longest a poll waits, so a stop is seen soon.
constexpr int kMaxWaitMs = 10;
// A client silent this long is gone for the server too (RakNet gives up
// after 10 s); its socket towards the server is closed.
constexpr auto kIdleFlow = std::chrono::seconds(12);
constexpr auto kIdleCheck = std::chrono::seconds(1);

// The 32-bit address sits above the 16-bit port, so no two clients share a key. Both stay in
// network byte order, which does not matter for a mere key.
uint64_t FlowKey(const sockaddr_in& address)
{
    return (static_cast<uint64_t>(address.sin_addr.s_addr) << 16) | address.sin_port;
}

// Non-blocking, because the read loops go on until a read fails; a blocking socket would hang the
// thread there. The buffer sizes are requests that the kernel may cap.
int OpenSocket()
{
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kSocketBuffer, sizeof(kSocketBuffer));
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSocketBuffer, sizeof(kSocketBuffer));
    return fd;
}

bool ResolveIPv4(const std::string& host, uint16_t port, sockaddr_in& out)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    out = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    // The lookup was made without a service, so the port has to be filled in here.
    out.sin_port = htons(port);
    freeaddrinfo(found);
    return true;
}

// Every recent client holds a socket; a long churn run has many.
void RaiseDescriptorLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        // Raises the soft limit to the hard one for the whole process. A failure is ignored and
        // leaves the old limit in force.
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace

CUdpRelay::CUdpRelay(const RelayOptions& options, const std::string& serverHost,
                     uint16_t serverPort)
    : m_Options(options), m_ServerHost(serverHost), m_nServerPort(serverPort),
      m_Random(options.m_nSeed)
{
}

CUdpRelay::~CUdpRelay()
{
    // The thread must have ended before the sockets are closed, as it still polls and reads them.
    // Datagrams held back at that point are discarded.
    m_bStop = true;
    if (m_Thread.joinable())
        m_Thread.join();
    for (auto& [key, flow] : m_Flows)
        close(flow.fd);
    if (m_nClientFd >= 0)
        close(m_nClientFd);
}

bool CUdpRelay::Start(std::string& error)
{
    if (!ResolveIPv4(m_ServerHost, m_nServerPort, m_Server)) {
        error = "cannot resolve " + m_ServerHost;
        return false;
    }
    RaiseDescriptorLimit();
    m_nClientFd = OpenSocket();
    // The port stays zero, so the kernel picks a free one, and getsockname then tells which.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(local);
    if (m_nClientFd < 0 || bind(m_nClientFd, reinterpret_cast<sockaddr*>(&local), length) != 0 ||
        getsockname(m_nClientFd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        error = std::string("relay socket: ") + strerror(errno);
        return false;
    }
    // Port and idle clock are set before the thread starts, so neither is written while it runs
    // from another thread.
    m_nPort = ntohs(local.sin_port);
    m_LastIdleCheck = Clock::now();
    m_Thread = std::thread([this] { Run(); });
    return true;
}

// The three are loaded one by one while the relay may be running. A delayed datagram counts again
// as passed once sent: of 100 with 5 dropped and 10 held, the end is 95 passed, 5 dropped and 10
// delayed.
RelayCounts CUdpRelay::Counts() const
{
    return RelayCounts{m_nPassed.load(), m_nDropped.load(), m_nDelayed.load()};
}

void CUdpRelay::Run()
{
    std::vector<pollfd> fds;
    std::vector<Flow*> flows;
    while (!m_bStop) {
        // Entry 0 is the clients' socket and entry i + 1 belongs to flows[i]. Both lists are
        // rebuilt each round, since flows come and go.
        fds.assign(1, pollfd{m_nClientFd, POLLIN, 0});
        flows.clear();
        for (auto& [key, flow] : m_Flows) {
            fds.push_back(pollfd{flow.fd, POLLIN, 0});
            flows.push_back(&flow);
        }
        poll(fds.data(), fds.size(), WaitMs(Clock::now()));
        // Read again after the wait, so datagrams that fell due during it are sent in this round.
        Clock::time_point now = Clock::now();
        // New flows only add to the map, so the pointers taken stay good.
        if (fds[0].revents & POLLIN)
            ReadClients(now);
        for (size_t i = 0; i < flows.size(); ++i) {
            if (fds[i + 1].revents & POLLIN)
                ReadServer(*flows[i], now);
        }
        SendDue(now);
        // Last in the round, because erasing a flow would leave its pointer in the list dangling.
        CloseIdleFlows(now);
    }
}

void CUdpRelay::ReadClients(Clock::time_point now)
{
    uint8_t buffer[kDatagramBuffer];
    for (;;) {
        sockaddr_in from{};
        socklen_t length = sizeof(from);
        ssize_t size = recvfrom(m_nClientFd, buffer, sizeof(buffer), 0,
                                reinterpret_cast<sockaddr*>(&from), &length);
        if (size < 0)
            return;
        Flow* flow = FlowFor(from, now);
        if (!flow)
            continue;
        flow->lastSeen = now;
        if (!m_Options.m_fnToServer) {
            Relay(false, from, buffer, static_cast<size_t>(size), now);
            continue;
        }
        std::vector<uint8_t> datagram(buffer, buffer + size);
        if (m_Options.m_fnToServer(datagram))
            Relay(false, from, datagram.data(), datagram.size(), now);
    }
}

void CUdpRelay::ReadServer(Flow& flow, Clock::time_point now)
{
    uint8_t buffer[kDatagramBuffer];
    for (;;) {
        ssize_t size = recv(flow.fd, buffer, sizeof(buffer), 0);
        if (size < 0)
            return;
        Relay(true, flow.client, buffer, static_cast<size_t>(size), now);
    }
}

void CUdpRelay::Relay(bool toClient, const sockaddr_in& client, const uint8_t* data, size_t size,
                      Clock::time_point now)
{
    // One draw decides both questions. With shares of 0.05 and 0.10, a draw below 0.05 drops, one
    // from there to below 0.15 holds back, and the rest passes at once.
    double fate = std::uniform_real_distribution<double>(0.0, 1.0)(m_Random);
    if (fate < m_Options.m_fDropShare) {
        ++m_nDropped;
        return;
    }
    if (fate < m_Options.m_fDropShare + m_Options.m_fDelayShare) {
        ++m_nDelayed;
        uint32_t delayMs =
            std::uniform_int_distribution<uint32_t>(kMinDelayMs, kMaxDelayMs)(m_Random);
        // The bytes are copied, as the caller's buffer is used again for the next datagram.
        m_Held.push(Held{now + std::chrono::milliseconds(delayMs), toClient, client,
                         std::vector<uint8_t>(data, data + size)});
        return;
    }
    Send(toClient, client, data, size);
}

// Towards the server through the client's own socket; a datagram whose flow
// has been closed meanwhile goes with it.
void CUdpRelay::Send(bool toClient, const sockaddr_in& client, const uint8_t* data, size_t size)
{
    if (toClient) {
        // Sent from the socket the client connected to, so the answer comes from the address it
        // expects.
        sendto(m_nClientFd, data, size, 0, reinterpret_cast<const sockaddr*>(&client),
               sizeof(client));
    } else {
        auto flow = m_Flows.find(FlowKey(client));
        if (flow == m_Flows.end())
            return;
        send(flow->second.fd, data, size, 0);
    }
    ++m_nPassed;
}

// The earliest due is on top, so differing delays change the order: one held 200 ms at time 0
// leaves after one held 20 ms at time 100.
void CUdpRelay::SendDue(Clock::time_point now)
{
    while (!m_Held.empty() && m_Held.top().due <= now) {
        const Held& held = m_Held.top();
        Send(held.toClient, held.client, held.bytes.data(), held.bytes.size());
        // Popped only after sending, since held refers to the entry inside the queue.
        m_Held.pop();
    }
}

void CUdpRelay::CloseIdleFlows(Clock::time_point now)
{
    if (now - m_LastIdleCheck < kIdleCheck)
        return;
    m_LastIdleCheck = now;
    for (auto it = m_Flows.begin(); it != m_Flows.end();) {
        if (now - it->second.lastSeen < kIdleFlow) {
            ++it;
            continue;
        }
        close(it->second.fd);
        it = m_Flows.erase(it);
    }
}

// The client's own socket towards the server, opened on its first datagram;
// null when no socket can be had (the datagram is then lost).
CUdpRelay::Flow* CUdpRelay::FlowFor(const sockaddr_in& client, Clock::time_point now)
{
    uint64_t key = FlowKey(client);
    auto found = m_Flows.find(key);
    if (found != m_Flows.end())
        return &found->second;
    int fd = OpenSocket();
    if (fd < 0)
        return nullptr;
    // For UDP this sends nothing; it fixes the peer, so send needs no address and recv takes
    // datagrams from the server alone.
    if (connect(fd, reinterpret_cast<const sockaddr*>(&m_Server), sizeof(m_Server)) != 0) {
        close(fd);
        return nullptr;
    }
    // Added only once the socket is connected, so a failure leaves no half-made flow in the map.
    Flow& flow = m_Flows[key];
    flow.client = client;
    flow.fd = fd;
    flow.lastSeen = now;
    return &flow;
}

// Cut to whole milliseconds and kept within 0 to 10: due in 4.6 ms waits 4, in 200 ms waits 10,
// and overdue waits 0.
int CUdpRelay::WaitMs(Clock::time_point now) const
{
    if (m_Held.empty())
        return kMaxWaitMs;
    auto due = std::chrono::duration_cast<std::chrono::milliseconds>(m_Held.top().due - now);
    return static_cast<int>(std::clamp<int64_t>(due.count(), 0, kMaxWaitMs));
}
