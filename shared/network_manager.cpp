#include "shared/network_manager.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include <BitStream.h>
#include <FileListTransfer.h>
#include <MessageIdentifiers.h>
#include <RakNetDefines.h>
#include <RakNetSocket2.h>
#include <RakNetStatistics.h>
#include <RakPeerInterface.h>

#include "core/log.h"
#include "shared/send_rules.h"

CNetworkManager* g_pNetworkManager = nullptr;

namespace {

constexpr uint32_t kShutdownBlockMs = 100;
constexpr char kContentChannel = 1;
constexpr unsigned int kContentPartSize = 1048576;
// RakNet's ping time of a connection before its first measurement.
constexpr int kUnmeasuredPing = 65535;
// Stands for the receipt number of every message sent: no reliability the
// server uses ever returns it.
constexpr uint32_t kUnusedReceipt = 1;

std::atomic<DatagramResponder> g_datagramResponder{nullptr};

// Splits an identifier at data[0]; false when a two-byte identifier lacks its
// second byte.
bool DecodeId(const uint8_t* data, uint32_t length, int32_t* id, uint32_t* idSize)
{
    uint8_t first = data[0];
    if (first < kFirstWideIdByte || first > kLastWideIdByte) {
        *id = first;
        *idSize = 1;
        return true;
    }
    if (length < 2)
        return false;
    *id = ((first - 133) << 8) + data[1];
    *idSize = 2;
    return true;
}

// The identifier at the head of a message being sent, for its send rule.
int32_t HeadId(const uint8_t* data, uint32_t length)
{
    int32_t id = 0;
    uint32_t idSize = 0;
    if (length == 0 || !DecodeId(data, length, &id, &idSize))
        return 0;
    return id;
}

bool IsConnectionEnd(int32_t id)
{
    return id == ID_DISCONNECTION_NOTIFICATION || id == ID_CONNECTION_LOST;
}

uint32_t StreamBytes(const RakNet::BitStream& stream)
{
    return static_cast<uint32_t>((stream.GetNumberOfBitsUsed() + 7) / 8);
}

// RakNet's datagram hook, on its receive thread. Its result is the opposite
// of the responder's: true lets RakNet process the datagram. RakNet hands an
// answered datagram's buffer to nobody, so it goes back to the peer's
// receive-buffer pool here, through the socket's event handler (set by
// StartServer; until then the datagram is left to RakNet).
bool OnIncomingDatagram(RakNet::RNS2RecvStruct* datagram)
{
    DatagramResponder responder = g_datagramResponder.load();
    if (!responder || datagram->bytesRead <= 0 || !datagram->socket->GetEventHandler())
        return true;
    const RakNet::SystemAddress& from = datagram->systemAddress;
    int32_t answered = responder(datagram->socket, from.address.addr4.sin_addr.s_addr,
                                 from.GetPort(), reinterpret_cast<uint8_t*>(datagram->data),
                                 datagram->bytesRead);
    if (!answered)
        return true;
    datagram->socket->GetEventHandler()->DeallocRNS2RecvStruct(datagram, __FILE__, __LINE__);
    return false;
}

}  // namespace

CNetworkManager::CNetworkManager() : m_pPeer(nullptr), m_pFileTransfer(nullptr)
{
    for (MessageHandler& handler : m_pfnHandlers)
        handler = nullptr;
    for (RakNet::SystemAddress& joined : m_aJoined)
        joined = RakNet::UNASSIGNED_SYSTEM_ADDRESS;
}

CNetworkManager::~CNetworkManager()
{
    if (m_pPeer) {
        m_pPeer->Shutdown(kShutdownBlockMs);
        RakNet::RakPeerInterface::DestroyInstance(m_pPeer);
        m_pPeer = nullptr;
    }
    if (m_pFileTransfer) {
        RakNet::FileListTransfer::DestroyInstance(m_pFileTransfer);
        m_pFileTransfer = nullptr;
    }
}

