// Messages made of fields one after another: numbers (big-endian), single
// bits (bool) and records with their own Write and Read (vectors, rotations,
// synchronisation records). A message's Write and Read name its fields once
// each, in wire order, and these move them.
#pragma once

#include <type_traits>

#include <BitStream.h>

#include "shared/wire_value.h"

template <class T>
void WriteField(RakNet::BitStream& bs, const T& field)
{
    if constexpr (std::is_arithmetic_v<T>)
        WriteValue(bs, field);
    else
        field.Write(bs);
}

// False, with the field unchanged, when the stream ends before it.
template <class T>
bool ReadField(RakNet::BitStream& bs, T& field)
{
    if constexpr (std::is_arithmetic_v<T>) {
        constexpr RakNet::BitSize_t kBits = std::is_same_v<T, bool> ? 1 : sizeof(T) * 8;
        if (bs.GetNumberOfUnreadBits() < kBits)
            return false;
        field = ReadValue<T>(bs);
        return true;
    } else {
        return field.Read(bs);
    }
}

template <class... Fields>
void WriteFields(RakNet::BitStream& bs, const Fields&... fields)
{
    (WriteField(bs, fields), ...);
}

// Runs read (a reader of several fields); when it fails, puts the read
// position back where it was.
template <class Read>
bool ReadOrRewind(RakNet::BitStream& bs, Read&& read)
{
    RakNet::BitSize_t start = bs.GetReadOffset();
    if (read())
        return true;
    bs.SetReadOffset(start);
    return false;
}

// Reads the fields in order; false, with the read position put back, when
// the stream ends before the last one (the fields read so far are then not
// to be used).
template <class... Fields>
bool ReadFields(RakNet::BitStream& bs, Fields&... fields)
{
    return ReadOrRewind(bs, [&] { return (ReadField(bs, fields) && ...); });
}
