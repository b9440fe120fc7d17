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
    // Each content stays where it is while the next is rendered, as in a
    // datagram; rendered again into one string, and into a string each.
    const std::string Contents[] = {Whole.substr(0, Size / 2), Whole, Whole.substr(Size / 2), Whole};
    kerrowan::TOidTextCache Again, Each;
    std::string Cached;
    std::string Texts[4];
    for (size_t Index = 0; Index < 4; ++Index) {
        kerrowan::TBerItem Item;
        Item.Tag = 0x06;
        Item.Fits = true;
        Item.Content = Contents[Index];
        Again.Render(Item, Cached, Cached);
        FUZZ_CHECK(Cached == kerrowan::OidBytesToText(Contents[Index]));
        Each.Render(Item, Texts[Index], Index == 0 ? std::string_view() : std::string_view(Texts[Index - 1]));
        FUZZ_CHECK(Texts[Index] == kerrowan::OidBytesToText(Contents[Index]));
    }
    return 0;
}
