// One receive attempt as every window makes it: FetchTrap with an empty
// destination and fresh lists, and, when the port could not be bound, what
// the system tells about that.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "base/StringList.h"
#include "net/PortOwner.h"
#include "snmp/SNMPTrap.h"

namespace kerrowan {

// The results of one attempt, in the shape FetchTrap hands them back, with
// what the receive saw.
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

// The attempt of what a receiver has just taken, Result being what its
// WaitForTrap returned; the datagram is moved out of it.
TTrapAttempt TakeAttempt(TTrapSNMP& Receiver, int32_t Result);

// One attempt as every window's button makes it: FetchTrap's steps with an
// empty destination and fresh lists. Security, when given, checks and
// answers SNMPv3 messages. With OnFirst, the datagram that came goes to it
// at once, and the attempt takes on what is already waiting and what comes
// within AfterFirstMs of it (or until its 5 s are over, if sooner), each
// received as the first was and handed to OnMore, counted in
// Details.MoreDatagrams, so that what reached the port with it is neither
// unseen nor lost; then it ends. Port and WaitMs are the trap port and 5 s
// but for tests.
inline constexpr int32_t AfterFirstMs = 250;
TTrapAttempt FetchAttempt(TSecurity* Security = nullptr,
                          const std::function<void(const TTrapAttempt&)>& OnFirst = {},
                          const std::function<void(TTrapSNMP&)>& OnMore = {},
                          const std::string& Port = TTrapPDU::DefaultPort,
                          int32_t WaitMs = TTrapSNMP::DefaultTimeoutMs);

}  // namespace kerrowan
