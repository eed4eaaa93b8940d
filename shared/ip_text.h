// The dotted text of an IPv4 address held as the network manager gives it
// (four octets in network order, the first in the lowest byte).
#pragma once

#include <cstdint>

// Bytes that always hold the text: "255.255.255.255" and its terminator.
constexpr uint32_t kIPv4TextSize = 16;

// Writes "%d.%d.%d.%d", first octet first, cut to the buffer and terminated;
// nothing for a size of 0.
void FormatIPv4(uint32_t address, char* buffer, uint32_t size);
