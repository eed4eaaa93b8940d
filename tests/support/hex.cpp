/*
 * Writes each byte as two hex digits, high nibble first: 0x3F gives "3f", and no bytes give an
 * empty string.
 */
#include "support/hex.h"

std::string HexBytes(const uint8_t* data, size_t size)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 0x0F];
    }
    return out;
}