bool CNetworkManager::StartServer(uint32_t slots, uint32_t maxPlayers, uint16_t port,
                                  const char* password, const char* bindHost)
{
    m_pPeer = RakNet::RakPeerInterface::GetInstance();
    m_pPeer->SetIncomingDatagramEventHandler(OnIncomingDatagram);

    // RakNet's own constructor copies the host without a bound; no IPv4
    // address text is as long as its field, so a longer one cannot bind.
    RakNet::SocketDescriptor socket;
    socket.port = port;
    if (bindHost && strlen(bindHost) >= sizeof(socket.hostAddress))
        return false;
    strcpy(socket.hostAddress, bindHost ? bindHost : "");
    if (m_pPeer->Startup(slots, &socket, 1) != RakNet::RAKNET_STARTED)
        return false;
    LinkSocketsToPeer();
    m_Connections.assign(slots, Connection{});

    SetMaxConnections(static_cast<uint16_t>(maxPlayers > 0xFFFF ? 0xFFFF : maxPlayers));
    m_pPeer->SetOccasionalPing(true);
    SetPassword(password);

    m_pFileTransfer = RakNet::FileListTransfer::GetInstance();
    m_pPeer->AttachPlugin(m_pFileTransfer);
    m_pFileTransfer->AddCallback(&m_FileListCB);
    m_pFileTransfer->StartIncrementalReadThreads(1);
    return true;
}

// Berkeley sockets reach their peer through a binding of their own and leave
// the socket's event handler unset; setting it to the peer gives the datagram
// hook the receive-buffer pool that an answered datagram goes back to.
void CNetworkManager::LinkSocketsToPeer()
{
    auto* pool = dynamic_cast<RakNet::RNS2EventHandler*>(m_pPeer);
    DataStructures::List<RakNet::RakNetSocket2*> sockets;
    m_pPeer->GetSockets(sockets);
    for (unsigned i = 0; i < sockets.Size(); ++i)
        sockets[i]->SetRecvEventHandler(pool);
}

bool CNetworkManager::RegisterHandler(int32_t id, MessageHandler handler)
{
    if (id < kFirstHandledMessageId || id > kLastHandledMessageId)
        return false;
    m_pfnHandlers[id - kFirstHandledMessageId] = handler;
    return true;
}

void CNetworkManager::ProcessPackets()
{
    if (!m_pPeer)
        return;
    while (RakNet::Packet* packet = m_pPeer->Receive()) {
        HandlePacket(*packet);
        m_pPeer->DeallocatePacket(packet);
    }
}

// RakNet closes such a connection as a dead one and tells of it as of a lost
// one, with the bound after the identifier: a joined player leaves as timed
// out. Only the reason is told here.
void CNetworkManager::LogBoundClose(const RakNet::Packet& packet, uint8_t bound) const
{
    const char* what = nullptr;
    unsigned limit = 0;
    if (bound == CONNECTION_CLOSED_FOR_RECEIVE_BOUND) {
        what = "its unfinished messages";
        limit = RECEIVE_BYTES_HELD_LIMIT;
    } else if (bound == CONNECTION_CLOSED_FOR_SEND_BOUND) {
        what = "the messages waiting to reach it";
        limit = SEND_BYTES_HELD_LIMIT;
    } else {
        return;
    }
    char text[64];
    packet.systemAddress.ToString(true, text, ':');
    // A connection RakNet never announced has no index.
    char where[24] = "";
    uint32_t index = packet.systemAddress.systemIndex;
    if (index < m_Connections.size() && m_Connections[index].Is(packet.systemAddress, packet.guid))
        snprintf(where, sizeof(where), " at ID %u", index);
    LogPrintf("Closing the connection from %s%s: %s took more than %u bytes.", text, where, what,
              limit);
}

void CNetworkManager::HandlePacket(const RakNet::Packet& packet)
{
    int32_t id = 0;
    const uint8_t* payload = nullptr;
    uint32_t length = 0;
    uint32_t index = kNoPlayerIndex;
    if (!DecodePacket(packet, &id, &payload, &length))
        return;
    if (id == ID_CONNECTION_LOST && length > 0)
        LogBoundClose(packet, payload[0]);
    if (!TakeSender(packet, id, &index))
        return;
    RouteMessage(index, id, payload, length);
    // Only once its end has been dispatched: plugins still find the
    // leaving player's address.
    if (IsConnectionEnd(id) && index < m_Connections.size()) {
        Connection& ended = m_Connections[index];
        ended.open = false;
        // RakNet reports an end as it lets the connection go, so what it
        // holds from the same peer at the index afterwards is a new
        // connection. The end of a close of the server's own comes from the
        // server at once, and RakNet holds the connection until its next
        // cycle.
        if (!packet.wasGeneratedLocally)
            ended.started = 0;
    }
}

