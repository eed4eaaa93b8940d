// Text helpers of the content-file code. Case is folded for ASCII letters
// only, whatever the locale, so lookups do not change with the system.
#pragma once

#include <cstdint>

// Nothing when n is 0; otherwise copies at most n - 1 characters, each
// lower-cased, and terminates.
void StrCopyLower(char* dst, const char* src, uint32_t n);
// True when prefix is empty or text begins with it, without regard to case.
bool StrStartsWithNoCase(const char* text, const char* prefix);
// True when suffix is not empty, not longer than text, and ends it without
// regard to case.
bool StrEndsWithNoCase(const char* text, const char* suffix);
// <0, 0 or >0 like strcmp, without regard to case.
int StrCompareNoCase(const char* a, const char* b);
// The character after the last '/' or '\\' of path; nullptr when it has none.
const char* GetFileNamePart(const char* path);
