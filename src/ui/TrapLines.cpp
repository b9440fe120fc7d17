#include "ui/TrapLines.h"

#include "net/BlockSocket.h"
#include "snmp/SNMPTrap.h"

namespace kerrowan {
namespace {

// Length of the valid UTF-8 sequence starting at Bytes[At] and its code
// point, or 0 when the bytes there are not valid UTF-8 (overlong forms,
// surrogates and values past U+10FFFF included).
size_t Utf8Sequence(const std::string& Bytes, size_t At, uint32_t& CodePoint) {
    const auto Byte = [&](size_t Index) { return static_cast<uint8_t>(Bytes[Index]); };
    const uint8_t Lead = Byte(At);
    size_t Length = 0;
    uint32_t Minimum = 0;
    if (Lead < 0x80) {
        CodePoint = Lead;
        return 1;
    } else if (Lead >= 0xC2 && Lead <= 0xDF) {
        Length = 2, Minimum = 0x80, CodePoint = Lead & 0x1F;
    } else if (Lead >= 0xE0 && Lead <= 0xEF) {
        Length = 3, Minimum = 0x800, CodePoint = Lead & 0x0F;
    } else if (Lead >= 0xF0 && Lead <= 0xF4) {
        Length = 4, Minimum = 0x10000, CodePoint = Lead & 0x07;
    } else {
        return 0;
    }
    if (Bytes.size() - At < Length) return 0;
    for (size_t Index = At + 1; Index < At + Length; ++Index) {
        if ((Byte(Index) & 0xC0) != 0x80) return 0;
        CodePoint = (CodePoint << 6) | (Byte(Index) & 0x3F);
    }
    const bool Surrogate = CodePoint >= 0xD800 && CodePoint <= 0xDFFF;
    return CodePoint < Minimum || CodePoint > 0x10FFFF || Surrogate ? 0 : Length;
}

// Characters that would break a line, hide text or reorder it on screen.
bool MustEscape(uint32_t CodePoint) {
    return CodePoint < 0x20 || (CodePoint >= 0x7F && CodePoint <= 0x9F) ||  // C0, DEL, C1
           CodePoint == 0x2028 || CodePoint == 0x2029 ||                      // line, paragraph separators
           (CodePoint >= 0x202A && CodePoint <= 0x202E) ||                    // bidi embeddings, overrides
           (CodePoint >= 0x2066 && CodePoint <= 0x2069);                      // bidi isolates
}

void AppendEscaped(std::string& Out, const std::string& Bytes, size_t At, size_t Count) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    for (size_t Index = At; Index < At + Count; ++Index) {
        const uint8_t Byte = static_cast<uint8_t>(Bytes[Index]);
        Out += "\\x";
        Out += Hex[Byte >> 4];
        Out += Hex[Byte & 0x0F];
    }
}

std::string FirstOrNothing(const TStringList& List) { return List.Count() > 0 ? ShowBytes(List[0]) : ""; }

}  // namespace

std::string ShowBytes(const std::string& Bytes) {
    std::string Shown;
    Shown.reserve(Bytes.size());
    size_t At = 0;
    while (At < Bytes.size()) {
        uint32_t CodePoint = 0;
        const size_t Length = Utf8Sequence(Bytes, At, CodePoint);
        if (Length == 0) {
            AppendEscaped(Shown, Bytes, At, 1);
            At += 1;
        } else {
            if (MustEscape(CodePoint))
                AppendEscaped(Shown, Bytes, At, Length);
            else
                Shown.append(Bytes, At, Length);
            At += Length;
        }
    }
    return Shown;
}

TTrapAttempt FetchAttempt() {
    TTrapAttempt Attempt;
    Attempt.Result = FetchTrap(Attempt.Dest, Attempt.Source, Attempt.Enterprise, Attempt.Community,
                               Attempt.Generic, Attempt.Specific, Attempt.Seconds, Attempt.Names,
                               Attempt.Values, &Attempt.BindError);
    return Attempt;
}

std::vector<std::string> TrapLines(const TTrapAttempt& Attempt) {
    if (Attempt.Result == 0) {
        std::vector<std::string> Lines{"Nothing..."};
        if (Attempt.BindError != 0)
            Lines.push_back(std::string("Cannot listen on UDP port ") + TTrapPDU::DefaultPort + ": " +
                            SocketErrorText(Attempt.BindError));
        return Lines;
    }
    // A trap may carry no bindings at all (a cold start usually does not):
    // the last two lines then keep their labels alone.
    return {
        "Destination: " + ShowBytes(Attempt.Dest),
        "Source: " + ShowBytes(Attempt.Source),
        "Enterprise: " + ShowBytes(Attempt.Enterprise),
        "Community: " + ShowBytes(Attempt.Community),
        "Generic: " + std::to_string(Attempt.Generic),
        "Specific: " + std::to_string(Attempt.Specific),
        "Seconds: " + std::to_string(Attempt.Seconds),
        "OID: " + FirstOrNothing(Attempt.Names),
        "Value: " + FirstOrNothing(Attempt.Values),
    };
}

}  // namespace kerrowan
