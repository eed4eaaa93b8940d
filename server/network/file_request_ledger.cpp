#include "network/file_request_ledger.h"

bool CFileRequestLedger::TakeFirstRequest(uint32_t index, const CNetFileSlot* file)
{
    return index < kMaxConnectionSlots && m_aRequested[index].insert(file).second;
}

void CFileRequestLedger::StartPush(uint32_t index)
{
    if (index < kMaxConnectionSlots)
        ++m_anRunningPushes[index];
}

bool CFileRequestLedger::EndPush(uint32_t index)
{
    if (index >= kMaxConnectionSlots)
        return true;
    if (m_anRunningPushes[index] > 0)
        --m_anRunningPushes[index];
    return m_anRunningPushes[index] == 0;
}

void CFileRequestLedger::ForgetConnection(uint32_t index)
{
    if (index >= kMaxConnectionSlots)
        return;
    // Swapped out rather than cleared, so the memory goes too.
    std::unordered_set<const CNetFileSlot*>().swap(m_aRequested[index]);
    // RakNet drops the pushes of a closed connection without an end.
    m_anRunningPushes[index] = 0;
}
