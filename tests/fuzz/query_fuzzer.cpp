// libFuzzer target over the server-query responder: an input sets the
// settings and players its snapshot shows, as the frame publishes them, and
// ends in a datagram, which the responder answers as on the receive thread.
// Each reply is read back field by field against the snapshot: it must fit
// its buffer, carry exactly what the snapshot holds, and come only for the
// three opcodes.
//
// Input: flags (bit 0 a password, bit 1 "OSTL" put before the datagram),
// the maximum players, the player count (modulo 101), then texts as
// [length][bytes] for the server name, game mode, map name and version,
// then per player [slot][length][name bytes], and the rest is the datagram.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/server.h"
#include "core/server_query.h"

namespace {

constexpr uint8_t kPasswordFlag = 0x01;
constexpr uint8_t kTagFlag = 0x02;
constexpr uint32_t kMaxPlayerCount = 100;
const char kRequestTag[] = "OSTL";
const char kReplyTag[] = "OL04";
constexpr size_t kTagSize = 4;
constexpr size_t kOpcodeOffset = 10;

void Check(bool property, const char* what)
{
    if (property)
        return;
    fprintf(stderr, "query fuzzer: %s\n", what);
    abort();
}

// Reads the input front to back; past its end every read is empty.
class CInput {
public:
    CInput(const uint8_t* data, size_t size) : m_pData(data), m_nLeft(size) {}

    uint8_t Byte()
    {
        if (m_nLeft == 0)
            return 0;
        --m_nLeft;
        return *m_pData++;
    }
    // Up to its first zero byte, as the setters see it.
    std::string Text()
    {
        size_t length = Byte();
        length = std::min(length, m_nLeft);
        std::string text(reinterpret_cast<const char*>(m_pData), length);
        m_pData += length;
        m_nLeft -= length;
        return text.substr(0, text.find('\0'));
    }
    std::vector<uint8_t> Rest() const { return {m_pData, m_pData + m_nLeft}; }

private:
    const uint8_t* m_pData;
    size_t m_nLeft;
};

// The settings through their setters, or through server.cfg for those that
// have none.
QuerySnapshot MakeSnapshot(CInput& in, uint8_t flags)
{
    CServer server(CServer::DefaultsOnly{});
    server.SetMaxPlayers(in.Byte());
    uint32_t players = in.Byte() % (kMaxPlayerCount + 1);
    server.SetServerName(in.Text().c_str());
    server.SetGameModeText(in.Text().c_str());
    for (const char* key : {"mapname ", "version "}) {
        std::string line = key + in.Text();
        server.ParseConfigLine(line.data());
    }
    server.SetServerPassword(flags & kPasswordFlag ? "secret" : "");
    QuerySnapshot snapshot;
    snapshot.CopySettings(server);
    snapshot.ClearPlayers();
    for (uint32_t i = 0; i < players; ++i) {
        uint8_t slot = in.Byte();
        snapshot.AddPlayer(slot, in.Text().c_str());
    }
    return snapshot;
}

// Reads a reply as a browser does, little-endian, never past its end.
class CReply {
public:
    CReply(const uint8_t* data, uint32_t size) : m_pData(data), m_nSize(size) {}

