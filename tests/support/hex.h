// Bytes as lower-case hex, for comparing messages with golden bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

std::string HexBytes(const uint8_t* data, size_t size);
inline std::string HexBytes(const std::vector<uint8_t>& bytes)
{
    return HexBytes(bytes.data(), bytes.size());
}
inline std::string HexBytes(const std::string& text)
{
    return HexBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}
