/*
 * Turns completed pushes into queued addresses for the main thread; progress and aborts leave the
 * queue untouched.
 */
#include "shared/server_file_list_cb.h"

void ServerFileListCB::OnFilePush(const char*, unsigned int, unsigned int, unsigned int, bool,
                                  RakNet::SystemAddress, unsigned short)
{
}

void ServerFileListCB::OnFilePushesComplete(RakNet::SystemAddress systemAddress, unsigned short)
{
    // The set id is dropped, so the taker learns who finished, not which set.
    m_Finished.Push(systemAddress);
}

void ServerFileListCB::OnSendAborted(RakNet::SystemAddress) {}

void ServerFileListCB::TakeFinished(std::vector<RakNet::SystemAddress>* out)
{
    m_Finished.Take(out);
}
