// Message 225, one plugin-defined radio station. Payload after the
// identifier: u8 stream id (11 to 30), u8 text length L, L bytes of the
// text, u8 name length N, N bytes of the name, then the flag as one bit.
// A text longer than 255 bytes goes as its first 255. A removed station
// goes as id, 0, 0 and a 0 bit (null texts and flag 0).
#pragma once

#include <cstdint>
#include <string>

namespace RakNet {
class BitStream;
}

struct MsgRadioStream {
    uint8_t m_nId;
    const char* m_pszText;  // zero-terminated; null goes as empty
    const char* m_pszName;
    uint8_t m_bFlag;        // 0 or 1

    // Writes the payload (the caller has written the identifier).
    void Write(RakNet::BitStream& bs) const;
    // Reads the texts into text and name and points the record at them.
    // False, with the record and the read position unchanged, when the
    // stream ends early.
    bool Read(RakNet::BitStream& bs, std::string* text, std::string* name);
};