// The index of the connection the packet belongs to, as RakNet stamps it on
// every packet it delivers, its own notices of a connection's end included.
// The sender's address is no guide: by the time the packet is taken RakNet
// may have given its index to a new connection, and an address answers with
// any index it once held. RakNet queues a connection's end before it frees
// the index for the next, so at each index the queue holds one
// connection's announcement, its messages and its end, then the next's.
// Packets from no connection go to kNoPlayerIndex.
bool CNetworkManager::TakeSender(const RakNet::Packet& packet, int32_t id, uint32_t* index)
{
    uint32_t stamped = packet.systemAddress.systemIndex;
    if (stamped >= m_Connections.size()) {
        *index = kNoPlayerIndex;
        return true;
    }
    *index = stamped;
    Connection& known = m_Connections[stamped];
    bool announced = id == ID_NEW_INCOMING_CONNECTION;
    if (!announced && known.Is(packet.systemAddress, packet.guid))
        return true;
    RakNet::TimeUS started = 0;
    bool held = HoldsSender(stamped, packet, &started);
    // The connection the server has taken in here, or has closed itself:
    // the late notice of one taken in without it, or what RakNet delivered
    // between the server's close and the next cycle of RakNet's, which
    // carries the close out. None of it takes the connection in again.
    if (known.IsFrom(packet.systemAddress, packet.guid) &&
        (!held || started == known.started))
        return false;
    // A client whose handshake ends out of order (its own connection notice
    // overtaken, a forged acceptance taken instead) is let in without an
    // announcement; it is the connection RakNet holds at the index. The
    // server takes it in as RakNet would have announced it, so it joins or
    // is dropped at its deadline like any other. Anything else is what a
    // connection sent before its announcement or a report of one already
    // gone: it goes nowhere.
    if (!announced && !held)
        return false;
    known = Connection{packet.systemAddress, packet.guid, started, true};
    if (!announced && !IsConnectionEnd(id))
        RouteMessage(stamped, ID_NEW_INCOMING_CONNECTION, nullptr, 0);
    return true;
}

// Whether RakNet holds the packet's sender, by its address and GUID, as the
// connection at the index, and since when. That is the connection held now,
// which may be a later one of the same peer than the packet's when RakNet
// has let the packet's go; RakNet's report of that end follows in the
// queue, and clears the start again.
bool CNetworkManager::HoldsSender(uint32_t index, const RakNet::Packet& packet,
                                  RakNet::TimeUS* started) const
{
    if (m_pPeer->GetSystemAddressFromIndex(index) != packet.systemAddress ||
        m_pPeer->GetGUIDFromIndex(index) != packet.guid)
        return false;
    RakNet::RakNetStatistics statistics;
    if (!m_pPeer->GetStatistics(index, &statistics))
        return false;
    *started = statistics.connectionStartTime;
    return true;
}

bool CNetworkManager::DecodePacket(const RakNet::Packet& packet, int32_t* id,
                                   const uint8_t** payload, uint32_t* length)
{
    const uint8_t* data = packet.data;
    uint32_t size = packet.length;
    if (size == 0 || !data)
        return false;
    uint32_t offset = 0;
    if (data[0] == ID_TIMESTAMP) {
        if (size < kTimestampHeaderSize + 1)
            return false;
        offset = kTimestampHeaderSize;
        // RakNet never stamps its own notices: a stamped 19, 21 or 22 would
        // be a peer forging a connection event.
        if (data[offset] < ID_USER_PACKET_ENUM)
            return false;
    }
    uint32_t idSize = 0;
    if (!DecodeId(data + offset, size - offset, id, &idSize))
        return false;
    offset += idSize;
    *payload = data + offset;
    *length = size - offset;
    return true;
}

bool CNetworkManager::RouteMessage(uint32_t playerIndex, int32_t rawId, const uint8_t* payload,
                                   uint32_t length)
{
    int32_t id = rawId;
    switch (rawId) {
    case ID_NEW_INCOMING_CONNECTION:
        id = MSG_NET_CONNECTED;
        break;
    case ID_DISCONNECTION_NOTIFICATION:
    case ID_CONNECTION_LOST:
        id = MSG_NET_DISCONNECTED;
        break;
    case MSG_NET_DISCONNECTED:
    case MSG_NET_CONNECTED:
    case MSG_NET_FILE_PUSHES_COMPLETE:
        return true;
    default:
        break;
    }
    DispatchMessage(id, playerIndex, rawId, payload, length);
    return true;
}

bool CNetworkManager::HasHandler(int32_t id) const
{
    int32_t index = id - kFirstHandledMessageId;
    return index >= 0 && index < kMessageHandlerCount && m_pfnHandlers[index] != nullptr;
}

void CNetworkManager::DispatchMessage(int32_t id, uint32_t playerIndex, int32_t rawId,
                                      const uint8_t* payload, uint32_t length)
{
    if (!HasHandler(id))
        return;
    m_pfnHandlers[id - kFirstHandledMessageId](playerIndex, static_cast<uint32_t>(rawId), payload,
                                               length);
}

