// Why an attempt ended in "Nothing...", in words a person can act on: no
// datagram in time, one that is no SNMP message, or a port that could not
// be bound (who holds it, and what would let this user listen: the port
// helper's group or its right). And the title that says a window listens.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "snmp/Place.h"
#include "snmp/TrapAttempt.h"

namespace kerrowan {

// The line after "Nothing...", a plain timeout included, so that each
// attempt's record is more than one line that looks like the last.
std::string NothingReason(const TTrapAttempt& Attempt);

// A datagram's first bytes in hex, as the lines show them ("30 35 02 01 …"):
// at most the first 64, and a mark when there are more.
std::string FirstBytes(std::string_view Datagram);

// Why an attempt could listen on IPv4 alone on UDP port Port, from its
// IPv6 bind's error.
std::string Ipv6Line(int32_t Bind6Error, uint16_t Port);

// The window's title while an attempt listens, saying where and how long.
std::string ListeningTitle(const TListeningPlace& Place);

// The window's title while it keeps listening: where, since when, how many
// datagrams came, and how many were answered and passed over.
std::string KeepListeningTitle(const TListeningPlace& Place, std::chrono::system_clock::time_point Since, uint64_t Count,
                               uint64_t PassedOver);

// A shell word that stands for Text exactly: as it is when nothing in it
// means anything to a shell, quoted otherwise.
std::string ShellWord(const std::string& Text);

}  // namespace kerrowan
