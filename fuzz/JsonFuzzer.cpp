// A datagram's JSON line, built from arbitrary bytes as the headless
// program builds it: one line, ending in its one line feed; valid UTF-8;
// no control character outside an escape; brackets and quotes that close
// as JSON has them, so that no value can pass for a field or a record.
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "show/JsonLines.h"

namespace {

using namespace kerrowan;

// The length of the valid UTF-8 sequence at Text[At], or 0.
size_t Utf8At(std::string_view Text, size_t At) {
    const uint8_t Lead = static_cast<uint8_t>(Text[At]);
    const size_t Length = Lead < 0x80 ? 1 : Lead >= 0xC2 && Lead <= 0xDF ? 2 : Lead >= 0xE0 && Lead <= 0xEF ? 3
                                                                          : Lead >= 0xF0 && Lead <= 0xF4 ? 4 : 0;
    if (Length == 0 || At + Length > Text.size()) return 0;
    for (size_t Index = At + 1; Index < At + Length; ++Index)
        if ((static_cast<uint8_t>(Text[Index]) & 0xC0) != 0x80) return 0;
    return Length;
}

void CheckLine(std::string_view Line) {
    FUZZ_CHECK(!Line.empty() && Line.back() == '\n');
    Line.remove_suffix(1);
    std::vector<char> Open;
    bool InString = false;
    for (size_t At = 0; At < Line.size();) {
        const char C = Line[At];
        FUZZ_CHECK(static_cast<uint8_t>(C) >= 0x20 && C != 0x7F);
        const size_t Length = Utf8At(Line, At);
        FUZZ_CHECK(Length > 0);
        if (InString) {
            if (C == '\\') {
                FUZZ_CHECK(At + 1 < Line.size());
                const char Escaped = Line[At + 1];
                FUZZ_CHECK(std::string_view("\"\\/bfnrtu").find(Escaped) != std::string_view::npos);
                At += 2;
                continue;
            }
            // U+2028 and U+2029 only escaped.
            FUZZ_CHECK(Line.substr(At, 3) != "\xE2\x80\xA8" && Line.substr(At, 3) != "\xE2\x80\xA9");
            if (C == '"') InString = false;
        } else if (C == '"') {
            InString = true;
        } else if (C == '{' || C == '[') {
            Open.push_back(C == '{' ? '}' : ']');
        } else if (C == '}' || C == ']') {
            FUZZ_CHECK(!Open.empty() && Open.back() == C);
            Open.pop_back();
            // The record's own object closes last, at the line's end.
            FUZZ_CHECK(!Open.empty() || At + 1 == Line.size());
        }
        At += Length;
    }
    FUZZ_CHECK(!InString && Open.empty());
    FUZZ_CHECK(Line.rfind("{\"schema\":\"kerrowan-listen\",\"schema_version\":1,\"type\":\"datagram\",\"seq\":7,", 0) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, size_t Size) {
    TTaken Taken;
    Taken.Datagram.assign(reinterpret_cast<const char*>(Bytes), Size);
    Summarize(Taken);
    CheckLine(DatagramJson(Taken, 7, {true, true}));
    return 0;
}
