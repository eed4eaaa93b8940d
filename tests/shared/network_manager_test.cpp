// The network manager without a peer: identifier encoding, decoding,
// routing and the handler table.
#include "shared/network_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include <BitStream.h>
#include <MessageIdentifiers.h>
#include <RakNetTypes.h>

namespace {

using Bytes = std::vector<uint8_t>;

struct Call {
    int32_t entry;  // identifier of the table entry that was called
    uint32_t player;
    uint32_t rawId;
    Bytes payload;
};
// Handlers are plain functions with no test object to write to, so their calls gather in this
// global. It outlives each test, which is why users clear it before they count.
std::vector<Call> g_calls;

// The table entry's number is built into the function because no argument carries it. The rawId
// argument can differ from it: a lost connection arrives at entry MSG_NET_DISCONNECTED with
// ID_CONNECTION_LOST as its rawId.
template <int Entry>
void Record(uint32_t player, uint32_t rawId, const uint8_t* payload, uint32_t length)
{
    // The payload is copied because it points into Deliver's local bytes, which are gone when a
    // test looks at the call. A null payload with length 0 gives an empty copy.
    g_calls.push_back({Entry, player, rawId, Bytes(payload, payload + length)});
}

template <int... I>
void RegisterAll(CNetworkManager& net, std::integer_sequence<int, I...>)
{
    (net.RegisterHandler(kFirstHandledMessageId + I, &Record<kFirstHandledMessageId + I>), ...);
}

class NetworkManagerTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_calls.clear();
        RegisterAll(m_net, std::make_integer_sequence<int, kMessageHandlerCount>());
    }

    // Decodes and routes bytes as ProcessPackets does.
    void Deliver(Bytes bytes, uint32_t player = 7)
    {
        // The packet only borrows the bytes. The by-value parameter gives it writable storage that
        // lives until RouteMessage has returned.
        RakNet::Packet packet{};
        packet.data = bytes.data();
        packet.length = static_cast<unsigned>(bytes.size());
        int32_t id = 0;
        const uint8_t* payload = nullptr;
        uint32_t length = 0;
        // A message that fails to decode vanishes here without a sign, so tests notice it only as
        // a call missing from g_calls.
        if (CNetworkManager::DecodePacket(packet, &id, &payload, &length))
            m_net.RouteMessage(player, id, payload, length);
    }

    CNetworkManager m_net;
};

// A time-stamped message: ID_TIMESTAMP, RakNet's 8-byte time, then rest.
Bytes Stamped(const Bytes& rest)
{
    // The time bytes keep the filler value, as no test reads them. The header takes 9 bytes, so
    // Stamped({160}) is 10 bytes long with its identifier at index 9.
    Bytes bytes(kTimestampHeaderSize + rest.size(), 0x5A);
    bytes[0] = ID_TIMESTAMP;
    std::copy(rest.begin(), rest.end(), bytes.begin() + kTimestampHeaderSize);
    return bytes;
}

TEST(MessageId, EncodesOneByteBelow256AndTwoBytesFrom256)
{
    struct Case {
        int32_t id;
        int32_t encoded;
        Bytes wire;
    };
    // In the two-byte cases the encoded value is the identifier plus 0x8500: 268 is 0x010C and
    // gives 0x860C, and 3071 is 0x0BFF and gives 0x90FF. The high byte goes out first. Leading
    // bytes 0x86 to 0x90 therefore announce a second byte, while 145 and 255 stand alone.
    const Case cases[] = {
        {145, 145, {145}},           {255, 255, {0xFF}},          {256, 0x8600, {0x86, 0x00}},
        {260, 0x8604, {0x86, 0x04}}, {268, 0x860C, {0x86, 0x0C}}, {3071, 0x90FF, {0x90, 0xFF}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CNetworkManager::EncodeMessageId(c.id), c.encoded) << c.id;
        RakNet::BitStream stream;
        CNetworkManager::WriteMessageId(stream, c.id);
        EXPECT_EQ(Bytes(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed()), c.wire)
            << c.id;
    }
}

