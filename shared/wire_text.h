// Texts on the wire: a length of 8, 16 or 32 bits (fixed per message, big
// endian like every number) followed by the bytes, without a terminator.
// Every message that carries a text writes and reads it through these.
#pragma once

#include <cstdint>
#include <string>

namespace RakNet {
class BitStream;
}

enum TextLengthBits : uint8_t {
    TEXT_LENGTH_8 = 8,
    TEXT_LENGTH_16 = 16,
    TEXT_LENGTH_32 = 32,
};

// What a reader does with a text longer than its buffer can hold.
enum class TextOverflow : uint8_t {
    Cut,     // keep the first bytes that fit, skip the rest
    Refuse,  // fail the read
};

// Writes the length and the first `length` bytes of text. A length that the
// length field cannot hold is cut to the field's largest value.
void WriteText(RakNet::BitStream& stream, TextLengthBits bits, const char* text, uint32_t length);
// The same for a zero-terminated text.
void WriteText(RakNet::BitStream& stream, TextLengthBits bits, const char* text);

// The form of the screen-element show messages: the length counts the
// terminating zero, which is sent after the bytes. A text too long for the
// field is cut so that it and its zero fit; a null text goes as an empty one.
void WriteTerminatedText(RakNet::BitStream& stream, TextLengthBits bits, const char* text);
// Reads that form into out (the characters before the zero). False, with out
// empty, for a length of 0, a text longer than maxLength, one the stream does
// not hold completely, or one whose last byte is no zero.
bool ReadTerminatedText(RakNet::BitStream& stream, TextLengthBits bits, uint32_t maxLength,
                        std::string* out);

// Reads a text into buffer (bufferSize bytes, at least 1) and terminates it.
// A text longer than bufferSize - 1 is cut or refused as overflow says; a cut
// text's rest is skipped as far as the stream holds it. False, with an empty
// buffer, when the length or the bytes to keep are missing from the stream,
// or on refusal. *length (optional) receives the length the sender wrote.
bool ReadText(RakNet::BitStream& stream, TextLengthBits bits, char* buffer, uint32_t bufferSize,
              TextOverflow overflow, uint32_t* length = nullptr);

// Reads a whole text of at most maxLength bytes into out; a longer one, or
// one that the stream does not hold completely, fails and leaves out empty.
bool ReadText(RakNet::BitStream& stream, TextLengthBits bits, uint32_t maxLength, std::string* out);
