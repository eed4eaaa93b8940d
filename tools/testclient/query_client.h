// A server browser's side of the server query: raw UDP datagrams to the
// server's game port and the replies that come back, with waits that time
// out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testclient {

// A request as browsers write it: the tag, the 4 address and 2 port bytes
// the server echoes, the opcode, then any extra bytes.
std::vector<uint8_t> QueryRequest(const std::string& tag, uint32_t addressBytes,
                                  uint16_t portBytes, char opcode,
                                  const std::vector<uint8_t>& extra = {});

class CQueryClient {
public:
    // A socket on a free port of a loopback address (any of 127.0.0.0/8,
    // so tests can ask from several sources) aimed at the server's port.
    explicit CQueryClient(uint16_t serverPort, const char* localAddress = "127.0.0.1");
    ~CQueryClient();
    CQueryClient(const CQueryClient&) = delete;
    CQueryClient& operator=(const CQueryClient&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    bool Send(const std::vector<uint8_t>& datagram);
    // The next datagram that arrives, nullopt after timeoutMs.
    std::optional<std::vector<uint8_t>> Receive(int timeoutMs = 2000);

private:
    int m_fd = -1;
    uint16_t m_nServerPort;
};

}  // namespace testclient
