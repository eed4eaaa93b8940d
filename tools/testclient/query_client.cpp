/*
 * Builds query datagrams and exchanges them with a server on this machine over one plain UDP
 * socket. The constructor opens and binds that socket, Send and Receive then share it, and the
 * destructor closes it.
 */
#include "testclient/query_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testclient {

std::vector<uint8_t> QueryRequest(const std::string& tag, uint32_t addressBytes,
                                  uint16_t portBytes, char opcode,
                                  const std::vector<uint8_t>& extra)
{
    std::vector<uint8_t> request(tag.begin(), tag.end());
    // Lowest byte first, whatever the host's byte order: 0x0100007F goes out as 7F 00 00 01, and a
    // port of 0x1E61 below as 61 1E.
    for (int shift = 0; shift < 32; shift += 8)
        request.push_back(static_cast<uint8_t>(addressBytes >> shift));
    request.push_back(static_cast<uint8_t>(portBytes));
    request.push_back(static_cast<uint8_t>(portBytes >> 8));
    request.push_back(static_cast<uint8_t>(opcode));
    request.insert(request.end(), extra.begin(), extra.end());
    return request;
}

CQueryClient::CQueryClient(uint16_t serverPort, const char* localAddress)
    : m_nServerPort(serverPort)
{
    m_fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (m_fd < 0)
        return;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    // The port stays 0, so the system picks a free one. A malformed address or a failed bind
    // leaves m_fd at -1, which IsOpen reports.
    if (inet_pton(AF_INET, localAddress, &local.sin_addr) != 1 ||
        bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
        close(m_fd);
        m_fd = -1;
    }
}

CQueryClient::~CQueryClient()
{
    if (m_fd >= 0)
        close(m_fd);
}

bool CQueryClient::Send(const std::vector<uint8_t>& datagram)
{
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    server.sin_port = htons(m_nServerPort);
    ssize_t sent = sendto(m_fd, datagram.data(), datagram.size(), 0,
                          reinterpret_cast<sockaddr*>(&server), sizeof(server));
    return sent == static_cast<ssize_t>(datagram.size());
}

std::optional<std::vector<uint8_t>> CQueryClient::Receive(int timeoutMs)
{
    pollfd ready{m_fd, POLLIN, 0};
    // 0 means that the wait ran out, -1 that poll failed.
    if (poll(&ready, 1, timeoutMs) != 1)
        return std::nullopt;
    // Larger than any UDP payload over IPv4, so nothing is cut off. An empty datagram yields an
    // empty vector, not nullopt.
    std::vector<uint8_t> datagram(65536);
    ssize_t got = recv(m_fd, datagram.data(), datagram.size(), 0);
    if (got < 0)
        return std::nullopt;
    datagram.resize(static_cast<size_t>(got));
    return datagram;
}

}  // namespace testclient
