/*
 * Converts the world block to and from its wire form; Read follows Write's field order exactly,
 * because four neighbouring floats could be swapped without any error showing.
 */
#include "shared/world_block.h"

#include "shared/wire_value.h"

// BitStream writes each number big-endian; writing the fields last first
// gives the reversed block.
void WorldBlock::Write(RakNet::BitStream& bs) const
{
    WriteValue(bs, m_nWorldByteE);
    WriteValue(bs, m_fWorldFloatD);
    WriteValue(bs, m_fWorldFloatC);
    WriteValue(bs, m_fWorldFloatB);
    WriteValue(bs, m_fWorldFloatA);
    WriteValue(bs, m_nWorldOptions);
}

bool WorldBlock::Read(RakNet::BitStream& bs)
{
    // 21 bytes are 168 bits; checking them together keeps the old settings whole when the message
    // is short.
    if (bs.GetNumberOfUnreadBits() < sizeof(WorldBlock) * 8)
        return false;
    m_nWorldByteE = ReadValue<uint8_t>(bs);
    m_fWorldFloatD = ReadValue<float>(bs);
    m_fWorldFloatC = ReadValue<float>(bs);
    m_fWorldFloatB = ReadValue<float>(bs);
    m_fWorldFloatA = ReadValue<float>(bs);
    m_nWorldOptions = ReadValue<uint32_t>(bs);
    return true;
}
