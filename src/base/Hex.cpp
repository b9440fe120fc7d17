#include "base/Hex.h"

namespace kerrowan {
namespace {

constexpr char Digits[] = "0123456789ABCDEF";

}  // namespace

std::string HexByte(uint8_t Byte) { return std::string("0x") + Digits[Byte >> 4] + Digits[Byte & 0x0F]; }

std::string HexPairs(std::string_view Bytes) {
    std::string Pairs;
    Pairs.reserve(Bytes.size() * 3);
    for (const char Byte : Bytes) {
        if (!Pairs.empty()) Pairs += ' ';
        Pairs += Digits[static_cast<uint8_t>(Byte) >> 4];
        Pairs += Digits[static_cast<uint8_t>(Byte) & 0x0F];
    }
    return Pairs;
}

}  // namespace kerrowan
