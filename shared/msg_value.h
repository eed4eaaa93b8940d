// The record of a message that carries one number, written as BitStream
// writes that number (big-endian).
#pragma once

#include <BitStream.h>

template <class T>
struct MsgValue {
    T m_Value;

    void Write(RakNet::BitStream& bs) const { bs.Write(m_Value); }
};
