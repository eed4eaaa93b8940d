// Starts a message: the identifier in its wire form, then the record's
// payload.
#pragma once

#include <cstdint>

#include <BitStream.h>

#include "shared/network_manager.h"

template <class Record>
void WriteMessage(RakNet::BitStream& bs, int32_t id, const Record& record)
{
    CNetworkManager::WriteMessageId(bs, id);
    record.Write(bs);
}

// The record of a message that carries one number, written as BitStream
// writes that number (big-endian).
template <class T>
struct MsgValue {
    T m_Value;

    void Write(RakNet::BitStream& bs) const { bs.Write(m_Value); }
};
