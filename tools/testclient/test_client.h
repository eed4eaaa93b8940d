// A protocol test client over RakNet: connects to a server like the game
// client does, sends messages built with the server's identifier scheme and
// wire helpers, and collects what the server sends, with waits that time
// out. The end-to-end tests use it; load tools grow from it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <PacketPriority.h>

#include "shared/send_record.h"

namespace RakNet {
class BitStream;
class FileListTransfer;
class RakPeerInterface;
}  // namespace RakNet

namespace testclient {

class CDownloadReceiver;

// A UDP port that is free on this machine right now.
uint16_t FindFreeUdpPort();

// One message as the client received it.
// One content file pushed by the server, as RakNet's file-list transfer
// delivered it.
struct DownloadedFile {
    uint16_t setId = 0;
    std::string name;
    std::vector<uint8_t> bytes;
};

struct ReceivedMessage {
    // Decoded like the server decodes: the server's identifiers from 145 on,
    // RakNet's own notices (accepted, disconnection, lost...) below 134.
    int32_t id = 0;
    std::vector<uint8_t> bytes;  // the whole message, identifier included
    uint32_t payloadOffset = 0;

    uint8_t* Payload() { return bytes.data() + payloadOffset; }
    uint32_t PayloadSize() const { return static_cast<uint32_t>(bytes.size()) - payloadOffset; }
    std::vector<uint8_t> PayloadBytes() const
    {
        return std::vector<uint8_t>(bytes.begin() + payloadOffset, bytes.end());
    }
};

class CTestClient {
public:
    CTestClient();
    // Ends with RakNet's disconnection notice, so the server frees the
    // connection slot at once.
    ~CTestClient();
    CTestClient(const CTestClient&) = delete;
    CTestClient& operator=(const CTestClient&) = delete;

    // Called on every turn of every wait: lets a server that runs on the
    // test's own thread process its messages meanwhile.
    void SetPump(std::function<void()> pump) { m_pump = std::move(pump); }

    // Connects, presenting the password with its terminating zero as the
    // game client does (nullptr presents no password bytes at all). Returns
    // the RakNet notice that ended the attempt: ID_CONNECTION_REQUEST_ACCEPTED,
    // ID_INVALID_PASSWORD, ID_CONNECTION_BANNED, ID_NO_FREE_INCOMING_CONNECTIONS,
    // ID_CONNECTION_ATTEMPT_FAILED and the like, or 0 on timeout.
    uint8_t Connect(uint16_t port, const char* password = "", int timeoutMs = 5000,
                    const char* host = "127.0.0.1");
    // The same with the password as exactly these bytes.
    uint8_t ConnectRaw(uint16_t port, const char* password, int passwordLength, int timeoutMs,
                       const char* host = "127.0.0.1");
    // Starts the attempt as Connect does without waiting: the notice that
    // ends it arrives in the queue (IsConnectResult). False when RakNet
    // could not start it.
    bool StartConnect(uint16_t port, const char* password = "", const char* host = "127.0.0.1");
    // True for the RakNet notices that end a connection attempt.
    static bool IsConnectResult(int32_t id);
    bool IsConnected() const;
    // Closes the connection; with notify the server gets RakNet's
    // disconnection notice (the call waits until it is delivered), without
    // it the server only notices the silence after RakNet's timeout.
    void Disconnect(bool notify = true);
    // Starts closing with the notice and returns at once; IsClosed tells
    // when RakNet has finished, so many clients can close side by side.
    void StartDisconnect();
    bool IsClosed() const;

    // Sends the stream's bytes to the server.
    void Send(const RakNet::BitStream& stream, PacketReliability reliability = RELIABLE_ORDERED,
              PacketPriority priority = HIGH_PRIORITY, uint8_t channel = 0);
    // Sends the identifier (in its wire form) followed by the payload.
    void Send(int32_t id, const std::vector<uint8_t>& payload,
              PacketReliability reliability = RELIABLE_ORDERED);
    // Sends the identifier followed by the record's wire form.
    template <typename Record>
    void SendRecord(int32_t id, const Record& record,
                    PacketReliability reliability = RELIABLE_ORDERED)
    {
        RakNet::BitStream stream;
        BuildRecordMessage(&stream, id, record);
        Send(stream, reliability);
    }
    // Sends exactly these bytes.
    void SendBytes(const std::vector<uint8_t>& bytes,
                   PacketReliability reliability = RELIABLE_ORDERED, uint8_t channel = 0);
    // Sends each byte string as one UDP datagram from the client's own
    // socket to the server, past RakNet's reliability layer, so tests can
    // craft datagrams that RakNet itself never sends. They go a few at a
    // time, so the server's socket keeps up. False when not connected.
    bool SendDatagrams(const std::vector<std::vector<uint8_t>>& datagrams);

    // Moves every message RakNet has delivered into the queue.
    void Poll();
    // Waits for the first message with the identifier (one already queued
    // counts) and takes it out of the queue; the others stay. nullopt after
    // timeoutMs.
    std::optional<ReceivedMessage> WaitFor(int32_t id, int timeoutMs = 5000);
    std::optional<ReceivedMessage> WaitForAny(std::initializer_list<int32_t> ids,
                                              int timeoutMs = 5000);
    // Collects for waitMs, then tells whether a message with the identifier
    // is queued (nothing is taken out).
    bool Received(int32_t id, int waitMs);
    std::deque<ReceivedMessage>& Queue() { return m_queue; }

    // Content downloads as the game client receives them. PrepareDownload
    // allows one pushed set from the server and returns its set id, which
    // goes into the file request; 0xFFFF when not connected.
    uint16_t PrepareDownload();
    // Waits until RakNet reports the set complete; false after timeoutMs.
    bool WaitForDownload(uint16_t setId, int timeoutMs = 10000);
    // Every file received so far, in arrival order.
    const std::vector<DownloadedFile>& Downloads() const;

    RakNet::RakPeerInterface* Peer() const { return m_pPeer; }
    uint16_t LocalPort() const;

private:
    bool StartConnectRaw(uint16_t port, const char* password, int passwordLength,
                         const char* host);
    std::optional<ReceivedMessage> TakeFirst(std::initializer_list<int32_t> ids);
    void Turn();

    RakNet::RakPeerInterface* m_pPeer;
    RakNet::FileListTransfer* m_pFileTransfer = nullptr;
    std::unique_ptr<CDownloadReceiver> m_pReceiver;
    std::function<void()> m_pump;
    std::deque<ReceivedMessage> m_queue;
    bool m_bConnected = false;
};

}  // namespace testclient
