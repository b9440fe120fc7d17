// Bytes written in uppercase hexadecimal, the one way every line shows them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kerrowan {

// "0xA7".
std::string HexByte(uint8_t Byte);

// "00 1A 2B": pairs separated by single spaces.
std::string HexPairs(std::string_view Bytes);

}  // namespace kerrowan
