// A line of text for the client: MSG_CLIENT_MESSAGE (a chat line, the value
// its colour) and MSG_GAME_MESSAGE (the value the kind of game message)
// share this layout.
#pragma once

#include <cstdint>

namespace RakNet {
class BitStream;
}

struct ClientTextRecord {
    uint32_t m_nValue;
    // Not terminated; m_nLength bytes.
    const char* m_pText;
    uint32_t m_nLength;

    // Wire form: the value, the text's length as a u32 and the text without
    // a terminator, numbers big-endian.
    void Write(RakNet::BitStream& bs) const;
    // Reads into buffer, terminated and cut to size - 1 characters, and
    // points m_pText at it. False, with the record and the read position
    // unchanged, when the stream ends before the part of the text that is
    // kept, or buffer has no room.
    bool Read(RakNet::BitStream& bs, char* buffer, uint32_t size);
};
