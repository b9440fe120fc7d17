// One whole attempt behind a single call: FetchTrap waits once on UDP port
// 162 and gives the trap's fields and bindings; and what the attempt saw
// besides them, so that a window can say what came or why nothing did.
#pragma once

#include <cstdint>
#include <string>

#include "base/StringList.h"
#include "net/Address.h"
#include "snmp/SNMPTrap.h"

namespace kerrowan {

// What one attempt saw besides the trap's fields, so that a window can say
// what came, or why nothing did.
struct TFetchDetails {
    int32_t BindError = 0;     // the bind's error code, 0 when the port was bound
    int32_t Bind6Error = 0;    // the IPv6 bind's
    int32_t ReceiveError = 0;  // the receive's, ErrTimedOut when nothing came
    std::string Packet;        // the datagram as it came, empty when none did
    std::string SenderAddress;  // who sent it: dotted IPv4 or IPv6 text, and port
    uint16_t SenderPort = 0;
    TAddress Local;  // where it came: the local address as the system told it, and the port
    // Datagrams that came right after it, taken and handed on as it was,
    // and what was passed over among them.
    uint32_t MoreDatagrams = 0;
    TPassedOver MorePassedOver;
    bool Acknowledged = false;  // it was an InformRequest, and its Response went back
    bool AnswerLimited = false;  // its answer was held back, as more came than are answered a second
    TSecurityOutcome Security;  // an SNMPv3 message: what its security said of it
    TPassedOver PassedOver;
};

// What the receiver saw, into Details; the datagram is moved, not copied.
void DescribeReceive(TTrapSNMP& Receiver, TFetchDetails& Details);

// A parsed message's fields and bindings into FetchTrap's output arguments.
void CopyTrap(const TTrapPDU& Message, std::string& Source, std::string& Enterprise, std::string& Community,
              int32_t& Generic, int32_t& Specific, int32_t& Seconds, TStringList& Names, TStringList& Values);

// One attempt: waits up to 5 s on UDP port 162 and, when a trap came,
// fills every output argument and both lists and returns 1. Returns 0 and
// touches nothing else when none came. Details, when given, are filled
// either way; Security, when given, checks and answers SNMPv3 messages.
int32_t FetchTrap(std::string& Dest, std::string& Source, std::string& Enterprise, std::string& Community,
                  int32_t& Generic, int32_t& Specific, int32_t& Seconds, TStringList& Names,
                  TStringList& Values, TFetchDetails* Details = nullptr, TSecurity* Security = nullptr);

}  // namespace kerrowan
