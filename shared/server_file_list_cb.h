// The server's listener of RakNet's file-list transfer: it learns when every
// file of a pushed set has gone out. RakNet calls it on its file-read thread
// (from inside the send for an empty set), so it only queues the recipient's
// address; the main thread takes the queue once per frame.
#pragma once

#include <vector>

#include <FileList.h>
#include <RakNetTypes.h>

#include "shared/address_queue.h"

class ServerFileListCB : public RakNet::FileListProgress {
public:
    void OnFilePush(const char* fileName, unsigned int fileLengthBytes, unsigned int offset,
                    unsigned int bytesBeingSent, bool done, RakNet::SystemAddress targetSystem,
                    unsigned short setId) override;
    // Queues the address under the queue's lock; touches nothing else.
    void OnFilePushesComplete(RakNet::SystemAddress systemAddress, unsigned short setId) override;
    // A disconnect ends a push inside RakNet; there is nothing to undo.
    void OnSendAborted(RakNet::SystemAddress systemAddress) override;

    // Moves the queued addresses, oldest first, into out (main thread).
    void TakeFinished(std::vector<RakNet::SystemAddress>* out);

private:
    CAddressQueue m_Finished;
};
