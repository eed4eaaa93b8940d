// Learns of the connections that RakNet closes because they passed one of
// its bounds: their peer left more in unfinished messages than RakNet keeps
// for one connection (fragments of split messages that never complete,
// messages behind an ordering gap, skipped message numbers), or more waits
// to be sent to it or acknowledged by it than RakNet keeps. RakNet tells it
// on its update thread; the server hears of the close itself as of a lost
// connection, and takes the addresses from here to log why.
#pragma once

#include <cstdint>
#include <vector>

#include <PluginInterface2.h>
#include <RakNetTypes.h>

#include "shared/address_queue.h"

enum class ConnectionBound : uint8_t {
    Receive,  // what the peer sent and RakNet cannot hand on yet
    Send,     // what waits to be sent to the peer or acknowledged by it
};

class CBoundWatch : public RakNet::PluginInterface2 {
public:
    // RakNet tells its notices only to plugins that say so.
    bool UsesReliabilityLayer() const override { return true; }
    void OnReliabilityLayerNotification(const char* errorMessage, const RakNet::BitSize_t bitsUsed,
                                        RakNet::SystemAddress remoteSystemAddress,
                                        bool isError) override;

    // Moves the addresses closed for the bound since the last call, oldest
    // first, into out (main thread).
    void TakeClosed(ConnectionBound bound, std::vector<RakNet::SystemAddress>* out)
    {
        m_Closed[static_cast<int>(bound)].Take(out);
    }

private:
    CAddressQueue m_Closed[2];
};
