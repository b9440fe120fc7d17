// Reads one item from every position of arbitrary data, then walks the data
// flat from its start: no position moves backwards, and none passes the end
// by more than the length octets of the item just read allow.
#include <string>

#include "FuzzCheck.h"
#include "asn1/ASN1Util.h"

namespace {

// The identifier, the first length octet and up to 127 further length octets.
constexpr int64_t MostHeaderOctets = 129;

void CheckOneItem(const std::string& Data, int32_t Start, int32_t& End, std::string& Text) {
    const int64_t Length = static_cast<int64_t>(Data.size());
    int32_t Tag = -1;
    End = Start;
    Text = kerrowan::ReadBerItem(End, Data, Tag);
    FUZZ_CHECK(End >= Start);
    FUZZ_CHECK(Tag >= 0 && Tag <= 0xFF);
    if (End == Start) {
        FUZZ_CHECK(Text.empty() && Tag == kerrowan::BerTagNothingRead);
        return;
    }
    FUZZ_CHECK(End <= Length + 1 || End <= Start + MostHeaderOctets);
    if (!Text.empty()) FUZZ_CHECK(End <= Length + 1);

    // The allocation-free form agrees with the plain one.
    int32_t IntoEnd = Start;
    int32_t IntoTag = -1;
    std::string IntoText = "stale";
    kerrowan::ReadBerItemInto(IntoEnd, Data, IntoTag, IntoText);
    FUZZ_CHECK(IntoEnd == End && IntoTag == Tag && IntoText == Text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, size_t Size) {
    const std::string Data(reinterpret_cast<const char*>(Bytes), Size);
    const int32_t Length = static_cast<int32_t>(Size);
    int32_t End = 0;
    std::string Text;
    for (int32_t Start = 1; Start <= Length + 1; ++Start) CheckOneItem(Data, Start, End, Text);

    // Every step of a flat walk moves at least two bytes until it stops.
    int32_t Pos = 1;
    for (int32_t Step = 0;; ++Step) {
        FUZZ_CHECK(Step <= Length / 2 + 1);
        CheckOneItem(Data, Pos, End, Text);
        if (End == Pos) break;
        Pos = End;
    }
    return 0;
}