int32_t CNetworkManager::EncodeMessageId(int32_t id)
{
    if (id < 256)
        return id;
    return ((id & ~0xFF) + 0x8500) | (id & 0xFF);
}

void CNetworkManager::WriteMessageId(RakNet::BitStream& stream, int32_t id)
{
    int32_t encoded = EncodeMessageId(id);
    if (id < 256)
        stream.Write(static_cast<uint8_t>(encoded));
    else
        stream.Write(static_cast<uint16_t>(encoded));
}

void CNetworkManager::SendBytes(const char* data, uint32_t byteCount, PacketPriority priority,
                                PacketReliability reliability, uint8_t channel, uint32_t target)
{
    if (!m_pPeer || byteCount == 0)
        return;
    if (target == kAllPlayers) {
        SendBytesToJoined(data, byteCount, priority, reliability, channel, kNoPlayerIndex);
        return;
    }
    // What is meant for one connection never reaches the next at its index.
    const Connection* connection = HeldConnection(target);
    if (!connection)
        return;
    SendTo(connection->address, data, byteCount, priority, reliability, channel);
}

// The server asks for no receipts: a receipt number of its own spares RakNet
// taking a lock for one on every message.
void CNetworkManager::SendTo(const RakNet::SystemAddress& address, const char* data,
                             uint32_t byteCount, PacketPriority priority,
                             PacketReliability reliability, uint8_t channel)
{
    m_pPeer->Send(data, static_cast<int>(byteCount), priority, reliability,
                  static_cast<char>(channel), address, false, kUnusedReceipt);
}

void CNetworkManager::SendBytesToJoined(const char* data, uint32_t byteCount,
                                        PacketPriority priority, PacketReliability reliability,
                                        uint8_t channel, uint32_t except)
{
    if (!m_pPeer || byteCount == 0)
        return;
    for (uint32_t index = 0; index < kMaxConnectionSlots; ++index) {
        const RakNet::SystemAddress& address = m_aJoined[index];
        if (index == except || address == RakNet::UNASSIGNED_SYSTEM_ADDRESS)
            continue;
        SendTo(address, data, byteCount, priority, reliability, channel);
    }
}

void CNetworkManager::Send(uint32_t playerIndex, const RakNet::BitStream& stream,
                           PacketPriority priority, PacketReliability reliability, uint8_t channel)
{
    SendBytes(reinterpret_cast<const char*>(stream.GetData()), StreamBytes(stream), priority,
              reliability, channel, playerIndex);
}

void CNetworkManager::Broadcast(const RakNet::BitStream& stream, PacketPriority priority,
                                PacketReliability reliability, uint8_t channel)
{
    BroadcastRaw(stream.GetData(), StreamBytes(stream), priority, reliability, channel);
}

void CNetworkManager::BroadcastRaw(const uint8_t* data, uint32_t byteCount,
                                   PacketPriority priority, PacketReliability reliability,
                                   uint8_t channel)
{
    SendBytesToJoined(reinterpret_cast<const char*>(data), byteCount, priority, reliability,
                      channel, kNoPlayerIndex);
}

void CNetworkManager::SendToAllExcept(uint32_t playerIndex, const RakNet::BitStream& stream,
                                      PacketPriority priority, PacketReliability reliability,
                                      uint8_t channel)
{
    SendBytesToJoined(reinterpret_cast<const char*>(stream.GetData()), StreamBytes(stream),
                      priority, reliability, channel, playerIndex);
}

void CNetworkManager::Send(uint32_t playerIndex, const RakNet::BitStream& stream)
{
    SendRule rule = GetSendRule(HeadId(stream.GetData(), StreamBytes(stream)));
    Send(playerIndex, stream, rule.priority, rule.reliability, rule.channel);
}

void CNetworkManager::Broadcast(const RakNet::BitStream& stream)
{
    BroadcastRaw(stream.GetData(), StreamBytes(stream));
}

void CNetworkManager::BroadcastRaw(const uint8_t* data, uint32_t byteCount)
{
    SendRule rule = GetSendRule(HeadId(data, byteCount));
    BroadcastRaw(data, byteCount, rule.priority, rule.reliability, rule.channel);
}

void CNetworkManager::SendToAllExcept(uint32_t playerIndex, const RakNet::BitStream& stream)
{
    SendRule rule = GetSendRule(HeadId(stream.GetData(), StreamBytes(stream)));
    SendToAllExcept(playerIndex, stream, rule.priority, rule.reliability, rule.channel);
}

