/*
 * Turns RakNet data datagrams into structs and back with BitStream, keeping no state between
 * calls. ReadDataDatagram checks the flag bits, takes the datagram number and hands the rest to
 * ReadMessage until too few bits are left. WriteDataDatagram and WriteMessage put out the same
 * fields in the same order and with the same alignment. A change to the layout on one side
 * therefore needs the same change on the other.
 */
#include "raknet_datagram.h"

#include <BitStream.h>

namespace testclient {

namespace {

constexpr int kReliabilityBits = 3;
// RakNet reads messages while a whole message number's worth of bits is left.
constexpr unsigned kLeastMessageBits = 32;

// Rounds up to whole bytes: 9 bits need (9 + 7) / 8 = 2. The sum is unsigned int, so 65535 bits do
// not wrap and give 8192.
uint32_t BytesOf(uint16_t bits) { return (bits + 7u) / 8u; }

// False can leave the message partly filled, so the caller keeps it only on true.
bool ReadMessage(RakNet::BitStream& in, DatagramMessage* message)
{
    unsigned char reliability = 0;
    in.AlignReadToByteBoundary();
    // Three bits can hold 0 to 7, so values past RELIABLE_SEQUENCED have to be refused before the
    // cast to the enum.
    if (!in.ReadBits(&reliability, kReliabilityBits) || reliability > RELIABLE_SEQUENCED ||
        !in.Read(message->split))
        return false;
    message->reliability = static_cast<PacketReliability>(reliability);
    in.AlignReadToByteBoundary();
    if (!in.ReadAlignedVar16(reinterpret_cast<char*>(&message->bitLength)) ||
        message->bitLength == 0)
        return false;
    RakNet::uint24_t value;
    if (message->IsReliable()) {
        if (!in.Read(value))
            return false;
        message->reliableNumber = value.val;
    }
    in.AlignReadToByteBoundary();
    if (message->IsSequenced()) {
        if (!in.Read(value))
            return false;
        message->sequencingIndex = value.val;
    }
    // A sequenced message counts as ordered too, so it carries the sequencing index first, then
    // the ordering index and channel.
    if (message->IsOrdered()) {
        if (!in.Read(value) || !in.ReadAlignedVar8(reinterpret_cast<char*>(&message->channel)))
            return false;
        message->orderingIndex = value.val;
    }
    if (message->split &&
        (!in.ReadAlignedVar32(reinterpret_cast<char*>(&message->splitCount)) ||
         !in.ReadAlignedVar16(reinterpret_cast<char*>(&message->splitId)) ||
         !in.ReadAlignedVar32(reinterpret_cast<char*>(&message->splitIndex))))
        return false;
    // The length comes from the datagram itself but cannot ask for more than 8192 bytes. The read
    // then fails if fewer are left.
    message->bytes.resize(BytesOf(message->bitLength));
    return in.ReadAlignedBytes(message->bytes.data(), static_cast<unsigned>(message->bytes.size()));
}

void WriteMessage(RakNet::BitStream& out, const DatagramMessage& message)
{
    out.AlignWriteToByteBoundary();
    const unsigned char reliability = static_cast<unsigned char>(message.reliability);
    out.WriteBits(&reliability, kReliabilityBits, true);
    out.Write(message.split);
    out.AlignWriteToByteBoundary();
    // Without a set length the whole vector counts: 10 bytes give 80 bits. A length set by the
    // caller must not reach past the end of bytes, since it decides how many are copied below.
    const uint16_t bits = message.bitLength ? message.bitLength
                                            : static_cast<uint16_t>(message.bytes.size() * 8);
    out.WriteAlignedVar16(reinterpret_cast<const char*>(&bits));
    if (message.IsReliable())
        out.Write(RakNet::uint24_t(message.reliableNumber));
    out.AlignWriteToByteBoundary();
    if (message.IsSequenced())
        out.Write(RakNet::uint24_t(message.sequencingIndex));
    if (message.IsOrdered()) {
        out.Write(RakNet::uint24_t(message.orderingIndex));
        out.WriteAlignedVar8(reinterpret_cast<const char*>(&message.channel));
    }
    if (message.split) {
        out.WriteAlignedVar32(reinterpret_cast<const char*>(&message.splitCount));
        out.WriteAlignedVar16(reinterpret_cast<const char*>(&message.splitId));
        out.WriteAlignedVar32(reinterpret_cast<const char*>(&message.splitIndex));
    }
    out.WriteAlignedBytes(message.bytes.data(), BytesOf(bits));
}

}  // namespace

bool DatagramMessage::IsReliable() const
{
    return reliability == RELIABLE || reliability == RELIABLE_ORDERED ||
           reliability == RELIABLE_SEQUENCED;
}

bool DatagramMessage::IsSequenced() const
{
    return reliability == UNRELIABLE_SEQUENCED || reliability == RELIABLE_SEQUENCED;
}

bool DatagramMessage::IsOrdered() const { return IsSequenced() || reliability == RELIABLE_ORDERED; }

// The third bit is read only when the second is clear. A first byte of 0xC0 (bits 110) is an
// acknowledgement, 0xA0 (101) a negative one and 0x80 (100) neither.
bool IsAcknowledgement(const uint8_t* data, size_t size)
{
    RakNet::BitStream in(const_cast<uint8_t*>(data), static_cast<unsigned>(size), false);
    bool valid = false, ack = false, nak = false;
    return in.Read(valid) && valid && in.Read(ack) && (ack || (in.Read(nak) && nak));
}

bool ReadDataDatagram(const uint8_t* data, size_t size, DataDatagram* datagram)
{
    // The stream only views the caller's bytes (false means no copy) and is only read, so casting
    // away const changes nothing.
    RakNet::BitStream in(const_cast<uint8_t*>(data), static_cast<unsigned>(size), false);
    bool valid = false, ack = false, nak = false;
    if (!in.Read(valid) || !valid || !in.Read(ack) || ack || !in.Read(nak) || nak ||
        !in.Read(datagram->packetPair) || !in.Read(datagram->continuousSend) ||
        !in.Read(datagram->needsBAndAs))
        return false;
    in.AlignReadToByteBoundary();
    RakNet::uint24_t number;
    if (!in.Read(number))
        return false;
    datagram->number = number.val;
    // A struct used again must not keep the messages of an earlier datagram.
    datagram->messages.clear();
    // An unreliable, unsplit message with one byte takes 1 + 2 + 1 bytes, exactly 32 bits, and is
    // still read. A shorter tail is ignored, and the result is still true.
    while (in.GetNumberOfUnreadBits() >= kLeastMessageBits) {
        DatagramMessage message;
        if (!ReadMessage(in, &message))
            return false;
        datagram->messages.push_back(std::move(message));
    }
    return true;
}

std::vector<uint8_t> WriteDataDatagram(const DataDatagram& datagram)
{
    RakNet::BitStream out;
    // Valid, not an acknowledgement, not a negative one: the three bits ReadDataDatagram insists
    // on.
    out.Write(true);
    out.Write(false);
    out.Write(false);
    out.Write(datagram.packetPair);
    out.Write(datagram.continuousSend);
    out.Write(datagram.needsBAndAs);
    out.AlignWriteToByteBoundary();
    out.Write(RakNet::uint24_t(datagram.number));
    for (const DatagramMessage& message : datagram.messages)
        WriteMessage(out, message);
    return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
}

}  // namespace testclient
