#include "core/safe_str.h"

#include <cstring>

char* SafeStrCopy(char* dst, const char* src, uint32_t n)
{
    if (n == 0)
        return dst;
    uint32_t i = 0;
    if (src) {
        for (; i + 1 < n && src[i] != '\0'; ++i)
            dst[i] = src[i];
    }
    memset(dst + i, 0, n - i);
    return dst;
}
