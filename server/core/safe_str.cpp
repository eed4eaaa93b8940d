/*
 * Copies text into fixed buffers or onto the heap, treating null as empty.
 */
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
    // i is at most n - 1 here, so at least one zero byte always ends the text.
    memset(dst + i, 0, n - i);
    return dst;
}

char* DuplicateText(const char* text)
{
    if (!text)
        text = "";
    size_t size = strlen(text) + 1;
    char* copy = new char[size];
    memcpy(copy, text, size);
    return copy;
}

void FreeText(char*& text)
{
    delete[] text;
    text = nullptr;
}
