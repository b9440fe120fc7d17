// One receive attempt as every window makes it: FetchTrap with an empty
// destination and fresh lists, and, when the port could not be bound, what
// the system tells about that.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "base/StringList.h"
#include "net/PortOwner.h"
#include "snmp/Place.h"
#include "snmp/FetchTrap.h"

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
    TListeningPlace Place;  // where it listened, and how long it waited
};

// The attempt of what a receiver has just taken at Place, Result being
// what its WaitForTrap returned; the datagram is moved out of it.
TTrapAttempt TakeAttempt(TTrapSNMP& Receiver, int32_t Result, const TListeningPlace& Place);

}  // namespace kerrowan
