// The client messages that carry a text: its length field and then the
// bytes, without a terminator (payloads after the identifier):
//   154 client report:     u16 length, at most 15000 bytes, else ignored whole
//   158 admin login:       u32 length, cut to 127 bytes
//   161 chat, 163 command: u16 length, cut to 511 bytes
//   162 private message:   u8 target id, u16 length, cut to 511 bytes
// Every reader terminates the text itself; the cut-off rest of a longer text
// is skipped. Each Read is false, with the read position unchanged, when the
// payload ends before the part of the text that is kept.
#pragma once

#include <cstdint>
#include <memory>

namespace RakNet {
class BitStream;
}

struct MsgClientReport {
    static constexpr uint32_t kMaxLength = 15000;

    // Terminated; null until read.
    std::unique_ptr<char[]> m_pText;
    uint32_t m_nLength = 0;

    void Write(RakNet::BitStream& bs) const;
    // Also false for a report longer than kMaxLength and when its buffer
    // cannot be allocated.
    bool Read(RakNet::BitStream& bs);
};

struct MsgAdminLogin {
    static constexpr uint32_t kBufferSize = 128;

    char m_szText[kBufferSize];
    // The bytes kept, zeros inside the text included.
    uint32_t m_nLength;

    void Write(RakNet::BitStream& bs) const;
    bool Read(RakNet::BitStream& bs);
};

// Chat (161) and command (163).
struct MsgChatText {
    static constexpr uint32_t kBufferSize = 512;

    char m_szText[kBufferSize];

    void Write(RakNet::BitStream& bs) const;
    bool Read(RakNet::BitStream& bs);
};

struct MsgPrivateMessage {
    uint8_t m_nTargetId;
    MsgChatText m_Text;

    void Write(RakNet::BitStream& bs) const;
    bool Read(RakNet::BitStream& bs);
};
