#pragma once

#include <cstdint>

// Copies at most n - 1 characters of src into dst, zero-fills the rest of
// the n bytes and terminates; n = 0 writes nothing. Returns dst.
char* SafeStrCopy(char* dst, const char* src, uint32_t n);
