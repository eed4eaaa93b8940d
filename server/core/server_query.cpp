/*
 * Turns a raw query datagram into a reply and sends it back to its source. TakeRequest checks the
 * datagram and rewrites its tag in place, the budget admits or refuses the sender, BuildReply
 * chooses the reply by opcode, and SendReply puts it on the socket. The tag has to be rewritten
 * before building, because replies reuse the request's own header. On the other side a
 * QuerySnapshot is filled and handed over by Publish; the mutex covers that copy and the reading
 * of it, not the sending.
 */
#include "core/server_query.h"

#include <cstring>

#include <RakNetSocket2.h>

#include "core/safe_str.h"
#include "core/server.h"
#include "platform/platform.h"

CServerQuery g_ServerQuery;

namespace {

// Arrays of exactly four characters without a terminator, so sizeof gives the tag's length and
// string functions must not be used on them.
const char kRequestTag[4] = {'O', 'S', 'T', 'L'};
const char kReplyTag[4] = {'O', 'L', '0', '4'};
constexpr uint32_t kTagSize = sizeof(kRequestTag);
// Tag 4, address 4 and port 2 put the opcode at byte 10, the last byte of the 11-byte header.
constexpr uint32_t kOpcodeOffset = 10;

// Writes little-endian numbers and texts into a reply buffer whose size the
// caller has made large enough for the longest reply.
class CReplyWriter {
public:
    explicit CReplyWriter(uint8_t* out) : m_pOut(out) {}

    // Nothing here checks for space: a field added to a reply must also be added to the
    // kMax...ReplySize constant that sizes its buffer.
    void Bytes(const void* data, uint32_t count)
    {
        memcpy(m_pOut + m_nSize, data, count);
        m_nSize += count;
    }
    void U8(uint8_t value) { m_pOut[m_nSize++] = value; }
    // Low byte first by shifting, whatever the host's byte order: 0x1234 goes out as 34 12.
    void U16(uint16_t value)
    {
        U8(static_cast<uint8_t>(value));
        U8(static_cast<uint8_t>(value >> 8));
    }
    void U32(uint32_t value)
    {
        U16(static_cast<uint16_t>(value));
        U16(static_cast<uint16_t>(value >> 16));
    }
    // A 32-bit length and the text without its terminator; the text is held
    // to the field it came from.
    void Text32(const char* text, uint32_t fieldSize)
    {
        // Stops at fieldSize - 1 even if the terminator is missing, which is the length the reply
        // size constants count on. fieldSize must be at least 1, or the subtraction wraps.
        uint32_t length = static_cast<uint32_t>(strnlen(text, fieldSize - 1));
        U32(length);
        Bytes(text, length);
    }
    uint32_t Size() const { return m_nSize; }

private:
    uint8_t* m_pOut;
    uint32_t m_nSize = 0;
};

// The three opcodes; a ping only as its exact 15 bytes.
bool IsAnswered(uint8_t opcode, int32_t length)
{
    // Info and list requests may be longer than the header; their further bytes are ignored.
    switch (opcode) {
    case QUERY_INFO:
    case QUERY_CLIENT_LIST:
        return true;
    case QUERY_PING:
        return length == static_cast<int32_t>(kQueryPingSize);
    default:
        return false;
    }
}

// Whether the datagram is a request to answer. The tag of one that begins
// with "OSTL" becomes "OL04" whatever its opcode.
bool TakeRequest(uint8_t* data, int32_t length)
{
    // The length test comes before the tag and opcode are read, so both lie inside the datagram.
    if (!data || length < static_cast<int32_t>(kQueryHeaderSize) ||
        memcmp(data, kRequestTag, kTagSize) != 0)
        return false;
    memcpy(data, kReplyTag, kTagSize);
    return IsAnswered(data[kOpcodeOffset], length);
}

// The address goes into s_addr as it is and so must be in network byte order, while the port is
// expected in host order. The const_cast is there because RakNet's field is a plain char pointer.
void SendReply(RakNet::RakNetSocket2* socket, uint32_t address, uint16_t port,
               const uint8_t* reply, uint32_t length)
{
    RakNet::RNS2_SendParameters send;
    send.data = reinterpret_cast<char*>(const_cast<uint8_t*>(reply));
    send.length = static_cast<int>(length);
    send.systemAddress.address.addr4.sin_family = AF_INET;
    send.systemAddress.address.addr4.sin_addr.s_addr = address;
    send.systemAddress.SetPortHostOrder(port);
    // A failed send is not reported: the browser asks again.
    socket->Send(&send, __FILE__, __LINE__);
}

}  // namespace

// Leaves the player list alone, so it can run before or after the players are filled in.
void QuerySnapshot::CopySettings(const CServer& server)
{
    SafeStrCopy(m_szVersion, server.GetVersionText(), sizeof(m_szVersion));
    m_bHasPassword = server.HasPassword() ? 1 : 0;
    m_nMaxPlayers = static_cast<uint16_t>(server.GetMaxPlayers());
    server.GetServerName(m_szServerName, sizeof(m_szServerName));
    server.GetGameModeText(m_szGameModeText, sizeof(m_szGameModeText));
    server.GetMapName(m_szMapName, sizeof(m_szMapName));
}

