// A relay between test clients and the server that forges or withholds, on
// the way to the server, what a well-behaved RakNet peer sends: the client
// stays a real RakNet client (it acknowledges, resends and keeps the
// connection alive), and the server sees a peer that misbehaves. The
// switches may change while it runs; with all off it passes everything on.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "udp_relay.h"

class CTamperingRelay {
public:
    // Towards the server on loopback; lossy with the shares given.
    explicit CTamperingRelay(uint16_t serverPort, double dropShare = 0, double delayShare = 0);
    bool Start();
    // The port the clients connect to.
    uint16_t Port() const { return m_Relay.Port(); }

    // The notice that ends the client's handshake goes as an acceptance of
    // a connection, as a peer that the server itself had asked to connect
    // would answer.
    void ForgeAcceptance(bool on) { m_bForgeAcceptance = on; }
    // How many notices went as acceptances, resends included.
    uint32_t ForgedAcceptances() const { return m_nForged; }
    // Every ordered message on the channel goes one ordering index on, so
    // the server waits for an index that never comes; -1 for none.
    void SkipOrderingIndex(int channel) { m_nSkippedChannel = channel; }
    // The last fragment of every split message is cut out of its datagram,
    // which still goes, so the server acknowledges it and the client never
    // sends the fragment again.
    void WithholdLastFragments(bool on) { m_bWithholdLastFragments = on; }

    // The notice that ends the client's handshake is cut out of its datagram,
    // which still goes: RakNet keeps the connection without announcing it.
    void WithholdConnectionNotice(bool on) { m_bWithholdConnectionNotice = on; }
    // The client's acknowledgements (and negative ones) never reach the
    // server, while everything else the client sends still does.
    void WithholdAcknowledgements(bool on) { m_bWithholdAcknowledgements = on; }
    // Every reliable message goes this many message numbers on, so the
    // server records every number skipped as one still to come.
    void JumpReliableNumbers(uint32_t by) { m_nReliableJump = by; }

private:
    bool Tamper(std::vector<uint8_t>& datagram);

    std::atomic<bool> m_bForgeAcceptance{false};
    std::atomic<uint32_t> m_nForged{0};
    std::atomic<int> m_nSkippedChannel{-1};
    std::atomic<bool> m_bWithholdLastFragments{false};
    std::atomic<bool> m_bWithholdAcknowledgements{false};
    std::atomic<bool> m_bWithholdConnectionNotice{false};
    std::atomic<uint32_t> m_nReliableJump{0};
    CUdpRelay m_Relay;
};
