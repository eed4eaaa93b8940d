/*
 * Writes one batch of masks; m_pKeys must point to at least m_nCount of them.
 */
#include "shared/msg_world_model_masks.h"

#include <BitStream.h>

void MsgWorldModelMasks::Write(RakNet::BitStream& bs) const
{
    bs.Write(m_nOperation);
    bs.Write(m_nCount);
    for (uint32_t i = 0; i < m_nCount; ++i)
        bs.Write(m_pKeys[i].Key());
}