TEST(MessageId, DecodesReceivedMessages)
{
    struct Case {
        const char* what;
        Bytes bytes;
        bool ok;
        int32_t id;
        Bytes payload;
    };
    const Case cases[] = {
        {"empty", {}, false, 0, {}},
        {"one byte", {200, 1, 2}, true, 200, {1, 2}},
        {"RakNet notice", {ID_NEW_INCOMING_CONNECTION}, true, ID_NEW_INCOMING_CONNECTION, {}},
        {"wide without second byte", {140}, false, 0, {}},
        {"wide 256", {0x86, 0x00}, true, 256, {}},
        {"wide 268 with payload", {0x86, 0x0C, 9}, true, 268, {9}},
        {"wide 3071", {0x90, 0xFF}, true, 3071, {}},
        {"stamped, 10 bytes", Stamped({160}), true, 160, {}},
        {"stamped, 9 bytes", Stamped({}), false, 0, {}},
        {"stamped wide", Stamped({0x86, 0x04, 5}), true, 260, {5}},
        {"stamped wide without second byte", Stamped({0x86}), false, 0, {}},
        // RakNet never stamps its own notices: these would be forged.
        {"stamped connection notice", Stamped({ID_NEW_INCOMING_CONNECTION}), false, 0, {}},
        {"stamped lost connection", Stamped({ID_CONNECTION_LOST}), false, 0, {}},
    };
    for (const Case& c : cases) {
        // The case is const but the packet wants a writable pointer, hence the copy.
        Bytes bytes = c.bytes;
        RakNet::Packet packet{};
        packet.data = bytes.data();
        packet.length = static_cast<unsigned>(bytes.size());
        int32_t id = -1;
        const uint8_t* payload = nullptr;
        uint32_t length = 0;
        // Stops the test on a mismatch, so the payload pointer is never read after an unexpected
        // refusal. For refused messages the outputs are not checked.
        ASSERT_EQ(CNetworkManager::DecodePacket(packet, &id, &payload, &length), c.ok) << c.what;
        if (!c.ok)
            continue;
        EXPECT_EQ(id, c.id) << c.what;
        EXPECT_EQ(Bytes(payload, payload + length), c.payload) << c.what;
    }
}

TEST_F(NetworkManagerTable, RoutesConnectionNoticesAndDropsLocalIdentifiersFromTheWire)
{
    Deliver({ID_NEW_INCOMING_CONNECTION}, 3);
    Deliver({ID_DISCONNECTION_NOTIFICATION}, 4);
    Deliver({ID_CONNECTION_LOST}, kNoPlayerIndex);
    // This identifier and the next have table entries, yet only a translated RakNet notice may
    // reach them. A peer sending them directly must not fake a connection or its end.
    Deliver({MSG_NET_DISCONNECTED});
    Deliver({MSG_NET_CONNECTED});
    Deliver({0x86, 0x00});                          // 256
    Deliver(Stamped({ID_DISCONNECTION_NOTIFICATION}));  // forged
    // Three of the seven deliveries get through. Asserting the count first keeps the indexing
    // below within bounds.
    ASSERT_EQ(g_calls.size(), 3u);
    EXPECT_EQ(g_calls[0].entry, MSG_NET_CONNECTED);
    EXPECT_EQ(g_calls[0].player, 3u);
    EXPECT_EQ(g_calls[0].rawId, static_cast<uint32_t>(ID_NEW_INCOMING_CONNECTION));
    EXPECT_EQ(g_calls[1].entry, MSG_NET_DISCONNECTED);
    EXPECT_EQ(g_calls[1].rawId, static_cast<uint32_t>(ID_DISCONNECTION_NOTIFICATION));
    EXPECT_EQ(g_calls[2].entry, MSG_NET_DISCONNECTED);
    EXPECT_EQ(g_calls[2].player, kNoPlayerIndex);
    EXPECT_EQ(g_calls[2].rawId, static_cast<uint32_t>(ID_CONNECTION_LOST));
}

