// One press of Receive, as every window makes it: FetchTrap's steps with an
// empty destination and fresh lists, on the listening place; the datagram
// that came, and what is already waiting and what comes within
// AfterFirstMs of it (or until the wait is over, if sooner), each received
// as the first was (answered as it asks), handed to the outlets in the
// order they came, so that what reached the port with it is neither unseen
// nor lost; then it ends.
#pragma once

#include <functional>
#include <vector>

#include "receive/Outlet.h"
#include "snmp/Place.h"
#include "snmp/Security.h"
#include "snmp/Taken.h"
#include "snmp/TrapAttempt.h"

namespace kerrowan {

inline constexpr int32_t AfterFirstMs = 250;

// Security, when given, checks and answers SNMPv3 messages. OnFirst is
// told the attempt as soon as its datagram came (and was handed on), while
// the press takes what comes right after it; Details.MoreDatagrams counts
// those.
TTrapAttempt Press(const TListeningPlace& Place, TSecurity* Security, const std::vector<TOutlet*>& Outlets,
                   const std::function<void(const TTrapAttempt&)>& OnFirst = {});

// What a receiver has just taken, the datagram moved out of it; and an
// attempt's datagram: each read once for its summary.
TTaken TakenOf(TTrapSNMP& Receiver);
TTaken TakenOf(const TTrapAttempt& Attempt);

}  // namespace kerrowan
