// The store files each connection has asked for, and how many of the sets
// pushed to it are still running. A client needs each file once: within a
// connection, a file already queued or sent to it is not queued again,
// however often and in however many requests it names it. A new connection
// at the index starts with nothing recorded.
#pragma once

#include <cstdint>
#include <unordered_set>

#include "shared/message_ids.h"

class CNetFileSlot;

class CFileRequestLedger {
public:
    // True, and the file recorded, the first time the connection at the
    // index asks for it; false afterwards and for an index outside 0..99.
    bool TakeFirstRequest(uint32_t index, const CNetFileSlot* file);
    // A set has been handed to RakNet for the connection at the index.
    void StartPush(uint32_t index);
    // One set pushed to the connection has ended; true when none of its
    // sets is still running. An end the record does not expect (one of an
    // earlier connection at the index) counts as the last.
    bool EndPush(uint32_t index);
    // The connection at the index is gone: its record goes with it.
    void ForgetConnection(uint32_t index);

private:
    std::unordered_set<const CNetFileSlot*> m_aRequested[kMaxConnectionSlots];
    uint32_t m_anRunningPushes[kMaxConnectionSlots] = {};
};
