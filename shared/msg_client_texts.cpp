/*
 * Converts the text-carrying client messages to and from their wire form, each read running as one
 * step that is undone if it fails. Only the report allocates its buffer; the others cut the text
 * to a fixed array.
 */
#include "shared/msg_client_texts.h"

#include <new>
#include <utility>

#include "shared/wire_fields.h"
#include "shared/wire_text.h"

void MsgClientReport::Write(RakNet::BitStream& bs) const
{
    WriteText(bs, TEXT_LENGTH_16, m_pText.get(), m_nLength);
}

// The length decides the buffer before the text is read into it.
bool MsgClientReport::Read(RakNet::BitStream& bs)
{
    return ReadOrRewind(bs, [&] {
        uint16_t length = 0;
        // An oversized length is refused before any memory is requested for it.
        if (!ReadField(bs, length) || length > kMaxLength)
            return false;
        // Steps back 16 bits because ReadText reads the length field again itself.
        bs.SetReadOffset(bs.GetReadOffset() - sizeof(length) * 8);
        std::unique_ptr<char[]> text(new (std::nothrow) char[length + 1u]);
        if (!text || !ReadText(bs, TEXT_LENGTH_16, text.get(), length + 1u, TextOverflow::Refuse))
            return false;
        // The members change only now, so a failed read keeps the previous report.
        m_pText = std::move(text);
        m_nLength = length;
        return true;
    });
}

void MsgAdminLogin::Write(RakNet::BitStream& bs) const
{
    WriteText(bs, TEXT_LENGTH_32, m_szText, m_nLength);
}

bool MsgAdminLogin::Read(RakNet::BitStream& bs)
{
    return ReadOrRewind(bs, [&] {
        uint32_t sent = 0;
        if (!ReadText(bs, TEXT_LENGTH_32, m_szText, kBufferSize, TextOverflow::Cut, &sent))
            return false;
        // A text of 300 bytes is recorded as 127, the last byte being the terminator's.
        m_nLength = sent < kBufferSize - 1 ? sent : kBufferSize - 1;
        return true;
    });
}

void MsgChatText::Write(RakNet::BitStream& bs) const { WriteText(bs, TEXT_LENGTH_16, m_szText); }

bool MsgChatText::Read(RakNet::BitStream& bs)
{
    return ReadOrRewind(bs, [&] {
        return ReadText(bs, TEXT_LENGTH_16, m_szText, kBufferSize, TextOverflow::Cut);
    });
}

void MsgPrivateMessage::Write(RakNet::BitStream& bs) const { WriteFields(bs, m_nTargetId, m_Text); }

bool MsgPrivateMessage::Read(RakNet::BitStream& bs) { return ReadFields(bs, m_nTargetId, m_Text); }
