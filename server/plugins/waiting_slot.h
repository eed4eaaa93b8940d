// The answer of a table slot whose area is not built yet: it does nothing
// and returns its failure value, the one for an id that names nothing
// (0, -1, 0.0 or 0xFFFFFFFF). The slot's parameters and result come from
// the slot it is assigned to:
//     table.GetPlayerPing = Waiting<-1>;
#pragma once

#include <initializer_list>

template <auto kValue, typename Result, typename... Args>
Result Waiting(Args...)
{
    return static_cast<Result>(kValue);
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
