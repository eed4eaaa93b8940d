/*
 * Writes and reads texts that are preceded by their length in a field of 8, 16 or 32 bits. The
 * writers shorten a text until its length fits the field, so the length sent matches the bytes
 * that follow. The readers hold the length against the caller's limit and the bytes still unread
 * before they take the text. A failed read does not put the read position back.
 */
#include "shared/wire_text.h"

#include <cstring>

#include <BitStream.h>

namespace {

uint32_t MaxLength(TextLengthBits bits)
{
    switch (bits) {
    case TEXT_LENGTH_8:
        return 0xFF;
    case TEXT_LENGTH_16:
        return 0xFFFF;
    default:
        return 0xFFFFFFFF;
    }
}

void WriteLength(RakNet::BitStream& stream, TextLengthBits bits, uint32_t length)
{
    // The casts drop the high bits, so callers limit the length through MaxLength first: 256 in an
    // 8-bit field would go out as 0.
    switch (bits) {
    case TEXT_LENGTH_8:
        stream.Write(static_cast<uint8_t>(length));
        break;
    case TEXT_LENGTH_16:
        stream.Write(static_cast<uint16_t>(length));
        break;
    default:
        stream.Write(length);
        break;
    }
}

bool ReadLength(RakNet::BitStream& stream, TextLengthBits bits, uint32_t* length)
{
    switch (bits) {
    case TEXT_LENGTH_8: {
        uint8_t n = 0;
        bool ok = stream.Read(n);
        *length = n;
        return ok;
    }
    case TEXT_LENGTH_16: {
        uint16_t n = 0;
        bool ok = stream.Read(n);
        *length = n;
        return ok;
    }
    default:
        return stream.Read(*length);
    }
}

uint32_t UnreadBytes(const RakNet::BitStream& stream)
{
    // Rounds down to whole bytes: 15 unread bits count as 1.
    return static_cast<uint32_t>(stream.GetNumberOfUnreadBits() / 8);
}

}  // namespace

void WriteText(RakNet::BitStream& stream, TextLengthBits bits, const char* text, uint32_t length)
{
    if (!text)
        length = 0;
    if (length > MaxLength(bits))
        length = MaxLength(bits);
    WriteLength(stream, bits, length);
    if (length > 0)
        stream.Write(text, length);
}

void WriteText(RakNet::BitStream& stream, TextLengthBits bits, const char* text)
{
    WriteText(stream, bits, text, text ? static_cast<uint32_t>(strlen(text)) : 0);
}

void WriteTerminatedText(RakNet::BitStream& stream, TextLengthBits bits, const char* text)
{
    uint32_t length = text ? static_cast<uint32_t>(strlen(text)) : 0;
    // Leaves room for the zero in the count: with 8 bits, a text of 300 characters is cut to 254
    // and the length sent is 255. Without the - 1 the count would wrap to 0.
    if (length > MaxLength(bits) - 1)
        length = MaxLength(bits) - 1;
    WriteLength(stream, bits, length + 1);
    if (length > 0)
        stream.Write(text, length);
    stream.Write(static_cast<uint8_t>(0));
}

bool ReadTerminatedText(RakNet::BitStream& stream, TextLengthBits bits, uint32_t maxLength,
                        std::string* out)
{
    out->clear();
    uint32_t sent = 0;
    // The length includes the zero, so a maxLength of 10 admits a sent of 11. Ruling out 0 first
    // keeps sent - 1 from wrapping.
    if (!ReadLength(stream, bits, &sent) || sent == 0 || sent - 1 > maxLength ||
        sent > UnreadBytes(stream))
        return false;
    // Comes after the check against the unread bytes, so a huge length cannot cause a huge
    // allocation.
    out->resize(sent);
    if (!stream.Read(out->data(), sent) || out->back() != '\0') {
        out->clear();
        return false;
    }
    out->pop_back();
    return true;
}

bool ReadText(RakNet::BitStream& stream, TextLengthBits bits, char* buffer, uint32_t bufferSize,
              TextOverflow overflow, uint32_t* length)
{
    if (!buffer || bufferSize == 0)
        return false;
    buffer[0] = '\0';
    uint32_t sent = 0;
    if (!ReadLength(stream, bits, &sent))
        return false;
    // Stored before the overflow check, so the caller learns the sender's length even when the
    // text is refused.
    if (length)
        *length = sent;
    uint32_t keep = sent;
    if (keep > bufferSize - 1) {
        if (overflow == TextOverflow::Refuse)
            return false;
        keep = bufferSize - 1;
    }
    // RakNet fails a read of no bytes that starts inside a byte.
    if (keep > UnreadBytes(stream) || (keep > 0 && !stream.Read(buffer, keep))) {
        buffer[0] = '\0';
        return false;
    }
    buffer[keep] = '\0';
    // For 20 bytes sent into a buffer of 8, keep is 7 and rest 13; if just 5 are present, those 5
    // are skipped and the read still succeeds.
    uint32_t rest = sent - keep;
    uint32_t present = UnreadBytes(stream);
    stream.IgnoreBytes(rest < present ? rest : present);
    return true;
}

bool ReadText(RakNet::BitStream& stream, TextLengthBits bits, uint32_t maxLength, std::string* out)
{
    out->clear();
    uint32_t sent = 0;
    if (!ReadLength(stream, bits, &sent) || sent > maxLength || sent > UnreadBytes(stream))
        return false;
    out->resize(sent);
    if (sent > 0 && !stream.Read(out->data(), sent)) {
        out->clear();
        return false;
    }
    return true;
}
