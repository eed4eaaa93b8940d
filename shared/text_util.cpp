/*
 * Copies and matches text byte by byte, with LowerAscii as the single place where case is folded.
 */
#include "shared/text_util.h"

namespace {

unsigned char LowerAscii(char c)
{
    // Unsigned, so bytes from 128 up sort after ASCII. 'Q' (81) becomes 81 + 32 = 113, 'q'.
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

}  // namespace

void StrCopyLower(char* dst, const char* src, uint32_t n)
{
    if (n == 0)
        return;
    uint32_t i = 0;
    // Testing i + 1 keeps room for the terminator: with n = 4, "ABCDE" gives "abc".
    for (; i + 1 < n && src[i] != '\0'; ++i)
        dst[i] = static_cast<char>(LowerAscii(src[i]));
    dst[i] = '\0';
}

bool StrStartsWithNoCase(const char* text, const char* prefix)
{
    for (; *prefix != '\0'; ++text, ++prefix) {
        if (*text == '\0' || LowerAscii(*text) != LowerAscii(*prefix))
            return false;
    }
    return true;
}

bool StrEndsWithNoCase(const char* text, const char* suffix)
{
    uint32_t textLength = 0;
    uint32_t suffixLength = 0;
    while (text[textLength] != '\0')
        ++textLength;
    while (suffix[suffixLength] != '\0')
        ++suffixLength;
    if (suffixLength == 0 || suffixLength > textLength)
        return false;
    // For "photo.TXD" and ".txd" the comparison starts at index 9 - 4 = 5.
    return StrCompareNoCase(text + (textLength - suffixLength), suffix) == 0;
}

int StrCompareNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        int diff = LowerAscii(*a) - LowerAscii(*b);
        // With no difference, a zero in a means b ends here too.
        if (diff != 0 || *a == '\0')
            return diff;
    }
}

const char* GetFileNamePart(const char* path)
{
    const char* after = nullptr;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\')
            after = p + 1;
    }
    // A path ending in a separator gives an empty string, not nullptr.
    return after;
}
