// SHA-1 digests of test contents, as bytes and as lower-case hex.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

std::string HexDigest(const uint8_t* digest);
std::vector<uint8_t> Sha1Bytes(const std::string& content);
std::string Sha1Hex(const std::string& content);
