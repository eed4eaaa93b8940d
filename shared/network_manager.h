// The one wrapper of the RakNet peer: start and stop, receive and dispatch to
// the table of message handlers, the message-identifier writer, sends to one
// player, to all or to all but one, connection close, bans, pings and
// addresses. Everything runs on the main thread except the datagram hook,
// which RakNet calls on its receive thread.
#pragma once

#include <cstdint>
#include <vector>

#include <PacketPriority.h>
#include <RakNetTypes.h>

#include "shared/capped_file_reader.h"
#include "shared/message_ids.h"
#include "shared/server_file_list_cb.h"

namespace RakNet {
class BitStream;
class FileList;
class FileListProgress;
class FileListTransfer;
class RakNetSocket2;
class RakPeerInterface;
struct Packet;
}  // namespace RakNet

// The form of every message handler. rawId is the identifier as RakNet
// delivered it (so the handler of 145 tells 21, a disconnection notice, from
// 22, a lost connection); the payload follows the identifier and is valid
// only during the call.
using MessageHandler = void (*)(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload,
                                uint32_t length);

// Offered every incoming datagram before RakNet looks at it, on RakNet's
// receive thread: the socket it arrived on, the sender's IPv4 address in
// network order, its port in host order and the bytes (which the responder
// may change). Returns 1 when it has answered the datagram, which RakNet then
// drops, else 0.
using DatagramResponder = int32_t (*)(RakNet::RakNetSocket2* socket, uint32_t address,
                                      uint16_t port, uint8_t* data, int32_t length);

class CNetworkManager {
public:
    CNetworkManager();
    // Shuts the peer down (RakNet's disconnection notice to every
    // connection) and destroys it and the transfer plugin.
    ~CNetworkManager();
    CNetworkManager(const CNetworkManager&) = delete;
    CNetworkManager& operator=(const CNetworkManager&) = delete;

    // Starts the peer with `slots` connection slots (the player cap, which
    // bounds every later limit), an incoming limit of maxPlayers, the port,
    // the password and the bind host (empty: any local address). False when
    // RakNet cannot start; the peer then stays created but not running.
    bool StartServer(uint32_t slots, uint32_t maxPlayers, uint16_t port, const char* password,
                     const char* bindHost);

    // Stores the handler of an identifier in 145..344; false outside.
    bool RegisterHandler(int32_t id, MessageHandler handler);
    // Whether a handler is stored for the identifier.
    bool HasHandler(int32_t id) const;
    // Receives and dispatches every queued message (once per frame), each
    // under the index of the connection it belongs to. A connection RakNet
    // closed for passing one of its bounds is logged with the bound as its
    // loss is taken, also one that was never announced.
    void ProcessPackets();
    // Splits a received message into identifier and payload; false for an
    // empty message, a time-stamped one shorter than 10 bytes or carrying
    // one of RakNet's own identifiers, and a two-byte identifier without its
    // second byte.
    static bool DecodePacket(const RakNet::Packet& packet, int32_t* id, const uint8_t** payload,
                             uint32_t* length);
    // Maps RakNet's connection notices to 145 and 146, drops the local
    // identifiers arriving from a peer, and dispatches the rest.
    bool RouteMessage(uint32_t playerIndex, int32_t rawId, const uint8_t* payload,
                      uint32_t length);
    // Calls the handler of id, when id lies in 145..344 and one is set.
    void DispatchMessage(int32_t id, uint32_t playerIndex, int32_t rawId, const uint8_t* payload,
                         uint32_t length);

    // The identifier as the 8- or 16-bit value that goes on the wire.
    static int32_t EncodeMessageId(int32_t id);
    // Appends the identifier to a message being built (its first step).
    static void WriteMessageId(RakNet::BitStream& stream, int32_t id);

    // Sends with the given rules. Player index kAllPlayers sends to every
    // joined connection; an index without a connection sends nothing.
    // Broadcast, BroadcastRaw and SendToAllExcept reach every joined
    // connection (but the one index): a connection still in its handshake
    // gets nothing sent to all, as its join sequence brings it the state of
    // the world. Nothing is sent while the peer does not exist.
    void Send(uint32_t playerIndex, const RakNet::BitStream& stream, PacketPriority priority,
              PacketReliability reliability, uint8_t channel);
    void Broadcast(const RakNet::BitStream& stream, PacketPriority priority,
                   PacketReliability reliability, uint8_t channel);
    void BroadcastRaw(const uint8_t* data, uint32_t byteCount, PacketPriority priority,
                      PacketReliability reliability, uint8_t channel);
    void SendToAllExcept(uint32_t playerIndex, const RakNet::BitStream& stream,
                         PacketPriority priority, PacketReliability reliability, uint8_t channel);
    // The same, with the rules of the identifier at the head of the message.
    void Send(uint32_t playerIndex, const RakNet::BitStream& stream);
    void Broadcast(const RakNet::BitStream& stream);
    void BroadcastRaw(const uint8_t* data, uint32_t byteCount);
    void SendToAllExcept(uint32_t playerIndex, const RakNet::BitStream& stream);

    // Whether messages to all reach the connection at the index: the core
    // sets it as the connection joins and clears it as its state ends. It
    // holds the connection it was set for, so one that RakNet hands the
    // index to before the core hears of it gets nothing sent to all. An
    // index without a connection stays not joined.
    void SetJoined(uint32_t playerIndex, bool joined);

