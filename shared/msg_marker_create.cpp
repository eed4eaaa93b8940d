/*
 * Serializes a map marker as a fixed run of fields, which Write and Read must keep in the same
 * order.
 */
#include "shared/msg_marker_create.h"

#include "shared/wire_value.h"

namespace {
constexpr uint32_t kBits = (1 + 12 + 1 + 4 + 1) * 8;
}

void MsgMarkerCreate::Write(RakNet::BitStream& bs) const
{
    WriteValue(bs, m_nId);
    m_vecPosition.Write(bs);
    WriteValue(bs, m_nValue1);
    WriteValue(bs, m_nValue2);
    WriteValue(bs, m_nValue3);
}

bool MsgMarkerCreate::Read(RakNet::BitStream& bs)
{
    // One check for all 152 bits lets the reads below fill the members directly without stopping
    // halfway.
    if (bs.GetNumberOfUnreadBits() < kBits)
        return false;
    m_nId = ReadValue<uint8_t>(bs);
    m_vecPosition.Read(bs);
    m_nValue1 = ReadValue<uint8_t>(bs);
    m_nValue2 = ReadValue<uint32_t>(bs);
    m_nValue3 = ReadValue<uint8_t>(bs);
    return true;
}
