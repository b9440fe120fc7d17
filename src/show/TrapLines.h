// What one receive attempt puts in front of a person, as plain lines of
// UTF-8 text that cannot pass for other lines. Toolkit-free, so every
// window shows the same lines.
#pragma once

#include <cstddef>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "snmp/Place.h"
#include "snmp/Summary.h"
#include "snmp/Taken.h"
#include "snmp/TrapAttempt.h"

namespace kerrowan {

// How many further bindings are shown; the rest are counted.
inline constexpr size_t MaxBindingLines = 64;

// The nine lines' fields of an SNMPv1 trap, as the trap message read them.
struct TNineFields {
    std::string_view Source, Enterprise, Community;
    int32_t Generic = 0, Specific = 0, Seconds = 0;
    const std::string* FirstName = nullptr;  // the first binding's, when there is one
    const std::string* FirstValue = nullptr;
};

// A datagram that came, as its lines need it: its bytes, who sent it and
// when, what its receive and its security made of it; and, where a press
// has them already from the trap message, the nine lines' fields (else
// they are read from the bytes).
struct TDatagramView {
    std::string_view Bytes;
    TAddress Sender;
    std::chrono::system_clock::time_point At;
    int32_t ReceiveError = 0;  // 0, or the empty datagram's
    int32_t Bind6Error = 0;    // IPv6 could not be listened on, and why
    bool Acknowledged = false;
    bool AnswerLimited = false;
    const TSecurityOutcome* Security = nullptr;  // none: not checked
    const TPassedOver* PassedOver = nullptr;
    const TNineFields* Nine = nullptr;
    std::string_view Dest;  // what the first of the nine lines shows: as FetchTrap hands it back
    uint16_t Port = TListeningPlace::TrapPort;  // the port it came to
};

// A datagram's lines as the record shows them, made from its bytes, its
// heading first; and the heading alone, as its summary gives it without
// reading its bytes again: the same line.
std::vector<std::string> DatagramLines(const TDatagramView& Datagram);
// A datagram taken, as its lines see it.
TDatagramView ViewOf(const TTaken& Taken);
std::string DatagramHeading(const TDatagramView& Datagram, const TSummary& Summary);

// The nine lines of a received trap, and a tenth when the datagram was not
// a well-formed SNMPv1 trap; an SNMPv2c or readable SNMPv3 notification
// fills the nine as RFC 3584 reads it as SNMPv1, and says so in the tenth
// (SNMPv3 adds its user and security). After those, for every decoded
// datagram: the agent's up time, and every binding numbered from 1 with its
// type, names beside the numbers. Or "Nothing...", and a second line saying
// why. A last line says so when the attempt could listen on IPv4 alone.
std::vector<std::string> TrapLines(const TTrapAttempt& Attempt);

// An attempt's lines as the record shows them: a heading ("At TIME: what
// came, from SENDER", or "At TIME: nothing") above TrapLines.
std::vector<std::string> AttemptLines(const TTrapAttempt& Attempt);

// What a single press says of the datagrams that came right after the
// first, before it ended, each kept ("2 more datagrams came right after it
// and are kept and shown in the list.").
std::string MoreDatagramsLine(uint32_t Count);

}  // namespace kerrowan
