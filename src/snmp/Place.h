// Where a press and Keep listening listen, and how long a press waits: a
// value carried from the command line through the attempt and every datagram
// taken to each text that names it ("UDP port 1162", "within 300 ms") and to
// a saved capture's destination port. UDP port 162 and 5 s unless chosen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kerrowan {

struct TListeningPlace {
    static constexpr uint16_t TrapPort = 162;
    static constexpr int32_t PressMs = 5000;

    uint16_t Port = TrapPort;
    int32_t WaitMs = PressMs;

    std::string PortText() const { return std::to_string(Port); }
    // "UDP port 162".
    std::string PortWords() const { return "UDP port " + PortText(); }
    // "5 s", "300 ms".
    std::string WaitWords() const {
        return WaitMs % 1000 == 0 ? std::to_string(WaitMs / 1000) + " s" : std::to_string(WaitMs) + " ms";
    }
    bool operator==(const TListeningPlace&) const = default;
};

// A port written in decimal, 1 to 65535, as a user gives it (no sign, no
// spaces); 0 for anything else.
constexpr uint16_t PortNumber(std::string_view Text) {
    if (Text.empty() || Text.size() > 5) return 0;
    uint32_t Value = 0;
    for (const char Digit : Text) {
        if (Digit < '0' || Digit > '9') return 0;
        Value = Value * 10 + static_cast<uint32_t>(Digit - '0');
    }
    return Value <= 65535 ? static_cast<uint16_t>(Value) : 0;
}

}  // namespace kerrowan
