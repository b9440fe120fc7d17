// What a Keep listening session says of itself: when it began and what
// receive buffer the system gave it, the datagrams the system dropped
// before they could be read, and at its end its account.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "snmp/Place.h"

namespace kerrowan {

// The first line of a session: since when it listens, over what, with what
// buffer, and whether the system's drops can be counted.
std::string SessionOpening(const TListeningPlace& Place, std::chrono::system_clock::time_point Since, int32_t BufferBytes, bool Ipv6,
                           bool DropsCounted);

// A port chosen in the window: where it listens from now on, and whether
// that is remembered (NotRemembered says why not; empty when it is).
std::string PortChosenLine(const TListeningPlace& Place, const std::string& NotRemembered);

// Datagrams the system dropped for want of room before they could be read.
std::string DroppedBySystemLine(uint64_t Count);

// A session's account, as its last line says it.
struct TSessionAccount {
    std::chrono::system_clock::time_point Since;
    std::chrono::system_clock::time_point Until;
    uint64_t Taken = 0;    // every datagram read from the port
    uint64_t Shown = 0;    // in the record, each with its lines
    uint64_t Kept = 0;     // still kept for Save and the list, of those taken
    uint64_t LetGo = 0;    // of those taken, let go for room as the oldest
    uint64_t Cleared = 0;  // of those taken, put aside by Clear
    uint64_t Dropped = 0;  // by the system, for want of room
    bool DropsCounted = false;
    uint64_t PassedOver = 0;
    uint64_t Answered = 0;  // Responses and Reports that went back
};
std::string SessionClosing(const TSessionAccount& Account);

}  // namespace kerrowan
