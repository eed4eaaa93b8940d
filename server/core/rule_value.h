// How a plugin's number for a weapon-data field or a handling rule is kept
// and sent: as a u32 that holds, for a whole-number field, the value
// truncated toward zero to 64 bits, of which the low 32 remain, and for any
// other field the bits of the value as an f32.
#pragma once

#include <cstdint>
#include <cstring>

inline uint32_t EncodeRuleValue(bool whole, double value)
{
    if (!whole) {
        float single = static_cast<float>(value);
        uint32_t bits;
        memcpy(&bits, &single, sizeof(bits));
        return bits;
    }
    // The conversion is undefined in C++ for NaN and values beyond 64 bits;
    // x86's truncating conversion gives 0x8000000000000000 for them, whose
    // low half is 0.
    constexpr double kTwoPow63 = 9223372036854775808.0;
    if (!(value >= -kTwoPow63 && value < kTwoPow63))
        return 0;
    return static_cast<uint32_t>(static_cast<int64_t>(value));
}

inline double DecodeRuleValue(bool whole, uint32_t value)
{
    if (whole)
        return static_cast<double>(value);
    float single;
    memcpy(&single, &value, sizeof(single));
    return static_cast<double>(single);
}
