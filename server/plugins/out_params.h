// The out-pointers of getter slots: plugins pass null for the values they
// do not want, and nothing is written through those.
#pragma once

#include <initializer_list>

#include "entities/quaternion.h"
#include "entities/vector.h"

template <typename T, typename V>
void WriteThrough(T* out, V value)
{
    if (out)
        *out = static_cast<T>(value);
}

inline void WriteVector(const CVector& vector, float* x, float* y, float* z)
{
    WriteThrough(x, vector.x);
    WriteThrough(y, vector.y);
    WriteThrough(z, vector.z);
}

inline void WriteQuaternion(const CQuaternion& rotation, float* x, float* y, float* z, float* w)
{
    WriteVector(CVector(rotation.x, rotation.y, rotation.z), x, y, z);
    WriteThrough(w, rotation.w);
}

// Writes a zero through each out-pointer that is not null, as getters do
// for an id that names nothing.
template <typename T>
void ZeroThrough(std::initializer_list<T*> outs)
{
    for (T* out : outs) {
        if (out)
            *out = T();
    }
}
