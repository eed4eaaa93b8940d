/*
 * Gathers the addresses of finished pushes under a mutex until TakeFinished hands them over; the
 * other two callbacks do nothing.
 */
#include "shared/server_file_list_cb.h"

void ServerFileListCB::OnFilePush(const char*, unsigned int, unsigned int, unsigned int, bool,
                                  RakNet::SystemAddress, unsigned short)
{
}

void ServerFileListCB::OnFilePushesComplete(RakNet::SystemAddress systemAddress, unsigned short)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Finished.push_back(systemAddress);
}

void ServerFileListCB::OnSendAborted(RakNet::SystemAddress) {}

void ServerFileListCB::TakeFinished(std::vector<RakNet::SystemAddress>* out)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Appends, keeping what out already holds. Copy and clear share one lock, so no address queued
    // between them is lost.
    out->insert(out->end(), m_Finished.begin(), m_Finished.end());
    m_Finished.clear();
}
