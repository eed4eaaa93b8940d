#include "shared/bound_watch.h"

#include <cstring>

#include <RakNetDefines.h>

void CBoundWatch::OnReliabilityLayerNotification(const char* errorMessage,
                                                 const RakNet::BitSize_t,
                                                 RakNet::SystemAddress remoteSystemAddress,
                                                 bool isError)
{
    if (!isError || !errorMessage)
        return;
    if (strcmp(errorMessage, RECEIVE_BOUND_NOTIFICATION) == 0)
        m_Closed[static_cast<int>(ConnectionBound::Receive)].Push(remoteSystemAddress);
    else if (strcmp(errorMessage, SEND_BOUND_NOTIFICATION) == 0)
        m_Closed[static_cast<int>(ConnectionBound::Send)].Push(remoteSystemAddress);
}
