// Renders arbitrary content octets as an OBJECT IDENTIFIER: only digits,
// dots and minus signs, one dot per sub-identifier at most.
#include <string>

#include "FuzzCheck.h"
#include "asn1/ASN1Util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, size_t Size) {
    const std::string Text = kerrowan::OidBytesToText(std::string(reinterpret_cast<const char*>(Bytes), Size));
    size_t Dots = 0;
    for (const char C : Text) {
        FUZZ_CHECK((C >= '0' && C <= '9') || C == '.' || C == '-');
        Dots += C == '.';
    }
    FUZZ_CHECK(Dots <= Size);
    FUZZ_CHECK(Size == 0 || Dots >= 1);
    return 0;
}
