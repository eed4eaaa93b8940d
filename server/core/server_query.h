// The server-query responder: answers the server browsers' raw datagrams on
// the game port ("OSTL" requests, "OL04" replies, little-endian numbers).
//
// It runs on RakNet's receive thread, so it never reads the core object or
// the player pool: the main thread publishes a snapshot of what the replies
// show once per frame, and the responder copies from it under one mutex.
// Replies are built in fixed buffers, without allocation, and each source
// address is held to a budget of reply bytes (CQueryBudget), timed by the
// system tick: the frame tick belongs to the main thread.
//
// Request: tag "OSTL" (4), IPv4 address (4) and port (2) as the client wrote
// them, opcode (1). Every reply opens with those 11 bytes, tag "OL04".
//   'i'  + version[12] + password u8 + players u16 + max players u16
//        + name (u32 length + bytes) + game mode (same) + map name (same)
//   'c'  + players u16 + per player in slot order: u8 length + name
//   'p'  the 15-byte request itself (exactly 15 bytes, else no reply)
#pragma once

#include <cstdint>
#include <mutex>

#include "core/query_budget.h"
#include "shared/message_ids.h"

namespace RakNet {
class RakNetSocket2;
}
class CServer;

enum ServerQueryOpcode : uint8_t {
    QUERY_INFO = 'i',
    QUERY_CLIENT_LIST = 'c',
    QUERY_PING = 'p',
};

constexpr uint32_t kQueryHeaderSize = 11;
constexpr uint32_t kQueryPingSize = 15;
// Player names as the query lists them: at most 23 characters.
constexpr uint32_t kQueryNameSize = 24;
constexpr uint32_t kQueryVersionSize = 12;
constexpr uint32_t kQueryServerNameSize = 128;
constexpr uint32_t kQueryTextSize = 64;
constexpr uint32_t kMaxInfoReplySize = kQueryHeaderSize + kQueryVersionSize + 5 + 3 * 4 +
                                       (kQueryServerNameSize - 1) + 2 * (kQueryTextSize - 1);
constexpr uint32_t kMaxClientListReplySize =
    kQueryHeaderSize + 2 + kMaxConnectionSlots * kQueryNameSize;
static_assert(kMaxClientListReplySize == CQueryBudget::kLongestReply &&
                  kMaxInfoReplySize < kMaxClientListReplySize,
              "the budget knows the longest reply");

// The values the replies show, copied from the core on the main thread.
struct QuerySnapshot {
    char m_szVersion[kQueryVersionSize] = {};
    uint8_t m_bHasPassword = 0;
    uint16_t m_nPlayerCount = 0;
    uint16_t m_nMaxPlayers = 0;
    char m_szServerName[kQueryServerNameSize] = {};
    char m_szGameModeText[kQueryTextSize] = {};
    char m_szMapName[kQueryTextSize] = {};
    uint8_t m_abHasPlayer[kMaxConnectionSlots] = {};
    char m_aszPlayerNames[kMaxConnectionSlots][kQueryNameSize] = {};

    // The settings the 'i' reply shows.
    void CopySettings(const CServer& server);
    // Lists no player.
    void ClearPlayers();
    // Lists a player in his slot (a name cut to 23 characters); false and
    // nothing listed for a slot outside 0..99 or one listed already.
    bool AddPlayer(uint32_t slot, const char* name);
};

class CServerQuery {
public:
    CServerQuery() = default;
    CServerQuery(const CServerQuery&) = delete;
    CServerQuery& operator=(const CServerQuery&) = delete;

    // Main thread: the replies show this snapshot from now on.
    void Publish(const QuerySnapshot& snapshot);

    // Receive thread (one only): answers a query datagram on the socket it
    // came from, while the sender's address is within its budget. Returns
    // 1 when it was a query (answered, or refused over budget), 0 to leave
    // the datagram to RakNet. The tag of any datagram that begins with
    // "OSTL" is overwritten with "OL04", answered or not.
    int32_t Answer(RakNet::RakNetSocket2* socket, uint32_t address, uint16_t port, uint8_t* data,
                   int32_t length);
    // The reply Answer would send, built without a socket or a budget: its
    // length, 0 for a datagram that gets none, and in *reply where it lies
    // until the next call. The tag is overwritten as by Answer.
    uint32_t BuildReplyTo(uint8_t* data, int32_t length, const uint8_t** reply);

private:
    // The reply to a request whose opcode is answered, in its buffer.
    const uint8_t* BuildReply(uint8_t* request, uint32_t* replyLength);
    uint32_t BuildInfoReply(const uint8_t* header);
    uint32_t BuildClientListReply(const uint8_t* header);

    std::mutex m_mutex;
    QuerySnapshot m_snapshot;
    // Only the calling thread touches it, as the reply buffers.
    CQueryBudget m_budget;
    uint8_t m_abInfoReply[kMaxInfoReplySize] = {};
    uint8_t m_abClientListReply[kMaxClientListReplySize] = {};
};

// The responder of the running server, published to by CServer's frame.
extern CServerQuery g_ServerQuery;

// The network manager's datagram hook: g_ServerQuery.Answer.
int32_t HandleServerQuery(RakNet::RakNetSocket2* socket, uint32_t address, uint16_t port,
                          uint8_t* data, int32_t length);