// Needed before a reused snapshot is filled again: AddPlayer refuses slots still marked from the
// last round.
void QuerySnapshot::ClearPlayers()
{
    m_nPlayerCount = 0;
    memset(m_abHasPlayer, 0, sizeof(m_abHasPlayer));
    memset(m_aszPlayerNames, 0, sizeof(m_aszPlayerNames));
}

bool QuerySnapshot::AddPlayer(uint32_t slot, const char* name)
{
    // The range test must stay first, as it guards the array index after it.
    if (slot >= kMaxConnectionSlots || m_abHasPlayer[slot])
        return false;
    m_abHasPlayer[slot] = 1;
    // A null name still lists the player: he counts, and his entry is a single length byte of 0.
    SafeStrCopy(m_aszPlayerNames[slot], name ? name : "", kQueryNameSize);
    ++m_nPlayerCount;
    return true;
}

void CServerQuery::Publish(const QuerySnapshot& snapshot)
{
    // The snapshot is replaced whole under the lock, so a reply cannot mix values of two
    // snapshots.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_snapshot = snapshot;
}

int32_t CServerQuery::Answer(RakNet::RakNetSocket2* socket, uint32_t address, uint16_t port,
                             uint8_t* data, int32_t length)
{
    // Datagrams that are not answerable queries leave here without touching the budget.
    if (!TakeRequest(data, length))
        return 0;
    // A refused query is swallowed all the same: RakNet has no use for it.
    if (!m_budget.Admit(address, platform::GetTickMs()))
        return 1;
    uint32_t replyLength = 0;
    const uint8_t* reply = BuildReply(data, &replyLength);
    if (socket)
        SendReply(socket, address, port, reply, replyLength);
    // Charged with the length of the reply built, even without a socket: a ping costs 15.
    m_budget.Charge(address, replyLength);
    return 1;
}

// *reply is left unwritten when the result is 0, so test the length first. It fills the same
// buffers as Answer and must not run alongside it.
uint32_t CServerQuery::BuildReplyTo(uint8_t* data, int32_t length, const uint8_t** reply)
{
    uint32_t replyLength = 0;
    if (TakeRequest(data, length))
        *reply = BuildReply(data, &replyLength);
    return replyLength;
}

const uint8_t* CServerQuery::BuildReply(uint8_t* request, uint32_t* replyLength)
{
    // IsAnswered has already let through just three opcodes, so default means ping. A new opcode
    // accepted there needs a case here, or it would be echoed as a ping.
    switch (request[kOpcodeOffset]) {
    case QUERY_INFO:
        *replyLength = BuildInfoReply(request);
        return m_abInfoReply;
    case QUERY_CLIENT_LIST:
        *replyLength = BuildClientListReply(request);
        return m_abClientListReply;
    default:
        *replyLength = kQueryPingSize;
        return request;
    }
}

// The longest result is 11 + 12 + 5 + 12 + 127 + 126 = 293 bytes, the value of kMaxInfoReplySize.
uint32_t CServerQuery::BuildInfoReply(const uint8_t* header)
{
    CReplyWriter out(m_abInfoReply);
    out.Bytes(header, kQueryHeaderSize);
    std::lock_guard<std::mutex> lock(m_mutex);
    // The version goes out as its full fixed field, with no length in front.
    out.Bytes(m_snapshot.m_szVersion, kQueryVersionSize);
    out.U8(m_snapshot.m_bHasPassword);
    out.U16(m_snapshot.m_nPlayerCount);
    out.U16(m_snapshot.m_nMaxPlayers);
    out.Text32(m_snapshot.m_szServerName, kQueryServerNameSize);
    out.Text32(m_snapshot.m_szGameModeText, kQueryTextSize);
    out.Text32(m_snapshot.m_szMapName, kQueryTextSize);
    return out.Size();
}

// Count and names are read under one lock and so agree. Players "Al" and "Bob" give 11 + 2 + 3 + 4
// = 20 bytes.
uint32_t CServerQuery::BuildClientListReply(const uint8_t* header)
{
    CReplyWriter out(m_abClientListReply);
    out.Bytes(header, kQueryHeaderSize);
    std::lock_guard<std::mutex> lock(m_mutex);
    out.U16(m_snapshot.m_nPlayerCount);
    for (uint32_t slot = 0; slot < kMaxConnectionSlots; ++slot) {
        if (!m_snapshot.m_abHasPlayer[slot])
            continue;
        const char* name = m_snapshot.m_aszPlayerNames[slot];
        // At most 23, so it fits the length byte, and an entry takes no more than the 24 bytes per
        // slot reserved in the buffer.
        uint8_t nameLength = static_cast<uint8_t>(strnlen(name, kQueryNameSize - 1));
        out.U8(nameLength);
        out.Bytes(name, nameLength);
    }
    return out.Size();
}

int32_t HandleServerQuery(RakNet::RakNetSocket2* socket, uint32_t address, uint16_t port,
                          uint8_t* data, int32_t length)
{
    return g_ServerQuery.Answer(socket, address, port, data, length);
}
