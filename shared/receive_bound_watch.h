// Learns of the connections that RakNet closes because their peer left more
// in unfinished messages (fragments of split messages that never complete,
// messages behind an ordering gap) than RakNet keeps for one connection.
// RakNet tells it on its update thread; the server hears of the close itself
// as of a lost connection, and takes the addresses from here to log why.
#pragma once

#include <vector>

#include <PluginInterface2.h>
#include <RakNetTypes.h>

#include "shared/address_queue.h"

class CReceiveBoundWatch : public RakNet::PluginInterface2 {
public:
    // RakNet tells its notices only to plugins that say so.
    bool UsesReliabilityLayer() const override { return true; }
    void OnReliabilityLayerNotification(const char* errorMessage, const RakNet::BitSize_t bitsUsed,
                                        RakNet::SystemAddress remoteSystemAddress,
                                        bool isError) override;

    // Moves the addresses closed since the last call, oldest first, into out
    // (main thread).
    void TakeClosed(std::vector<RakNet::SystemAddress>* out) { m_Closed.Take(out); }

private:
    CAddressQueue m_Closed;
};
