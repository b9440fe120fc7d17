// What one receive attempt puts in front of a person, as plain lines of
// UTF-8 text that cannot pass for other lines. Toolkit-free, so every
// window shows the same lines.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/StringList.h"
#include "net/PortOwner.h"
#include "snmp/SNMPTrap.h"

namespace kerrowan {

// The results of one attempt, in the shape FetchTrap hands them back, with
// what the receive saw and, when the port could not be bound, what the
// system tells about that.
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
    TFetchDetails Details;
    TBindFailure BindFailure;
    std::chrono::system_clock::time_point ReceivedAt;  // when the attempt ended
};

// One attempt through FetchTrap, with an empty destination and fresh lists:
// what every window's button does.
TTrapAttempt FetchAttempt();

// The nine lines of a received trap, and a tenth when the datagram was not
// a well-formed SNMPv1 trap; an SNMPv2c or readable SNMPv3 notification
// fills the nine as RFC 3584 reads it as SNMPv1, and says so in the tenth
// (SNMPv3 adds its user in an eleventh). After those, for every decoded
// datagram: when and from where it came, the agent's up time, an SNMPv1
// trap's name, and every further binding with its type, names beside the
// numbers. Or "Nothing...", and a second line saying why.
std::vector<std::string> TrapLines(const TTrapAttempt& Attempt);

// The window's title while an attempt listens, saying where and how long.
std::string ListeningTitle();

// How much of a value is shown; the rest is counted, not shown.
inline constexpr size_t MaxShownBytes = 512;
// How many further bindings are shown; the rest are counted.
inline constexpr size_t MaxBindingLines = 64;

// A received byte text as one line's worth of honest text: as it is when it
// is valid UTF-8 made of graphic characters only (see ShowsAsText); such
// text with spaces before it or spaces and line ends after it, with those
// bytes named ("[starts with 20] ", " [ends with 20 0D 0A]"); otherwise
// "[hex]" and its bytes in hexadecimal. Past MaxShownBytes, cut with
// "[N more bytes not shown]".
std::string ShowBytes(const std::string& Bytes);

// Whether ShowBytes shows Bytes as text: valid UTF-8 of letters, marks,
// numbers, punctuation, symbols and U+0020 alone (no controls, format or
// default-ignorable characters, other spaces, separators, private-use or
// unassigned code points), no more than three combining marks in a row and
// none first, no space first or last nor three in a row (a symbol that draws
// nothing, such as U+2800, counts as a space), and none of the markers
// ShowBytes writes.
bool ShowsAsText(const std::string& Bytes);

}  // namespace kerrowan
