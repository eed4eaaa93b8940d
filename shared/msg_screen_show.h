// The show messages of the screen elements, the only messages whose text
// counts and carries its terminating zero. Payloads after the identifier,
// numbers big-endian:
//   226 image: u8 id, u8 (text length + 1), the text and its zero,
//              u16 x, u16 y, u16 width, u16 height, f32 angle, u8 alpha, u8 flag
//   233 text:  u8 id, u8 (text length + 1), the text and its zero,
//              u32 x, u32 y, u32 colour, u8 flag
// A text of more than 254 characters goes as its first 254.
#pragma once

#include <cstdint>
#include <string>

namespace RakNet {
class BitStream;
}

// The most characters the one-byte count leaves room for.
constexpr uint32_t kMaxScreenShowTextLength = 254;

struct MsgScreenImageShow {
    uint8_t m_nId;
    const char* m_pszImage;  // zero-terminated; null goes as an empty text
    uint16_t m_nX;
    uint16_t m_nY;
    uint16_t m_nWidth;
    uint16_t m_nHeight;
    float m_fAngle;
    uint8_t m_nAlpha;
    uint8_t m_bFlag;

    // Writes the payload (the caller has written the identifier).
    void Write(RakNet::BitStream& bs) const;
    // Reads the text into image and points m_pszImage at it. False, with the
    // record and the read position unchanged, for a short stream or a text
    // without its zero.
    bool Read(RakNet::BitStream& bs, std::string* image);
};

struct MsgScreenTextShow {
    uint8_t m_nId;
    const char* m_pszText;  // zero-terminated; null goes as an empty text
    uint32_t m_nX;
    uint32_t m_nY;
    uint32_t m_nColour;
    uint8_t m_bFlag;

    void Write(RakNet::BitStream& bs) const;
    bool Read(RakNet::BitStream& bs, std::string* text);
};
