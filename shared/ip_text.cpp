/*
 * Shifts the octets out from the lowest byte upwards: 0x04030201 prints 1, 2, 3, 4 in that order.
 */
#include "shared/ip_text.h"

#include <cstdio>

void FormatIPv4(uint32_t address, char* buffer, uint32_t size)
{
    if (!buffer || size == 0)
        return;
    snprintf(buffer, size, "%d.%d.%d.%d", static_cast<int>(address & 0xFF),
             static_cast<int>((address >> 8) & 0xFF), static_cast<int>((address >> 16) & 0xFF),
             static_cast<int>(address >> 24));
}
