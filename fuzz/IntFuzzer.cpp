// Reads arbitrary text as a number: the default is given back only for text
// that is not a number, and every 32-bit value survives being written out
// in decimal or hexadecimal and read back.
#include <cstring>
#include <string>

#include "FuzzCheck.h"
#include "snmp/SNMPTrap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, size_t Size) {
    const std::string Text(reinterpret_cast<const char*>(Bytes), Size);
    const int32_t WithZero = kerrowan::ParseIntDef(Text, 0);
    const int32_t WithOne = kerrowan::ParseIntDef(Text, 1);
    FUZZ_CHECK(WithZero == WithOne || (WithZero == 0 && WithOne == 1));

    uint32_t Bits = 0;
    std::memcpy(&Bits, Bytes, Size < sizeof Bits ? Size : sizeof Bits);
    const int32_t Value = static_cast<int32_t>(Bits);
    FUZZ_CHECK(kerrowan::ParseIntDef(std::to_string(Value), Value ^ 1) == Value);
    char Hex[16];
    std::snprintf(Hex, sizeof Hex, "$%X", Bits);
    FUZZ_CHECK(kerrowan::ParseIntDef(Hex, Value ^ 1) == Value);
    return 0;
}
