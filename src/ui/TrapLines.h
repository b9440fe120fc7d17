// What one receive attempt puts in front of a person, as plain lines of
// UTF-8 text. Toolkit-free, so any front end can show the same lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/StringList.h"

namespace kerrowan {

// The results of one attempt, in the shape FetchTrap hands them back.
struct TTrapAttempt {
    int32_t Result = 0;
    std::string Dest;
    std::string Source;
    std::string Enterprise;
    std::string Community;
    int32_t Generic = 0;
    int32_t Specific = 0;
    int32_t Seconds = 0;
    TStringList Names;
    TStringList Values;
    int32_t BindError = 0;
};

// One attempt through FetchTrap, with an empty destination and fresh lists:
// what every window's button does.
TTrapAttempt FetchAttempt();

// The nine lines of a received trap, or "Nothing..." (and, when the port
// could not be bound, a line with the reason).
std::vector<std::string> TrapLines(const TTrapAttempt& Attempt);

// Received bytes as readable text: valid UTF-8 stays as it is, while control
// characters, characters that break lines or reorder text, and bytes that
// are not valid UTF-8 appear as \xNN, one escape per byte.
std::string ShowBytes(const std::string& Bytes);

}  // namespace kerrowan
