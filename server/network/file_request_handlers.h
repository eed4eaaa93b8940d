// The content download exchange: a joined client's request for the store's
// files it lacks, and the end of each pushed set.
#pragma once

#include <cstdint>

// MSG_FILE_REQUEST (184): pushes the requested files the store holds, as
// the set the client named, each file once a connection; a request for
// nothing ends the download.
void HandleFileRequest(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload,
                       uint32_t length);
// Local MSG_NET_FILE_PUSHES_COMPLETE (256): one of the player's sets has gone
// out; the download ends with the last of those still running.
void HandleDownloadsComplete(uint32_t playerIndex, uint32_t rawId, const uint8_t* payload,
                             uint32_t length);