void CNetworkManager::SetJoined(uint32_t playerIndex, bool joined)
{
    if (playerIndex >= kMaxConnectionSlots)
        return;
    const Connection* connection = joined ? HeldConnection(playerIndex) : nullptr;
    m_aJoined[playerIndex] = connection ? connection->address : RakNet::UNASSIGNED_SYSTEM_ADDRESS;
}

void CNetworkManager::CloseConnection(uint32_t playerIndex, bool silent)
{
    if (const Connection* connection = HeldConnection(playerIndex))
        m_pPeer->CloseConnection(connection->address, !silent, 0, LOW_PRIORITY);
}

// The connection announced at the index while RakNet still holds it there
// and it is open, else null. RakNet lets a connection go on its own thread
// and may give the index to the next before the server has taken in the
// end of the first: that one must not be closed or asked about in its place.
const CNetworkManager::Connection* CNetworkManager::HeldConnection(uint32_t index) const
{
    if (!m_pPeer || index >= m_Connections.size())
        return nullptr;
    const Connection& known = m_Connections[index];
    if (!known.Is(m_pPeer->GetSystemAddressFromIndex(index), m_pPeer->GetGUIDFromIndex(index)))
        return nullptr;
    return &known;
}

void CNetworkManager::AddToBanList(const char* address)
{
    if (m_pPeer && address)
        m_pPeer->AddToBanList(address, 0);
}

void CNetworkManager::RemoveFromBanList(const char* address)
{
    if (m_pPeer && address)
        m_pPeer->RemoveFromBanList(address);
}

bool CNetworkManager::IsBanned(const char* address)
{
    return m_pPeer && address && m_pPeer->IsBanned(address);
}

// Also once RakNet has let the connection go, as long as the server has not
// taken in its end: a ban of a player whose connection was just lost bans
// his address, not that of a newer connection at the index.
uint32_t CNetworkManager::GetPlayerIP(uint32_t playerIndex)
{
    if (playerIndex >= m_Connections.size() || !m_Connections[playerIndex].open)
        return 0;
    return m_Connections[playerIndex].address.address.addr4.sin_addr.s_addr;
}

int32_t CNetworkManager::GetPlayerPing(uint32_t playerIndex)
{
    const Connection* connection = HeldConnection(playerIndex);
    if (!connection)
        return -1;
    int ping = m_pPeer->GetLastPing(connection->address);
    return ping == kUnmeasuredPing ? -1 : ping;
}

uint32_t CNetworkManager::GetMaxConnections() const
{
    return m_pPeer ? m_pPeer->GetMaximumIncomingConnections() : 0;
}

void CNetworkManager::SetMaxConnections(uint16_t count)
{
    if (!m_pPeer)
        return;
    uint32_t slots = m_pPeer->GetMaximumNumberOfPeers();
    m_pPeer->SetMaximumIncomingConnections(static_cast<uint16_t>(count > slots ? slots : count));
}

void CNetworkManager::SetPassword(const char* password)
{
    if (!m_pPeer)
        return;
    if (!password)
        password = "";
    m_pPeer->SetIncomingPassword(password, static_cast<int>(strlen(password) + 1));
}

void CNetworkManager::AddFileListProgress(RakNet::FileListProgress* listener)
{
    if (m_pFileTransfer && listener)
        m_pFileTransfer->AddCallback(listener);
}

bool CNetworkManager::SendFileList(uint16_t setId, uint32_t playerIndex, RakNet::FileList* list)
{
    const Connection* connection = HeldConnection(playerIndex);
    if (!connection || !m_pFileTransfer || !list)
        return false;
    m_pFileTransfer->Send(list, m_pPeer, connection->address, setId, HIGH_PRIORITY,
                          kContentChannel, &m_IncrementalReader, kContentPartSize);
    return true;
}

void CNetworkManager::DispatchFinishedDownloads()
{
    if (!m_pPeer)
        return;
    std::vector<RakNet::SystemAddress> finished;
    m_FileListCB.TakeFinished(&finished);
    for (const RakNet::SystemAddress& address : finished) {
        uint32_t index = GetConnectedIndex(address);
        if (index != kNoPlayerIndex)
            DispatchMessage(MSG_NET_FILE_PUSHES_COMPLETE, index, MSG_NET_FILE_PUSHES_COMPLETE,
                            nullptr, 0);
    }
}

uint32_t CNetworkManager::GetConnectedIndex(const RakNet::SystemAddress& address) const
{
    for (uint32_t index = 0; index < m_Connections.size(); ++index) {
        if (m_Connections[index].open && m_Connections[index].address == address)
            return index;
    }
    return kNoPlayerIndex;
}

void CNetworkManager::SetDatagramResponder(DatagramResponder responder)
{
    g_datagramResponder.store(responder);
}