    const uint8_t* Take(uint32_t count, const char* what)
    {
        Check(m_nSize - m_nRead >= count, what);
        const uint8_t* at = m_pData + m_nRead;
        m_nRead += count;
        return at;
    }
    uint32_t Number(uint32_t bytes, const char* what)
    {
        const uint8_t* at = Take(bytes, what);
        uint32_t value = 0;
        for (uint32_t i = 0; i < bytes; ++i)
            value |= static_cast<uint32_t>(at[i]) << (8 * i);
        return value;
    }
    // A text of a length field of lengthBytes, which must be the field's.
    void Text(uint32_t lengthBytes, const char* field, size_t fieldSize, const char* what)
    {
        size_t expected = strnlen(field, fieldSize - 1);
        uint32_t length = Number(lengthBytes, what);
        Check(length == expected && memcmp(Take(length, what), field, length) == 0, what);
    }
    bool AtEnd() const { return m_nRead == m_nSize; }

private:
    const uint8_t* m_pData;
    uint32_t m_nSize;
    uint32_t m_nRead = 0;
};

void CheckInfoReply(CReply& reply, const QuerySnapshot& snapshot)
{
    Check(memcmp(reply.Take(kQueryVersionSize, "version"), snapshot.m_szVersion,
                 kQueryVersionSize) == 0,
          "version");
    Check(reply.Number(1, "password") == snapshot.m_bHasPassword, "password");
    Check(reply.Number(2, "players") == snapshot.m_nPlayerCount, "players");
    Check(reply.Number(2, "maximum") == snapshot.m_nMaxPlayers, "maximum players");
    reply.Text(4, snapshot.m_szServerName, kQueryServerNameSize, "server name");
    reply.Text(4, snapshot.m_szGameModeText, kQueryTextSize, "game mode");
    reply.Text(4, snapshot.m_szMapName, kQueryTextSize, "map name");
}

void CheckClientListReply(CReply& reply, const QuerySnapshot& snapshot)
{
    Check(reply.Number(2, "player count") == snapshot.m_nPlayerCount, "player count");
    for (uint32_t slot = 0; slot < kMaxConnectionSlots; ++slot) {
        if (snapshot.m_abHasPlayer[slot])
            reply.Text(1, snapshot.m_aszPlayerNames[slot], kQueryNameSize, "player name");
    }
}

// A tagged request of one of the three opcodes ('p' of exactly 15 bytes).
bool IsAnswerable(const std::vector<uint8_t>& request)
{
    uint8_t opcode = request[kOpcodeOffset];
    return opcode == QUERY_INFO || opcode == QUERY_CLIENT_LIST ||
           (opcode == QUERY_PING && request.size() == kQueryPingSize);
}

void CheckReply(const std::vector<uint8_t>& request, const uint8_t* data, uint32_t size,
                const QuerySnapshot& snapshot)
{
    uint8_t opcode = request[kOpcodeOffset];
    uint32_t bufferSize = opcode == QUERY_INFO          ? kMaxInfoReplySize
                          : opcode == QUERY_CLIENT_LIST ? kMaxClientListReplySize
                                                        : kQueryPingSize;
    Check(size <= bufferSize, "the reply fits its buffer");
    CReply reply(data, size);
    const uint8_t* header = reply.Take(kQueryHeaderSize, "header");
    Check(memcmp(header, kReplyTag, kTagSize) == 0 &&
              memcmp(header + kTagSize, request.data() + kTagSize,
                     kQueryHeaderSize - kTagSize) == 0,
          "header");
    if (opcode == QUERY_INFO)
        CheckInfoReply(reply, snapshot);
    else if (opcode == QUERY_CLIENT_LIST)
        CheckClientListReply(reply, snapshot);
    else
        reply.Take(kQueryPingSize - kQueryHeaderSize, "echo");
    Check(reply.AtEnd(), "nothing after the last field");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CInput in(data, size);
    uint8_t flags = in.Byte();
    static CServerQuery* query = new CServerQuery;
    QuerySnapshot snapshot = MakeSnapshot(in, flags);
    query->Publish(snapshot);

    std::vector<uint8_t> request = in.Rest();
    if (flags & kTagFlag)
        request.insert(request.begin(), kRequestTag, kRequestTag + kTagSize);
    bool tagged = request.size() >= kQueryHeaderSize &&
                  memcmp(request.data(), kRequestTag, kTagSize) == 0;
    // An exact-size copy: a read past the datagram trips the sanitizer.
    std::vector<uint8_t> datagram = request;
    const uint8_t* reply = nullptr;
    uint32_t length = query->BuildReplyTo(datagram.data(), static_cast<int32_t>(datagram.size()),
                                        &reply);
    if (!tagged) {
        Check(length == 0 && datagram == request, "other datagrams are left as they came");
        return 0;
    }
    Check(memcmp(datagram.data(), kReplyTag, kTagSize) == 0, "the tag becomes OL04");
    Check((length != 0) == IsAnswerable(request), "exactly the three opcodes are answered");
    if (length != 0)
        CheckReply(request, reply, length, snapshot);
    return 0;
}
