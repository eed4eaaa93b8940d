// Numbers of packed wire records, moved through the BitStream by value: a
// reference to a field of a packed struct may be misaligned, so the fields
// never bind to BitStream's reference parameters directly.
#pragma once

#include "BitStream.h"

template <typename T>
inline void WriteValue(RakNet::BitStream& bs, T value)
{
    bs.Write(value);
}

// The caller has checked that enough bits are left.
template <typename T>
inline T ReadValue(RakNet::BitStream& bs)
{
    T value{};
    bs.Read(value);
    return value;
}
