#include "load_bot.h"

#include <algorithm>
#include <cstdio>

#include <BitStream.h>
#include <MessageIdentifiers.h>

#include "core/disconnect_reason.h"
#include "shared/file_request_record.h"
#include "shared/message_ids.h"
#include "shared/msg_client_texts.h"
#include "shared/msg_join_request.h"
#include "shared/msg_player_requests.h"
#include "shared/msg_player_sync.h"
#include "shared/msg_value.h"

namespace {

// Any other direction asks for the current class again.
constexpr uint8_t kSameClass = 0;
// A churning bot's pause between two connections.
constexpr auto kMinRest = std::chrono::milliseconds(100);
constexpr auto kMaxRest = std::chrono::milliseconds(1000);
// The longest a left connection's disconnection notice may take.
constexpr auto kFarewellWait = std::chrono::seconds(2);
// The last character of a churning bot's later names, in turn: a player who
// vanished keeps his name on the server until his connection times out.
// Names compare without regard to case, so no upper-case letters.
constexpr char kNameMarks[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// The text is also the key under which Fail counts, so equal causes need equal strings; notices
// not listed stay apart by their number.
std::string RefusalText(int32_t id)
{
    switch (id) {
    case ID_NO_FREE_INCOMING_CONNECTIONS:
        return "connection refused: server full";
    case ID_CONNECTION_BANNED:
        return "connection refused: banned";
    case ID_INVALID_PASSWORD:
        return "connection refused: wrong password";
    case ID_CONNECTION_ATTEMPT_FAILED:
        return "connection attempt failed";
    case ID_ALREADY_CONNECTED:
        return "connection refused: already connected";
    default:
        return "connection refused (RakNet notice " + std::to_string(id) + ")";
    }
}

// The first connection's name is the prefix and the bot's number; later
// ones add a mark.
std::string BotName(const std::string& prefix, uint32_t index, uint32_t connection)
{
    // Room for seven digits and the terminator; numbers below 100 are padded, so 7 becomes 007.
    char digits[8];
    snprintf(digits, sizeof(digits), "%03u", index);
    std::string name = prefix + digits;
    // Connection 2 takes mark 0, connection 37 takes z, and connection 38 starts over at 0. The -
    // 1 leaves out the string's terminator.
    if (connection > 1)
        name += kNameMarks[(connection - 2) % (sizeof(kNameMarks) - 1)];
    return name;
}

// Every bot sends the same report, built once.
const MsgClientReport& LargestReport()
{
    static const MsgClientReport report = [] {
        MsgClientReport built;
        built.m_nLength = MsgClientReport::kMaxLength;
        built.m_pText = std::make_unique<char[]>(built.m_nLength + 1);
        std::fill_n(built.m_pText.get(), built.m_nLength, 'r');
        return built;
    }();
    return report;
}

}  // namespace

const char* LeaveName(LeaveKind kind)
{
    switch (kind) {
    case LeaveKind::Quit:
        return "quit";
    case LeaveKind::Notice:
        return "notice";
    case LeaveKind::Vanish:
        return "vanished";
    }
    return "?";
}

// Sums field by field; a reason not yet in this tally starts from zero.
void BotTally::Add(const BotTally& other)
{
    m_nConnections += other.m_nConnections;
    m_nJoined += other.m_nJoined;
    for (int i = 0; i < kLeaveKinds; ++i)
        m_anLeaves[i] += other.m_anLeaves[i];
    for (const auto& [reason, count] : other.m_Failures)
        m_Failures[reason] += count;
}

CLoadBot::CLoadBot(uint32_t index, const LoadOptions& options, const BotPath& path,
                   std::string host, uint16_t port, CPeerWorker& worker,
                   std::unique_ptr<testclient::CTestClient> client)
    : m_pClient(std::move(client)), m_Worker(worker), m_Options(options),
      m_Host(std::move(host)), m_nPort(port), m_Path(path), m_nIndex(index), m_Random(index + 1),
      m_Records(options.m_fRate), m_Reports(options.m_fReportRate)
{
}

// A client still being made is freed by the worker once made.
CLoadBot::~CLoadBot()
{
    for (Retired& retired : m_Retired)
        m_Worker.Dispose(std::move(retired.client));
    if (m_pClient)
        m_Worker.Dispose(std::move(m_pClient));
    // The future is invalid before the first Rest and again after get(), and waiting on it then is
    // undefined. The zero wait asks without blocking.
    if (m_NextClient.valid() &&
        m_NextClient.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        m_Worker.Dispose(m_NextClient.get());
}

void CLoadBot::Start()
{
    ++m_Tally.m_nConnections;
    m_nState = BotState::Connecting;
    m_bSpawned = false;
    m_nAckedSeq = 0;
    m_nHealth = 100;
    m_nArmour = 0;
    m_Records.Restart();
    m_Reports.Restart();
    m_JoinDeadline = Clock::now() + std::chrono::milliseconds(m_Options.m_nJoinTimeoutMs);
    if (!m_pClient->StartConnect(m_nPort, m_Options.m_Password.c_str(), m_Host.c_str()))
        Fail("the connection attempt could not start");
}

// Does nothing in other states, so it may be called on a bot that has joined or already failed.
void CLoadBot::GiveUpJoining()
{
    if (m_nState == BotState::Connecting)
        Fail("no answer to the connection attempt");
    else if (m_nState == BotState::Joining)
        Fail("no answer to the join request");
}

void CLoadBot::Stop()
{
    if (m_pClient)
        m_pClient->StartDisconnect();
}

// A resting bot has no current client and counts as stopped; clients in m_Retired are not
// considered.
bool CLoadBot::Stopped() const { return !m_pClient || m_pClient->IsClosed(); }

// Hands over the counts and zeroes them, so each message shows up in just one call's result.
BotTraffic CLoadBot::TakeTraffic()
{
    BotTraffic traffic = m_Traffic;
    m_Traffic = BotTraffic{};
    return traffic;
}

void CLoadBot::Poll(Clock::time_point now)
{
    DropClosedRetired(now);
    if (m_nState == BotState::Failed)
        return;
    if (m_nState == BotState::Resting) {
        // The new client is fetched only once the rest is over; if the worker is still busy, a
        // later Poll tries again.
        if (now >= m_ReturnAt && TakeNextClient())
            Start();
        return;
    }
    m_pClient->Poll();
    // A message may end the connection and put the client aside.
    std::deque<testclient::ReceivedMessage> queue;
    // With the queue swapped into a local, the loop keeps its messages whatever Handle does to
    // m_pClient.
    queue.swap(m_pClient->Queue());
    for (testclient::ReceivedMessage& message : queue) {
        Handle(message);
        // What remains belongs to the ended connection, and answering it while resting would go
        // through a null m_pClient.
        if (m_nState == BotState::Resting || m_nState == BotState::Failed)
            return;
    }
    // Checked after the messages, so server information that arrives in the same Poll as the
    // deadline still counts as joined.
    bool joining = m_nState == BotState::Connecting || m_nState == BotState::Joining;
    if (m_Options.Churns() && joining && now >= m_JoinDeadline)
        GiveUpJoining();
}

void CLoadBot::Churn(Clock::time_point now)
{
    if (!m_Options.Churns() || m_nState != BotState::InWorld || now < m_LeaveAt)
        return;
    // Both bounds are inclusive: 0 to 2 covers the three kinds, so kLeaveKinds has to match the
    // enum.
    Leave(static_cast<LeaveKind>(std::uniform_int_distribution<int>(0, kLeaveKinds - 1)(m_Random)));
}

void CLoadBot::Leave(LeaveKind kind)
{
    ++m_Tally.m_anLeaves[static_cast<int>(kind)];
    switch (kind) {
    case LeaveKind::Quit:
        // The quit record has to go out before the disconnect begins.
        m_pClient->SendRecord(MSG_QUIT, MsgValue<uint8_t>{DISCONNECT_QUIT});
        m_pClient->StartDisconnect();
        break;
    case LeaveKind::Notice:
        m_pClient->StartDisconnect();
        break;
    case LeaveKind::Vanish:
        m_pClient->Disconnect(false);
        break;
    }
    Rest(Clock::now());
}

// Needs a current client and leaves m_pClient null. The next client is ordered right away so that
// it can be made during the rest.
void CLoadBot::Rest(Clock::time_point now)
{
    m_Retired.push_back(Retired{std::move(m_pClient), now});
    m_NextClient = m_Worker.Make();
    m_nState = BotState::Resting;
    m_bSpawned = false;
    // The counts are milliseconds, 100 to 1000 with both ends included.
    auto rest = std::uniform_int_distribution<int64_t>(kMinRest.count(), kMaxRest.count());
    m_ReturnAt = now + std::chrono::milliseconds(rest(m_Random));
}

// A client still open after the farewell wait gets RakNet's notice once
// more as it goes.
void CLoadBot::DropClosedRetired(Clock::time_point now)
{
    std::erase_if(m_Retired, [this, now](Retired& retired) {
        // A client put aside at second 10 and still open is kept until second 12; a closed one
        // goes at the next Poll.
        if (!retired.client->IsClosed() && now - retired.since < kFarewellWait)
            return false;
        m_Worker.Dispose(std::move(retired.client));
        return true;
    });
}

// False while the worker is still making it.
bool CLoadBot::TakeNextClient()
{
    // Calling get() too early would block the caller, and with it the polling.
    if (m_NextClient.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return false;
    m_pClient = m_NextClient.get();
    return true;
}

// Drawn evenly between zero and twice the mean, so the average comes out right: 30 gives stays
// from 0 to 60 seconds.
CLoadBot::Clock::duration CLoadBot::RandomStay()
{
    std::uniform_real_distribution<double> stay(0.0, 2.0 * m_Options.m_fChurnSeconds);
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(stay(m_Random)));
}

void CLoadBot::Handle(testclient::ReceivedMessage& message)
{
    if (message.id >= kFirstHandledMessageId)
        ++m_Traffic.m_nReceived;
    if (message.id == MSG_ONFOOT_SYNC)
        ++m_Traffic.m_nOnFootRelays;
    // Connection results have their own meaning only while connecting; in later states these ids
    // go through the switch.
    if (m_nState == BotState::Connecting && testclient::CTestClient::IsConnectResult(message.id)) {
        HandleConnectResult(message.id);
        return;
    }
    switch (message.id) {
    case ID_DISCONNECTION_NOTIFICATION:
        Fail("disconnected by the server");
        break;
    case ID_CONNECTION_LOST:
        Fail("connection lost");
        break;
    case MSG_JOIN_REFUSED:
        // An empty payload is reported as code 0 instead of being read. Each code forms a reason
        // of its own in the tally.
        Fail("join refused with code " +
             std::to_string(message.PayloadSize() ? message.Payload()[0] : 0));
        break;
    case MSG_KICK_NOTICE:
        Fail("kicked");
        break;
    case MSG_SERVER_INFO:
        // Repeated server information is ignored, so a connection is counted as joined once.
        if (m_nState == BotState::Joining)
            EnterWorld();
        break;
    case MSG_SPAWN_ALLOWED:
        m_pClient->SendRecord(MSG_SPAWN, MsgNoPayload{});
        m_bSpawned = true;
        break;
    case MSG_FORCE_CLASS_SELECTION:
        // Back to not spawned until the server allows the new request.
        m_bSpawned = false;
        m_pClient->SendRecord(MSG_SPAWN_REQUEST, MsgNoPayload{});
        break;
    case MSG_SET_HEALTH:
        HandleServerChange(message, &m_nHealth);
        break;
    case MSG_SET_ARMOUR:
        HandleServerChange(message, &m_nArmour);
        break;
    case MSG_CLEAR_WEAPONS:
    case MSG_GIVE_WEAPON:
    case MSG_REMOVE_WEAPON:
        HandleServerChange(message, nullptr);
        break;
    default:
        break;
    }
}

void CLoadBot::HandleConnectResult(int32_t id)
{
    if (id != ID_CONNECTION_REQUEST_ACCEPTED) {
        Fail(RefusalText(id));
        return;
    }
    SendJoinRequest();
    m_nState = BotState::Joining;
}

// Health and armour changes carry the new value behind the sequence; the
// weapon changes only the sequence matters for.
void CLoadBot::HandleServerChange(testclient::ReceivedMessage& message, uint8_t* value)
{
    // The false makes the stream read the message's own bytes without a copy, so the message must
    // outlive it.
    RakNet::BitStream bs(message.Payload(), message.PayloadSize(), false);
    uint32_t sequence = 0;
    if (!ReadFields(bs, sequence))
        return;
    // The echoed sequence must not go backwards: after 7, a late 5 leaves it at 7.
    m_nAckedSeq = std::max(m_nAckedSeq, sequence);
    if (value)
        ReadFields(bs, *value);
}

// The ids derive from the name, so they change with it: for prefix LoadBot, bot 7's second
// connection is LoadBot0070 and its first id load-LoadBot0070-1.
void CLoadBot::SendJoinRequest()
{
    std::string name = BotName(m_Options.m_NamePrefix, m_nIndex, m_Tally.m_nConnections);
    MsgJoinRequest request;
    request.m_Name = name;
    request.m_UniqueId1 = "load-" + name + "-1";
    request.m_UniqueId2 = "load-" + name + "-2";
    m_pClient->SendRecord(MSG_JOIN_REQUEST, request);
}

// The server information ends the handshake: the bot needs no content
// files, picks its class and asks to spawn, and its records start.
void CLoadBot::EnterWorld()
{
    m_pClient->SendRecord(MSG_FILE_REQUEST, FileRequestRecord{0, 0, nullptr});
    m_pClient->SendRecord(MSG_CLASS_SELECT, MsgClassSelect{kSameClass});
    m_pClient->SendRecord(MSG_SPAWN_REQUEST, MsgNoPayload{});
    m_nState = BotState::InWorld;
    ++m_Tally.m_nJoined;
    // The stay counts from joining, so a slow handshake does not shorten it.
    m_LeaveAt = Clock::now() + RandomStay();
}

BotSends CLoadBot::SendDue(Clock::time_point now, double secondsInRun)
{
    BotSends sends;
    if (m_nState != BotState::InWorld)
        return sends;
    if (m_Records.Due(now, m_nIndex, m_Options.m_nBots)) {
        SendOnFoot(secondsInRun);
        sends.m_nRecords = 1;
    }
    if (m_Reports.Due(now, m_nIndex, m_Options.m_nBots)) {
        m_pClient->SendRecord(MSG_CLIENT_REPORT, LargestReport());
        sends.m_nReports = 1;
    }
    return sends;
}

void CLoadBot::SendOnFoot(double secondsInRun)
{
    MsgOnFootSync sync{};
    sync.m_nHead = m_nAckedSeq;
    OnFootSyncData& record = sync.m_OnFoot;
    m_Path.At(secondsInRun, record.m_vecPosition, record.m_vecSpeed, record.m_fHeading);
    record.m_nHealth = m_nHealth;
    record.m_nArmour = m_nArmour;
    m_pClient->SendRecord(MSG_ONFOOT_SYNC, sync, UNRELIABLE);
}

// A churning bot rests and comes back; any other stays failed.
void CLoadBot::Fail(std::string reason)
{
    // The suffix must be added before the state changes, and it keeps failures in the world apart
    // from failed joins.
    if (m_nState == BotState::InWorld)
        reason += " after joining";
    ++m_Tally.m_Failures[reason];
    if (m_Options.Churns())
        Rest(Clock::now());
    else
        m_nState = BotState::Failed;
}
