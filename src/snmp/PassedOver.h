// What a receive answered and went on listening past: SNMPv3 engine
// discovery probes and messages outside this program's time window,
// counted, never listed.
#pragma once

#include <cstdint>
#include <string>

namespace kerrowan {

// Datagrams of one kind that a receive answered and went on listening past,
// counted with their last sender, never listed: a flood of them costs a
// count, not memory.
struct TPassedOverCount {
    uint64_t Count = 0;
    uint64_t Answered = 0;  // their answer went
    uint64_t Limited = 0;   // not answered: more came than are answered a second (see ReplyLimit.h)
    std::string LastAddress;
    uint16_t LastPort = 0;

    void Add(const std::string& Address, uint16_t Port, bool Sent, bool WasLimited);
    // Those of a later receive added to these.
    void Add(const TPassedOverCount& Later);
};

// What a receive passed over: SNMPv3 engine-discovery probes, and messages
// outside this program's time window.
struct TPassedOver {
    TPassedOverCount Discovery;
    TPassedOverCount TimeWindow;
    // This program's engine boots are at their most: nothing can come in its time window.
    bool BootsAtMost = false;

    uint64_t Count() const { return Discovery.Count + TimeWindow.Count; }
    bool Empty() const { return Count() == 0; }
    void Add(const TPassedOver& Later);
};

}  // namespace kerrowan