    // Closes the connection announced at the index: with silent false RakNet
    // first sends its disconnection notice (LOW_PRIORITY, channel 0); silent
    // drops it without notice, and RakNet reports a lost connection (145,
    // raw 22) afterwards. Nothing when RakNet has let that connection go,
    // also when a newer one, not yet announced, holds the index.
    void CloseConnection(uint32_t playerIndex, bool silent);

    // RakNet's ban list, by address text; bans never expire.
    void AddToBanList(const char* address);
    void RemoveFromBanList(const char* address);
    bool IsBanned(const char* address);

    // The IPv4 address of the connection announced at the index, first
    // octet in the lowest byte, until its end has been dispatched; 0 for an
    // index without one.
    uint32_t GetPlayerIP(uint32_t playerIndex);
    // Last measured ping in milliseconds; -1 before the first measurement
    // and for an index without a connection.
    int32_t GetPlayerPing(uint32_t playerIndex);
    // The index of the announced connection from the address, until its end
    // has been dispatched; kNoPlayerIndex for none.
    uint32_t GetConnectedIndex(const RakNet::SystemAddress& address) const;
    // The current limit of incoming connections (0 before the start).
    uint32_t GetMaxConnections() const;
    // Moves the limit, held to the connection slots; existing connections
    // stay.
    void SetMaxConnections(uint16_t count);
    // RakNet's incoming password: the text and its terminating zero.
    void SetPassword(const char* password);

    // Registers a listener of the content-file transfer (the end of each
    // pushed set); after StartServer.
    void AddFileListProgress(RakNet::FileListProgress* listener);
    // Pushes the files of the list to the connection as the set the client
    // named: HIGH_PRIORITY on ordering channel 1, read from disk in parts of
    // 1 MiB on the transfer's read thread. The list can go once this returns.
    // True when the set went to RakNet, which then reports its end; false,
    // with nothing sent, when no connection is held at the index.
    bool SendFileList(uint16_t setId, uint32_t playerIndex, RakNet::FileList* list);
    // Dispatches local message 256 for every connection whose pushed set the
    // transfer has reported finished since the last call (main thread, at
    // the start of the frame's message processing); the reports of
    // connections that have gone since are dropped.
    void DispatchFinishedDownloads();

    // The datagram responder for every network manager of the process;
    // nullptr lets RakNet process every datagram.
    static void SetDatagramResponder(DatagramResponder responder);

    RakNet::RakPeerInterface* GetPeer() const { return m_pPeer; }
    RakNet::FileListTransfer* GetFileTransfer() const { return m_pFileTransfer; }
    RakNet::IncrementalReadInterface* GetIncrementalReader() { return &m_IncrementalReader; }

private:
    // The connection RakNet announced at an index, the one the server's
    // state of that index is about: from its new-connection notice, or its
    // first packet when RakNet let it in without the notice, until its end
    // has been dispatched (open). After its end the record still names it,
    // so that nothing more from it is taken in.
    struct Connection {
        RakNet::SystemAddress address;
        RakNet::RakNetGUID guid;
        // When RakNet set the connection up, which tells a new connection of
        // the same peer (one RakNet instance on one port: the same address
        // and GUID) from the one before; 0 once RakNet has let it go, or had
        // before the server took it in.
        RakNet::TimeUS started = 0;
        bool open = false;

        bool Is(const RakNet::SystemAddress& a, const RakNet::RakNetGUID& g) const
        {
            return open && IsFrom(a, g);
        }
        bool IsFrom(const RakNet::SystemAddress& a, const RakNet::RakNetGUID& g) const
        {
            return address == a && guid == g;
        }
    };

    void LinkSocketsToPeer();
    void LogBoundClose(const RakNet::Packet& packet, uint8_t bound) const;
    void HandlePacket(const RakNet::Packet& packet);
    bool TakeSender(const RakNet::Packet& packet, int32_t id, uint32_t* index);
    bool HoldsSender(uint32_t index, const RakNet::Packet& packet, RakNet::TimeUS* started) const;
    const Connection* HeldConnection(uint32_t index) const;
    void SendBytes(const char* data, uint32_t byteCount, PacketPriority priority,
                   PacketReliability reliability, uint8_t channel, uint32_t target);
    void SendTo(const RakNet::SystemAddress& address, const char* data, uint32_t byteCount,
                PacketPriority priority, PacketReliability reliability, uint8_t channel);
    // The bytes to every joined connection but the one at except (none for
    // kNoPlayerIndex), each by its own send: RakNet's broadcast would also
    // reach connections in their handshake.
    void SendBytesToJoined(const char* data, uint32_t byteCount, PacketPriority priority,
                           PacketReliability reliability, uint8_t channel, uint32_t except);

    RakNet::RakPeerInterface* m_pPeer;
    RakNet::FileListTransfer* m_pFileTransfer;
    MessageHandler m_pfnHandlers[kMessageHandlerCount];
    CCappedFileReader m_IncrementalReader;
    // The joined connection of each index; RakNet's unassigned address for
    // none.
    RakNet::SystemAddress m_aJoined[kMaxConnectionSlots];
    // One per connection slot of the peer.
    std::vector<Connection> m_Connections;
    // RakNet's threads call these; the destructor has ended them before
    // members go.
    ServerFileListCB m_FileListCB;
};

extern CNetworkManager* g_pNetworkManager;
