// The datagrams of RakNet's reliability layer as RakNet lays them out, so
// that tests can craft what RakNet itself never sends, or read and change
// what a well-behaved peer sends on its way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <PacketPriority.h>

namespace testclient {

// One message in a datagram. The fields a reliability does not carry are
// neither read nor written.
struct DatagramMessage {
    PacketReliability reliability = UNRELIABLE;
    uint32_t reliableNumber = 0;   // RELIABLE, RELIABLE_ORDERED, RELIABLE_SEQUENCED
    uint32_t sequencingIndex = 0;  // the sequenced ones
    uint32_t orderingIndex = 0;    // the ordered and sequenced ones
    uint8_t channel = 0;           // the ordered and sequenced ones
    bool split = false;
    uint32_t splitCount = 0;
    uint16_t splitId = 0;
    uint32_t splitIndex = 0;
    uint16_t bitLength = 0;  // of the bytes; 0 writes all of them
    std::vector<uint8_t> bytes;

    bool IsReliable() const;
    bool IsOrdered() const;  // carries an ordering index and channel
    bool IsSequenced() const;
};

// A datagram that carries messages (not an acknowledgement).
struct DataDatagram {
    bool packetPair = false;
    bool continuousSend = false;
    bool needsBAndAs = false;
    uint32_t number = 0;  // RakNet takes 0 in as a late one on any connection
    std::vector<DatagramMessage> messages;
};

// True for an acknowledgement or a negative one, as the reliability layer of
// a connection sends them.
bool IsAcknowledgement(const uint8_t* data, size_t size);

// False for anything but a data datagram whose messages all read whole:
// acknowledgements, offline messages, torn bytes.
bool ReadDataDatagram(const uint8_t* data, size_t size, DataDatagram* datagram);
std::vector<uint8_t> WriteDataDatagram(const DataDatagram& datagram);

}  // namespace testclient
