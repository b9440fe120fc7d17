// Reads one item from every position of arbitrary data, then walks the data
// flat from its start: no position moves backwards, and none passes the end
// by more than the length octets of the item just read allow.
#include <string>

#include "FuzzCheck.h"
#include "asn1/ASN1Util.h"
#include "snmp/SNMPTrap.h"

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

    // The two-step read agrees with the plain one, and a number taken
    // straight from an item is the number its text reads as.
    int32_t ViewEnd = Start;
    const kerrowan::TBerItem Item = kerrowan::ReadBerItemView(ViewEnd, Data);
    std::string Rendered = "stale";
    kerrowan::RenderBerItem(Item, Rendered);
    FUZZ_CHECK(ViewEnd == End && Item.Tag == Tag && Rendered == Text);
    int32_t Number = 0;
    if (kerrowan::BerItemNumber(Item, Number)) FUZZ_CHECK(kerrowan::ParseIntDef(Text, ~Number) == Number);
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