TEST_F(NetworkManagerTable, DispatchesOnlyTheHandlerRange)
{
    // 144 is 0x90, the leading byte of a two-byte identifier, so with the following 1 this reads
    // as 0x9001 - 0x8500 = 2817, far above the table.
    Deliver({144, 1});
    Deliver({147, 1, 2});
    // 0x8658 - 0x8500 = 0x158 = 344, the last entry; the next delivery is one past it.
    Deliver({0x86, 0x58});  // 344
    Deliver({0x86, 0x59});  // 345
    Deliver(Stamped({154}));
    Deliver({ID_CONNECTION_REQUEST_ACCEPTED});     // RakNet's own, below the range
    ASSERT_EQ(g_calls.size(), 3u);
    EXPECT_EQ(g_calls[0].entry, 147);
    EXPECT_EQ(g_calls[0].rawId, 147u);
    EXPECT_EQ(g_calls[0].payload, (Bytes{1, 2}));
    EXPECT_EQ(g_calls[1].entry, 344);
    EXPECT_EQ(g_calls[1].rawId, 344u);
    EXPECT_TRUE(g_calls[1].payload.empty());
    EXPECT_EQ(g_calls[2].entry, 154);
}

TEST_F(NetworkManagerTable, DispatchCallsTheLocalFilePushHandlerDirectly)
{
    // Identifier 256 is dropped when it comes through RouteMessage, as the routing test shows.
    // DispatchMessage has no such filter, so local code can still raise it.
    m_net.DispatchMessage(MSG_NET_FILE_PUSHES_COMPLETE, 5, MSG_NET_FILE_PUSHES_COMPLETE, nullptr, 0);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].entry, 256);
    EXPECT_EQ(g_calls[0].player, 5u);
}

TEST(NetworkManager, RegistersHandlersOnlyInTheirRange)
{
    // This test does not use the fixture, so it has to clear the shared record itself.
    g_calls.clear();
    CNetworkManager net;
    EXPECT_FALSE(net.RegisterHandler(144, &Record<144>));
    EXPECT_FALSE(net.RegisterHandler(345, &Record<345>));
    EXPECT_TRUE(net.RegisterHandler(145, &Record<145>));
    EXPECT_TRUE(net.RegisterHandler(344, &Record<344>));
    // Neither an identifier outside the range nor an entry without a handler may lead to a call.
    net.DispatchMessage(144, 0, 144, nullptr, 0);
    net.DispatchMessage(345, 0, 345, nullptr, 0);
    net.DispatchMessage(146, 0, 146, nullptr, 0);  // no handler set
    EXPECT_TRUE(g_calls.empty());
    // Proves that dispatch works on this object, so the empty record above means refusal and not a
    // dead table.
    net.DispatchMessage(344, 0, 344, nullptr, 0);
    EXPECT_EQ(g_calls.size(), 1u);
}

TEST(NetworkManager, DoesNothingBeforeTheStart)
{
    // Every call below must be harmless on a manager that was never started. The queries answer
    // neutrally: the ban and the limit of 10 set here leave no trace, and the ping is -1.
    CNetworkManager net;
    RakNet::BitStream message;
    CNetworkManager::WriteMessageId(message, MSG_SERVER_NAME);
    net.Send(0, message);
    net.Send(kAllPlayers, message, HIGH_PRIORITY, RELIABLE, 0);
    net.Broadcast(message);
    net.SendToAllExcept(0, message);
    net.CloseConnection(0, true);
    net.AddToBanList("1.2.3.4");
    net.SetPassword("x");
    net.SetMaxConnections(10);
    net.ProcessPackets();
    EXPECT_FALSE(net.IsBanned("1.2.3.4"));
    EXPECT_EQ(net.GetPlayerPing(0), -1);
    EXPECT_EQ(net.GetMaxConnections(), 0u);
}

}  // namespace
