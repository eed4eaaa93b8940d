#include "shared/network_manager.h"

#include <atomic>
#include <cstring>
#include <vector>

#include <BitStream.h>
#include <FileListTransfer.h>
#include <MessageIdentifiers.h>
#include <RakNetSocket2.h>
#include <RakPeerInterface.h>

#include "shared/send_rules.h"

CNetworkManager* g_pNetworkManager = nullptr;

namespace {

constexpr uint32_t kShutdownBlockMs = 100;
constexpr char kContentChannel = 1;
constexpr unsigned int kContentPartSize = 1048576;
// RakNet's ping time of a connection before its first measurement.
constexpr int kUnmeasuredPing = 65535;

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
        int32_t id = 0;
        const uint8_t* payload = nullptr;
        uint32_t length = 0;
        if (DecodePacket(*packet, &id, &payload, &length)) {
            int index = m_pPeer->GetIndexFromSystemAddress(packet->systemAddress);
            RouteMessage(index < 0 ? kNoPlayerIndex : static_cast<uint32_t>(index), id, payload,
                         length);
        }
        m_pPeer->DeallocatePacket(packet);
    }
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
    RakNet::SystemAddress address = m_pPeer->GetSystemAddressFromIndex(target);
    if (address == RakNet::UNASSIGNED_SYSTEM_ADDRESS)
        return;
    m_pPeer->Send(data, static_cast<int>(byteCount), priority, reliability,
                  static_cast<char>(channel), address, false);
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
        m_pPeer->Send(data, static_cast<int>(byteCount), priority, reliability,
                      static_cast<char>(channel), address, false);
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
    RakNet::SystemAddress address = RakNet::UNASSIGNED_SYSTEM_ADDRESS;
    if (joined && m_pPeer)
        address = m_pPeer->GetSystemAddressFromIndex(playerIndex);
    m_aJoined[playerIndex] = address;
}

void CNetworkManager::CloseConnection(uint32_t playerIndex, bool silent)
{
    if (!m_pPeer)
        return;
    RakNet::SystemAddress address = m_pPeer->GetSystemAddressFromIndex(playerIndex);
    if (address == RakNet::UNASSIGNED_SYSTEM_ADDRESS)
        return;
    m_pPeer->CloseConnection(address, !silent, 0, LOW_PRIORITY);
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

uint32_t CNetworkManager::GetPlayerIP(uint32_t playerIndex)
{
    RakNet::SystemAddress address = RakNet::UNASSIGNED_SYSTEM_ADDRESS;
    if (m_pPeer)
        address = m_pPeer->GetSystemAddressFromIndex(playerIndex);
    return address.address.addr4.sin_addr.s_addr;
}

int32_t CNetworkManager::GetPlayerPing(uint32_t playerIndex)
{
    if (!m_pPeer)
        return -1;
    RakNet::SystemAddress address = m_pPeer->GetSystemAddressFromIndex(playerIndex);
    if (address == RakNet::UNASSIGNED_SYSTEM_ADDRESS)
        return -1;
    int ping = m_pPeer->GetLastPing(address);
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

void CNetworkManager::SendFileList(uint16_t setId, uint32_t playerIndex, RakNet::FileList* list)
{
    if (!m_pPeer || !m_pFileTransfer || !list)
        return;
    RakNet::SystemAddress address = m_pPeer->GetSystemAddressFromIndex(playerIndex);
    if (address == RakNet::UNASSIGNED_SYSTEM_ADDRESS)
        return;
    m_pFileTransfer->Send(list, m_pPeer, address, setId, HIGH_PRIORITY, kContentChannel,
                          &m_IncrementalReader, kContentPartSize);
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

// RakNet also answers with the index a closed connection had; only a live
// connection counts here.
uint32_t CNetworkManager::GetConnectedIndex(const RakNet::SystemAddress& address)
{
    int index = m_pPeer->GetIndexFromSystemAddress(address);
    if (index < 0 || m_pPeer->GetSystemAddressFromIndex(static_cast<unsigned>(index)) != address)
        return kNoPlayerIndex;
    return static_cast<uint32_t>(index);
}

void CNetworkManager::SetDatagramResponder(DatagramResponder responder)
{
    g_datagramResponder.store(responder);
}
