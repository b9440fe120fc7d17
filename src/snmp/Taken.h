// A datagram taken from the port (or, later, from a capture file): its
// bytes as they came, who sent it and where it came, when, what its receive
// and its security made of it, and its summary, read once when it was
// taken. What every outlet of receiving is handed, and what is kept.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "net/Address.h"
#include "snmp/SNMPTrap.h"
#include "snmp/Security.h"
#include "snmp/Summary.h"

namespace kerrowan {

struct TTaken {
    uint64_t Number = 0;  // 1, 2, ... in the order kept, never reused
    std::chrono::system_clock::time_point At;
    std::string Datagram;
    TAddress Sender;
    TAddress Local;  // where it came: the address as the system told it, and the port
    // Its receive's codes (0, or the empty datagram's; the IPv6 bind's),
    // small as every such code is.
    int16_t ReceiveError = 0;
    int16_t Bind6Error = 0;
    // It was an inform and its Response went back; or its answer was held back.
    bool Acknowledged = false;
    bool AnswerLimited = false;
    // What is rare, apart: its security and what its receive passed over.
    struct TRare {
        TSecurityOutcome Security;
        TPassedOver PassedOver;
    };
    std::shared_ptr<const TRare> Rare;
    // What it is, read once when it was taken.
    TSummary Summary;

    const TSecurityOutcome& Security() const;
};

// What is rare of a receive, kept apart when there is any: none for a
// datagram with no security looked at and nothing passed over.
std::shared_ptr<const TTaken::TRare> RareOf(TSecurityOutcome&& Security, TPassedOver&& PassedOver);

// A code of a receive's, kept small: every socket code fits, and any other
// stands as one that does not.
int16_t SmallCode(int32_t Code);

// Reads a datagram taken for its summary, from its bytes and what its
// security made of it: once, when it is taken.
void Summarize(TTaken& Taken);

// A datagram as it came, whether received or read from a capture: its
// bytes, its sender, where it came and when; an empty one marked as such.
TTaken TakenDatagram(std::string_view Bytes, const TAddress& Sender, const TAddress& Local,
                     std::chrono::system_clock::time_point At);
// What its decoding, Message, and its security, Outcome, made of it: its
// summary and what is rare of it, kept with it.
void SummarizeAs(TTaken& Taken, const TSnmpMessage& Message, TSecurityOutcome&& Outcome);

}  // namespace kerrowan
