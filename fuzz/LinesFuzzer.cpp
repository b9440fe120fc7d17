// The lines a person reads, built from arbitrary datagrams: decoded as the
// window decodes them (and the raw bytes as one more value), received or
// rejected, under their heading. What a person relies on: the labels stay
// where they are, no line holds a character that breaks, hides or reorders
// text or draws over the rows around, and every value fits in one line of
// bounded length.
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "support/TestSupport.h"
#include "show/HonestText.h"
#include "show/TrapLines.h"

namespace {

using namespace kerrowan;

// The longest a value can show: "[hex] " and three characters a byte, then
// the cut marker.
constexpr size_t MaxValueBytes = 6 + 3 * MaxShownBytes + 40;
// The tenth line and the reason behind a "Nothing..." name things in a few
// words, with at most 16 bytes of the datagram in hex.
constexpr size_t MaxSentenceBytes = 400;

// Code points that break a line, draw nothing or reorder what follows.
bool Forbidden(uint32_t Point) {
    return Point < 0x20 || (Point >= 0x7F && Point <= 0x9F) || Point == 0xAD || Point == 0x034F ||
           Point == 0x061C || Point == 0x115F || Point == 0x1160 || Point == 0x180E ||
           (Point >= 0x200B && Point <= 0x200F) || (Point >= 0x2028 && Point <= 0x202E) ||
           (Point >= 0x2060 && Point <= 0x206F) || Point == 0x3164 || Point == 0xFEFF || Point == 0xFFA0 ||
           (Point >= 0xFFF9 && Point <= 0xFFFC) || (Point >= 0xFDD0 && Point <= 0xFDEF) ||
           (Point & 0xFFFE) == 0xFFFE || (Point >= 0xE000 && Point <= 0xF8FF) || Point >= 0xF0000 ||
           (Point >= 0xD800 && Point <= 0xDFFF);
}

bool CombiningDiacritic(uint32_t Point) { return Point >= 0x0300 && Point <= 0x036F; }

// Enclosing marks, drawn around a character and over its neighbours.
bool Enclosing(uint32_t Point) {
    return (Point >= 0x0488 && Point <= 0x0489) || Point == 0x1ABE || (Point >= 0x20DD && Point <= 0x20E0) ||
           (Point >= 0x20E2 && Point <= 0x20E4) || (Point >= 0xA670 && Point <= 0xA672);
}

// Valid UTF-8 with no forbidden code point and no diacritics stacked on a character.
void CheckLine(std::string_view Line) {
    int Diacritics = 0;
    for (size_t At = 0; At < Line.size();) {
        const uint8_t Lead = static_cast<uint8_t>(Line[At]);
        const size_t Length = Lead < 0x80 ? 1 : Lead >= 0xF0 ? 4 : Lead >= 0xE0 ? 3 : 2;
        FUZZ_CHECK(Lead < 0x80 || (Lead >= 0xC2 && Lead <= 0xF4));
        FUZZ_CHECK(At + Length <= Line.size());
        uint32_t Point = Length == 1 ? Lead : Lead & (0x7F >> Length);
        for (size_t Index = At + 1; Index < At + Length; ++Index) {
            FUZZ_CHECK((static_cast<uint8_t>(Line[Index]) & 0xC0) == 0x80);
            Point = (Point << 6) | (static_cast<uint8_t>(Line[Index]) & 0x3F);
        }
        FUZZ_CHECK(!Forbidden(Point) && !Enclosing(Point));
        Diacritics = CombiningDiacritic(Point) ? Diacritics + 1 : 0;
        FUZZ_CHECK(Diacritics <= 1);
        At += Length;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, size_t Size) {
    const std::string Datagram(reinterpret_cast<const char*>(Bytes), Size);
    TTrapAttempt Attempt = test::DecodedAttempt(Datagram);
    Attempt.Dest = Datagram;  // the raw bytes as one more value
    std::vector<std::string> Lines = AttemptLines(Attempt);
    for (const std::string& Line : Lines) CheckLine(Line);
    // The heading: when, what came and from where, in a few words.
    FUZZ_CHECK(!Lines.empty() && Lines[0].rfind("At ", 0) == 0 && Lines[0].size() <= MaxSentenceBytes);
    Lines.erase(Lines.begin());
    if (Attempt.Result == 0) {
        FUZZ_CHECK(Lines.size() == 2 && Lines[0] == "Nothing..." && Lines[1].size() <= MaxSentenceBytes);
        return 0;
    }
    static const char* const Labels[] = {"Destination: ", "Source: ", "Enterprise: ", "Community: ", "Generic: ",
                                         "Specific: ",    "Seconds: ", "OID: ",        "Value: "};
    // A datagram that is no trap nor notification: "Nothing...", what it is,
    // its security, and its bindings up to their limit; never the nine.
    const bool Nothing = Lines[0] == "Nothing...";
    const size_t Nine = Nothing ? 1 : 9;
    // The nine, what it was, an SNMPv3 user, when and from where, up time,
    // a trap's name, and the bindings up to their limit with one line for the rest.
    FUZZ_CHECK(Lines.size() >= Nine + 1 && Lines.size() <= 9 + 2 + 3 + MaxBindingLines + 1);
    for (size_t Index = 0; !Nothing && Index < 9; ++Index) {
        const std::string_view Label = Labels[Index];
        FUZZ_CHECK(Lines[Index].compare(0, Label.size(), Label) == 0);
        FUZZ_CHECK(Lines[Index].size() <= Label.size() + MaxValueBytes);
    }
    // After them every line has a label of its own that none of the nine uses.
    for (size_t Index = Nine; Index < Lines.size(); ++Index) {
        for (const char* Label : Labels) FUZZ_CHECK(Lines[Index].rfind(Label, 0) != 0);
        // A binding's name and value, each bounded as a value, with names and words.
        FUZZ_CHECK(Lines[Index].size() <= MaxSentenceBytes + 4 * MaxValueBytes);
    }
    return 0;
}
