// What one receive attempt puts in front of a person, as plain lines of
// UTF-8 text that cannot pass for other lines. Toolkit-free, so every
// window shows the same lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "snmp/TrapAttempt.h"

namespace kerrowan {

// How many further bindings are shown; the rest are counted.
inline constexpr size_t MaxBindingLines = 64;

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
