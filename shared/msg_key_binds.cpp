/*
 * Serializes the bind list, its clear-all form and the press or release event. The first byte of
 * the binds message selects the form: the clear-all mark stands alone, any other accepted value is
 * a count followed by five-byte entries. Read collects a list in a local message and replaces the
 * whole record with it, so entries from an earlier use do not linger.
 */
#include "shared/msg_key_binds.h"

#include "shared/wire_value.h"

namespace {
constexpr uint32_t kEntryBits = 5 * 8;
}

bool MsgKeyBinds::Add(const KeyBindEntry& entry)
{
    if (m_nCount >= kMaxEntries)
        return false;
    m_aEntries[m_nCount++] = entry;
    return true;
}

void MsgKeyBinds::Write(RakNet::BitStream& bs) const
{
    // Clear-all takes precedence: entries stored by Add are not sent.
    if (m_bClearAll) {
        WriteValue(bs, kClearAllMark);
        return;
    }
    WriteValue(bs, m_nCount);
    for (uint32_t i = 0; i < m_nCount; ++i) {
        const KeyBindEntry& e = m_aEntries[i];
        WriteValue(bs, e.m_nSlot);
        WriteValue(bs, e.m_bReportRelease);
        WriteValue(bs, e.m_nKey1);
        WriteValue(bs, e.m_nKey2);
        WriteValue(bs, e.m_nKey3);
    }
}

bool MsgKeyBinds::Read(RakNet::BitStream& bs)
{
    if (bs.GetNumberOfUnreadBits() < 8)
        return false;
    const RakNet::BitSize_t start = bs.GetReadOffset();
    uint8_t count = ReadValue<uint8_t>(bs);
    // Must precede the range check, which would refuse 255 as above 50.
    if (count == kClearAllMark) {
        *this = MsgKeyBinds{};
        m_bClearAll = true;
        return true;
    }
    // Three entries need 120 bits, so a count of 3 with only 14 bytes behind it is refused and the
    // count byte is handed back.
    if (count == 0 || count > kMaxEntries || bs.GetNumberOfUnreadBits() < count * kEntryBits) {
        bs.SetReadOffset(start);
        return false;
    }
    MsgKeyBinds msg;
    for (uint32_t i = 0; i < count; ++i) {
        KeyBindEntry e;
        e.m_nSlot = ReadValue<uint8_t>(bs);
        e.m_bReportRelease = ReadValue<uint8_t>(bs);
        e.m_nKey1 = ReadValue<uint8_t>(bs);
        e.m_nKey2 = ReadValue<uint8_t>(bs);
        e.m_nKey3 = ReadValue<uint8_t>(bs);
        msg.Add(e);
    }
    *this = msg;
    return true;
}

void MsgKeyBindEvent::Write(RakNet::BitStream& bs) const
{
    WriteValue(bs, m_nSlot);
    WriteValue(bs, m_nDown);
}

bool MsgKeyBindEvent::Read(RakNet::BitStream& bs)
{
    if (bs.GetNumberOfUnreadBits() < 16)
        return false;
    m_nSlot = ReadValue<uint8_t>(bs);
    m_nDown = ReadValue<uint8_t>(bs);
    return true;
}
