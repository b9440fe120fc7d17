// What a datagram that asks for an answer gets: a community inform its
// Response, an SNMPv3 message what the security model answers (a Response
// to an inform, a Report to a discovery probe or a message outside this
// engine's time window, or one of why it was refused); every answer through
// the limit that keeps any sender from using this program to flood another.
// Written once, for a press and for Keep listening alike.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "net/ReplyLimit.h"
#include "snmp/Security.h"
#include "snmp/SnmpMessage.h"

namespace kerrowan {

struct TAnswered {
    TSecurityOutcome Security;  // of an SNMPv3 message given to the security model
    bool Sent = false;          // an answer went
    bool Limited = false;       // an answer was held back by the limit
    // It was an inform, and its Response went back.
    bool Acknowledged = false;
    // A discovery probe or a time-window Report's message: passed over, the
    // receive going on for what follows it.
    bool PassedOver = false;
};

// Answers Datagram, decoded as Message (which a decrypted PDU is read
// into), as it asks, sending through Send to its sender, whose address
// SenderAddress tells when the limit asks it (most datagrams get no answer,
// and their sender's address is not made into text). Replies null: no limit.
TAnswered AnswerDatagram(std::string_view Datagram, TSnmpMessage& Message, TSecurity* Security, TReplyLimit* Replies,
                         const std::function<std::string()>& SenderAddress,
                         const std::function<bool(const std::string& Reply)>& Send);

// Whether a decoded message may ask for an answer at all: an SNMPv3 one,
// or an inform.
bool AsksAnAnswer(const TSnmpMessage& Message);

}  // namespace kerrowan
