#include "network/file_request_ledger.h"

bool CFileRequestLedger::TakeFirstRequest(uint32_t index, const CNetFileSlot* file)
{
    return index < kMaxConnectionSlots && m_aRequested[index].insert(file).second;
}

void CFileRequestLedger::ForgetConnection(uint32_t index)
{
    // Swapped out rather than cleared, so the memory goes too.
    if (index < kMaxConnectionSlots)
        std::unordered_set<const CNetFileSlot*>().swap(m_aRequested[index]);
}
