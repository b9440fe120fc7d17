// Renders arbitrary content octets as an OBJECT IDENTIFIER: only digits,
// dots and minus signs, one dot per sub-identifier at most; and through the
// prefix-reusing renderer, halves and whole in turn, the same text as fresh.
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

    const std::string Whole(reinterpret_cast<const char*>(Bytes), Size);
    kerrowan::TOidTextCache Cache;
    std::string Cached;
    for (const std::string& Content : {Whole.substr(0, Size / 2), Whole, Whole.substr(Size / 2), Whole}) {
        kerrowan::TBerItem Item;
        Item.Tag = 0x06;
        Item.Fits = true;
        Item.Content = Content;
        Cache.Render(Item, Cached);
        FUZZ_CHECK(Cached == kerrowan::OidBytesToText(Content));
    }
    return 0;
}
