#include "support/tampering_relay.h"

#include <algorithm>
#include <functional>
#include <string>

#include <MessageIdentifiers.h>

#include "testclient/raknet_datagram.h"

namespace {

// Reliable message numbers are 24 bits wide.
constexpr uint32_t kReliableNumberMask = 0xFFFFFF;

RelayOptions Options(double dropShare, double delayShare,
                     std::function<bool(std::vector<uint8_t>&)> toServer)
{
    RelayOptions options;
    options.m_fDropShare = dropShare;
    options.m_fDelayShare = delayShare;
    options.m_fnToServer = std::move(toServer);
    return options;
}

}  // namespace

CTamperingRelay::CTamperingRelay(uint16_t serverPort, double dropShare, double delayShare)
    : m_Relay(Options(dropShare, delayShare,
                      [this](std::vector<uint8_t>& datagram) { return Tamper(datagram); }),
              "127.0.0.1", serverPort)
{
}

bool CTamperingRelay::Start()
{
    std::string error;
    return m_Relay.Start(error);
}

bool CTamperingRelay::Tamper(std::vector<uint8_t>& bytes)
{
    if (m_bWithholdAcknowledgements && testclient::IsAcknowledgement(bytes.data(), bytes.size()))
        return false;
    testclient::DataDatagram datagram;
    if (!ReadDataDatagram(bytes.data(), bytes.size(), &datagram))
        return true;
    const int skipped = m_nSkippedChannel;
    const uint32_t jump = m_nReliableJump;
    for (testclient::DatagramMessage& message : datagram.messages) {
        if (m_bForgeAcceptance && !message.split &&
            message.bytes[0] == ID_NEW_INCOMING_CONNECTION) {
            message.bytes[0] = ID_CONNECTION_REQUEST_ACCEPTED;
            ++m_nForged;
        }
        if (message.reliability == RELIABLE_ORDERED && message.channel == skipped)
            ++message.orderingIndex;
        if (message.IsReliable())
            message.reliableNumber = (message.reliableNumber + jump) & kReliableNumberMask;
    }
    const bool lastFragments = m_bWithholdLastFragments;
    const bool notice = m_bWithholdConnectionNotice;
    auto withheld = [&](const testclient::DatagramMessage& message) {
        if (message.split)
            return lastFragments && message.splitIndex + 1 == message.splitCount;
        return notice && message.bytes[0] == ID_NEW_INCOMING_CONNECTION;
    };
    auto& messages = datagram.messages;
    messages.erase(std::remove_if(messages.begin(), messages.end(), withheld), messages.end());
    bytes = WriteDataDatagram(datagram);
    return true;
}
