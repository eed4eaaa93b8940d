/*
 * Picks the receive-bound closes out of RakNet's reliability notices by their text and queues the
 * senders' addresses for TakeClosed.
 */
#include "shared/receive_bound_watch.h"

#include <cstring>

#include <RakNetDefines.h>

void CReceiveBoundWatch::OnReliabilityLayerNotification(const char* errorMessage,
                                                        const RakNet::BitSize_t,
                                                        RakNet::SystemAddress remoteSystemAddress,
                                                        bool isError)
{
    // The null test must stay ahead of strcmp, which requires a valid string.
    if (isError && errorMessage && strcmp(errorMessage, RECEIVE_BOUND_NOTIFICATION) == 0)
        m_Closed.Push(remoteSystemAddress);
}
