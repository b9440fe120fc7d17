// One JSON object written as one line: names and values escaped as JSON
// has them, so that no value can end the line or pass for a field; text
// that is not valid UTF-8 never goes out raw (each bad byte stands as
// U+FFFD). Small, with no allocation beyond the line itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kerrowan {

class TJsonLine {
public:
    TJsonLine() {
        Line.reserve(1024);
        Open('{');
    }

    // A member of the object or array open now: its name (ignored within
    // an array), then one value, or an object or array opened.
    TJsonLine& Text(std::string_view Name, std::string_view Value);
    TJsonLine& Number(std::string_view Name, int64_t Value);
    TJsonLine& Unsigned(std::string_view Name, uint64_t Value);
    TJsonLine& Bool(std::string_view Name, bool Value);
    TJsonLine& Null(std::string_view Name);
    TJsonLine& Object(std::string_view Name);
    TJsonLine& Array(std::string_view Name);
    // Ends the object or array opened last.
    TJsonLine& End();

    // The line, every object and array closed, with its line feed.
    std::string Finish() &&;

private:
    void Name(std::string_view Name);
    void Open(char Bracket);
    void Quoted(std::string_view Value);

    std::string Line;
    // For each object or array open: its closing bracket, and whether it
    // has a member yet.
    std::vector<std::pair<char, bool>> Open_;
};

}  // namespace kerrowan
