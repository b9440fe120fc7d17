#include "show/Json.h"

namespace kerrowan {
namespace {

// The length of the valid UTF-8 sequence at Text's start (shortest form,
// no surrogates, at most U+10FFFF), or 0.
size_t Utf8Length(std::string_view Text) {
    const auto Byte = [&](size_t At) { return static_cast<uint8_t>(Text[At]); };
    const auto Follows = [&](size_t At) { return At < Text.size() && (Byte(At) & 0xC0) == 0x80; };
    const uint8_t Lead = Byte(0);
    if (Lead < 0x80) return 1;
    if (Lead >= 0xC2 && Lead <= 0xDF) return Follows(1) ? 2 : 0;
    if (Lead >= 0xE0 && Lead <= 0xEF) {
        if (!Follows(1) || !Follows(2)) return 0;
        if (Lead == 0xE0 && Byte(1) < 0xA0) return 0;
        if (Lead == 0xED && Byte(1) >= 0xA0) return 0;
        return 3;
    }
    if (Lead >= 0xF0 && Lead <= 0xF4) {
        if (!Follows(1) || !Follows(2) || !Follows(3)) return 0;
        if (Lead == 0xF0 && Byte(1) < 0x90) return 0;
        if (Lead == 0xF4 && Byte(1) >= 0x90) return 0;
        return 4;
    }
    return 0;
}

constexpr char Digits[] = "0123456789abcdef";

// Printable ASCII that JSON takes as it is: most of any value.
bool Plain(char C) { return C >= 0x20 && C < 0x7F && C != '"' && C != '\\'; }

}  // namespace


void TJsonLine::Open(char Bracket) {
    Line += Bracket;
    Open_.emplace_back(Bracket == '{' ? '}' : ']', false);
}

void TJsonLine::Name(std::string_view Name) {
    if (Open_.back().second) Line += ',';
    Open_.back().second = true;
    if (Open_.back().first == '}') {
        Quoted(Name);
        Line += ':';
    }
}

void TJsonLine::Quoted(std::string_view Value) {
    Line += '"';
    for (size_t At = 0; At < Value.size();) {
        // Runs of plain bytes go in whole.
        size_t Run = At;
        while (Run < Value.size() && Plain(Value[Run])) ++Run;
        if (Run > At) {
            Line.append(Value.data() + At, Run - At);
            At = Run;
            continue;
        }
        const size_t Length = Utf8Length(Value.substr(At));
        if (Length == 0) {
            Line += "\\ufffd";
            ++At;
            continue;
        }
        const char C = Value[At];
        if (Length == 1) {
            if (C == '"' || C == '\\') Line.append(1, '\\').append(1, C);
            else if (C == '\n') Line += "\\n";
            else if (C == '\r') Line += "\\r";
            else if (C == '\t') Line += "\\t";
            else if (static_cast<uint8_t>(C) < 0x20 || C == 0x7F)
                Line.append("\\u00").append(1, Digits[static_cast<uint8_t>(C) >> 4]).append(1, Digits[C & 0xF]);
            else Line += C;
        } else if (Length == 3 && Value.substr(At, 2) == "\xE2\x80" && (Value[At + 2] == '\xA8' || Value[At + 2] == '\xA9')) {
            // The line and paragraph separators, which some readers take
            // for line ends.
            Line += Value[At + 2] == '\xA8' ? "\\u2028" : "\\u2029";
        } else {
            Line.append(Value.substr(At, Length));
        }
        At += Length;
    }
    Line += '"';
}

TJsonLine& TJsonLine::Text(std::string_view Name, std::string_view Value) {
    this->Name(Name);
    Quoted(Value);
    return *this;
}

TJsonLine& TJsonLine::Number(std::string_view Name, int64_t Value) {
    this->Name(Name);
    Line += std::to_string(Value);
    return *this;
}

TJsonLine& TJsonLine::Unsigned(std::string_view Name, uint64_t Value) {
    this->Name(Name);
    Line += std::to_string(Value);
    return *this;
}

TJsonLine& TJsonLine::Bool(std::string_view Name, bool Value) {
    this->Name(Name);
    Line += Value ? "true" : "false";
    return *this;
}

TJsonLine& TJsonLine::Null(std::string_view Name) {
    this->Name(Name);
    Line += "null";
    return *this;
}

TJsonLine& TJsonLine::Object(std::string_view Name) {
    this->Name(Name);
    Open('{');
    return *this;
}

TJsonLine& TJsonLine::Array(std::string_view Name) {
    this->Name(Name);
    Open('[');
    return *this;
}

TJsonLine& TJsonLine::End() {
    // The outermost object is closed by Finish alone.
    if (Open_.size() > 1) {
        Line += Open_.back().first;
        Open_.pop_back();
    }
    return *this;
}

std::string TJsonLine::Finish() && {
    for (; !Open_.empty(); Open_.pop_back()) Line += Open_.back().first;
    Line += '\n';
    return std::move(Line);
}

}  // namespace kerrowan
