#include "load_bot.h"

#include <algorithm>
#include <cstdio>

#include <BitStream.h>
#include <MessageIdentifiers.h>

#include "shared/file_request_record.h"
#include "shared/message_ids.h"
#include "shared/msg_join_request.h"
#include "shared/msg_player_requests.h"
#include "shared/msg_player_sync.h"

namespace {

// Any other direction asks for the current class again.
constexpr uint8_t kSameClass = 0;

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
    default:
        return "connection refused (RakNet notice " + std::to_string(id) + ")";
    }
}

std::string BotName(const std::string& prefix, uint32_t index)
{
    char digits[8];
    snprintf(digits, sizeof(digits), "%03u", index);
    return prefix + digits;
}

}  // namespace

CLoadBot::CLoadBot(uint32_t index, const LoadOptions& options, const BotPath& path)
    : m_Options(options), m_Path(path), m_nIndex(index)
{
    m_Interval = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / options.m_fRate));
}

void CLoadBot::Start()
{
    if (!m_Client.StartConnect(m_Options.m_nPort, m_Options.m_Password.c_str(),
                               m_Options.m_Host.c_str()))
        Fail("the connection attempt could not start");
}

void CLoadBot::GiveUpJoining()
{
    if (m_nState == BotState::Connecting)
        Fail("no answer to the connection attempt");
    else if (m_nState == BotState::Joining)
        Fail("no answer to the join request");
}

void CLoadBot::Stop() { m_Client.StartDisconnect(); }

BotTraffic CLoadBot::TakeTraffic()
{
    BotTraffic traffic = m_Traffic;
    m_Traffic = BotTraffic{};
    return traffic;
}

void CLoadBot::Poll()
{
    if (m_nState == BotState::Failed)
        return;
    m_Client.Poll();
    std::deque<testclient::ReceivedMessage>& queue = m_Client.Queue();
    while (!queue.empty() && m_nState != BotState::Failed) {
        Handle(queue.front());
        queue.pop_front();
    }
    queue.clear();
}

void CLoadBot::Handle(testclient::ReceivedMessage& message)
{
    if (message.id >= kFirstHandledMessageId)
        ++m_Traffic.m_nReceived;
    if (message.id == MSG_ONFOOT_SYNC)
        ++m_Traffic.m_nOnFootRelays;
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
        Fail("join refused with code " +
             std::to_string(message.PayloadSize() ? message.Payload()[0] : 0));
        break;
    case MSG_KICK_NOTICE:
        Fail("kicked");
        break;
    case MSG_SERVER_INFO:
        if (m_nState == BotState::Joining)
            EnterWorld();
        break;
    case MSG_SPAWN_ALLOWED:
        m_Client.SendRecord(MSG_SPAWN, MsgNoPayload{});
        m_bSpawned = true;
        break;
    case MSG_FORCE_CLASS_SELECTION:
        m_bSpawned = false;
        m_Client.SendRecord(MSG_SPAWN_REQUEST, MsgNoPayload{});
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
    RakNet::BitStream bs(message.Payload(), message.PayloadSize(), false);
    uint32_t sequence = 0;
    if (!ReadFields(bs, sequence))
        return;
    m_nAckedSeq = std::max(m_nAckedSeq, sequence);
    if (value)
        ReadFields(bs, *value);
}

void CLoadBot::SendJoinRequest()
{
    std::string name = BotName(m_Options.m_NamePrefix, m_nIndex);
    MsgJoinRequest request;
    request.m_Name = name;
    request.m_UniqueId1 = "load-" + name + "-1";
    request.m_UniqueId2 = "load-" + name + "-2";
    m_Client.SendRecord(MSG_JOIN_REQUEST, request);
}

// The server information ends the handshake: the bot needs no content
// files, picks its class and asks to spawn, and its records start.
void CLoadBot::EnterWorld()
{
    m_Client.SendRecord(MSG_FILE_REQUEST, FileRequestRecord{0, 0, nullptr});
    m_Client.SendRecord(MSG_CLASS_SELECT, MsgClassSelect{kSameClass});
    m_Client.SendRecord(MSG_SPAWN_REQUEST, MsgNoPayload{});
    m_nState = BotState::InWorld;
}

uint32_t CLoadBot::SendDue(Clock::time_point now, double secondsInRun)
{
    if (m_nState != BotState::InWorld)
        return 0;
    if (m_NextSend == Clock::time_point{})
        m_NextSend = now + m_Interval * m_nIndex / std::max<uint32_t>(m_Options.m_nBots, 1);
    if (now < m_NextSend)
        return 0;
    // A bot that fell behind skips what it missed rather than bursting.
    m_NextSend += m_Interval;
    if (m_NextSend < now)
        m_NextSend = now + m_Interval;

    MsgOnFootSync sync{};
    sync.m_nHead = m_nAckedSeq;
    OnFootSyncData& record = sync.m_OnFoot;
    m_Path.At(secondsInRun, record.m_vecPosition, record.m_vecSpeed, record.m_fHeading);
    record.m_nHealth = m_nHealth;
    record.m_nArmour = m_nArmour;
    m_Client.SendRecord(MSG_ONFOOT_SYNC, sync, UNRELIABLE);
    return 1;
}

void CLoadBot::Fail(std::string reason)
{
    m_bFailedInWorld = m_nState == BotState::InWorld;
    m_nState = BotState::Failed;
    m_FailReason = std::move(reason);
}
