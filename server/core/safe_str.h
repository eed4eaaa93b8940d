#pragma once

#include <cstdint>

// Copies at most n - 1 characters of src into dst, zero-fills the rest of
// the n bytes and terminates; n = 0 writes nothing. Returns dst.
char* SafeStrCopy(char* dst, const char* src, uint32_t n);

// A heap copy of text (an empty one for null), owned by the caller and
// released with FreeText.
char* DuplicateText(const char* text);
// Releases a copy made by DuplicateText and nulls the pointer; null does
// nothing.
void FreeText(char*& text);
