/*
 * Owns a content's bytes and names; replacing the bytes takes FreeData before SetData, which only
 * overwrites the pointer.
 */
#include "shared/net_file_slot.h"

#include <cstring>

CNetFileSlot::CNetFileSlot(const uint8_t digest[kSha1Length]) : m_pData(nullptr), m_nSize(0)
{
    memcpy(m_anHash, digest, kSha1Length);
}

CNetFileSlot::~CNetFileSlot()
{
    for (CNetFileSlotInstance* instance : m_Instances)
        delete instance;
    FreeData();
}

void CNetFileSlot::SetData(uint8_t* data, uint32_t size)
{
    m_pData = data;
    m_nSize = size;
}

// The size is kept, so GetSize still answers afterwards.
void CNetFileSlot::FreeData()
{
    delete[] m_pData;
    m_pData = nullptr;
}
