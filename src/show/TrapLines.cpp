#include "show/TrapLines.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "asn1/BerReader.h"
#include "base/Hex.h"
#include "show/Heading.h"
#include "show/HonestText.h"
#include "show/Reasons.h"
#include "show/SecurityLines.h"
#include "show/ValueText.h"
#include "snmp/Rfc3584.h"
#include "snmp/SnmpMessage.h"
#include "snmp/TrapCheck.h"

namespace kerrowan {
namespace {

// The lines given, moved in (a list in braces would copy every one), with
// room for Room more.
template <typename... TLines>
std::vector<std::string> MovedLines(size_t Room, TLines&&... Given) {
    std::vector<std::string> Lines;
    Lines.reserve(sizeof...(Given) + Room);
    (Lines.push_back(std::forward<TLines>(Given)), ...);
    return Lines;
}

std::string FirstOrNothing(const TStringList& List) { return List.Count() > 0 ? ShowBytes(List[0]) : ""; }

// What is wrong with a broken SNMPv1 trap; empty when it is well formed.
std::string BrokenLine(const TTrapCheck& Check) {
    if (Check.Kind != TTrapCheck::TKind::BrokenTrap) return {};
    return "A broken SNMPv1 trap: " + Check.What + "; the lines above are what could be read of it.";
}

// The lines after the nine, added to Lines: the agent's up time, and every
// binding in message order, numbered from 1 (the one the nine show included).
void AddFurtherLines(const TSnmpMessage& Message, const uint64_t* TimeStamp, std::vector<std::string>& Lines) {
    if (TimeStamp != nullptr) Lines.push_back("Agent up time: " + UpTime(*TimeStamp));
    const size_t Count = Message.Bindings.size();
    for (size_t Index = 0; Index < Count; ++Index) {
        if (Index == MaxBindingLines) {
            Lines.push_back("More bindings: " + std::to_string(Count - Index) + " not shown");
            break;
        }
        const TBinding& Binding = Message.Bindings[Index];
        std::string Line = "Binding " + std::to_string(Index + 1) + ": ";
        Line.append(Binding.Name.empty() ? std::string("(empty)") : NamedOid(Binding.Name))
            .append(" = ")
            .append(TypedValue(Binding, &Message.Bindings));
        Lines.push_back(std::move(Line));
    }
}

// What the user's MIB files say of the notification TrapOid, in a line.
void AddDescription(const std::vector<uint32_t>& TrapOid, std::vector<std::string>& Lines) {
    if (std::string Text = Description(TrapOid); !Text.empty()) Lines.push_back("Description: " + std::move(Text));
}

// The snmpTrapOID RFC 3584 gives an SNMPv1 trap; empty when its numbers
// give none.
std::vector<uint32_t> V1TrapOid(const TSnmpMessage& Message) {
    if (Message.GenericTrap >= 0 && Message.GenericTrap <= 5)
        return {1, 3, 6, 1, 6, 3, 1, 1, 5, static_cast<uint32_t>(Message.GenericTrap + 1)};
    if (Message.GenericTrap != 6 || Message.SpecificTrap < 0 || Message.SpecificTrap > UINT32_MAX || Message.Enterprise.empty())
        return {};
    std::vector<uint32_t> TrapOid = Message.Enterprise;
    TrapOid.push_back(0);
    TrapOid.push_back(static_cast<uint32_t>(Message.SpecificTrap));
    return TrapOid;
}

// What kind of notification was read as SNMPv1, and how.
std::string ReadingLine(const TTrapAttempt& Attempt, const TSnmpMessage& Message, const TV1Reading& Reading) {
    const bool Inform = Message.PduTag == pdu::InformRequest;
    return std::string(Message.Version == 1 ? "An SNMPv2c " : "An SNMPv3 ") + (Inform ? "InformRequest" : "Trap") +
           ", read as SNMPv1 by RFC 3584; its snmpTrapOID is " + NamedOid(Reading.TrapOid) + "." +
           (Inform ? InformAnswer(Message, Attempt.Details) : "");
}

// An SNMPv3 message's user and security, and what the attempt passed over.
void AddSecurityLines(const TTrapAttempt& Attempt, const TSnmpMessage& Message, std::vector<std::string>& Lines) {
    if (Message.HasVersion && Message.Version == 3) {
        std::vector<std::string> Security = SecurityLines(Message, Attempt.Details.Security);
        Lines.insert(Lines.end(), std::make_move_iterator(Security.begin()), std::make_move_iterator(Security.end()));
    }
    std::vector<std::string> Passed = PassedOverLines(Attempt.Details.PassedOver);
    Lines.insert(Lines.end(), std::make_move_iterator(Passed.begin()), std::make_move_iterator(Passed.end()));
}

// The nine lines of an SNMPv2 notification read as SNMPv1, what it was,
// and for SNMPv3 who sent it.
std::vector<std::string> NotificationLines(const TTrapAttempt& Attempt, const TSnmpMessage& Message,
                                           const TV1Reading& Reading) {
    std::vector<std::string> Lines = MovedLines(
        Message.Bindings.size() + 4, "Destination: " + ShowBytes(Attempt.Dest),
        "Source: " + DottedAddress(Reading.AgentAddress), "Enterprise: " + ShownArcs(Reading.Enterprise),
        "Community: " + ShowBytes(Message.Community), "Generic: " + std::to_string(Reading.Generic),
        "Specific: " + std::to_string(Reading.Specific), "Seconds: " + std::to_string(Reading.TimeStamp),
        "OID: " + (Reading.First != nullptr ? ShownArcs(Reading.First->Name) : ""),
        "Value: " + (Reading.First != nullptr ? ValueText(*Reading.First) : ""), ReadingLine(Attempt, Message, Reading));
    AddDescription(Reading.TrapOid, Lines);
    AddSecurityLines(Attempt, Message, Lines);
    AddFurtherLines(Message, &Reading.TimeStamp, Lines);
    return Lines;
}


// A datagram as the lines read it: decoded, what the security model
// decrypted read as its own PDU, and how RFC 3584 reads it, when it does.
struct TRead {
    TSnmpMessage Message;
    TV1Reading Reading;
    bool Notification = false;
};

TRead Read(const TTrapAttempt& Attempt) {
    TRead Read{DecodeMessage(Attempt.Details.Packet), {}, false};
    if (!Attempt.Details.Security.ScopedPdu.empty()) DecodeScopedPdu(Read.Message, Attempt.Details.Security.ScopedPdu);
    Read.Notification = ReadAsV1(Read.Message, Read.Reading);
    return Read;
}

// The lines of a datagram that is no SNMPv1 trap and cannot be read as a
// notification (an SNMPv3 message that could not be decrypted, a request
// or a response, not SNMP at all): "Nothing...", as for a datagram that
// cannot be taken as a trap, then what it is and its first bytes, never
// its items read in the trap's order as if they were a trap's; then its
// security, and what bindings it has.
std::vector<std::string> OtherLines(const TTrapAttempt& Attempt, const TSnmpMessage& Message, const TTrapCheck& Check) {
    const bool Inform = Message.HasPdu && Message.PduTag == pdu::InformRequest;
    const std::string_view Packet = Attempt.Details.Packet;
    std::vector<std::string> Lines = MovedLines(
        Message.Bindings.size() + 4, std::string("Nothing..."),
        "Not an SNMPv1 trap, nor a notification: " + Check.What +
            (NotDecrypted(Message, Attempt.Details.Security) ? ", its PDU not decrypted" : "") + ". Its " +
            std::to_string(Packet.size()) + " bytes: " + FirstBytes(Packet) +
            (Inform ? InformAnswer(Message, Attempt.Details) : ""));
    AddSecurityLines(Attempt, Message, Lines);
    AddFurtherLines(Message, nullptr, Lines);
    return Lines;
}

// The lines of an attempt whose datagram came, after any heading.
std::vector<std::string> DatagramLines(const TTrapAttempt& Attempt, const TRead& Read) {
    const TSnmpMessage& Message = Read.Message;
    if (Read.Notification) return NotificationLines(Attempt, Message, Read.Reading);
    const TTrapCheck Check = CheckMessage(Message);
    if (Check.Kind == TTrapCheck::TKind::OtherMessage) return OtherLines(Attempt, Message, Check);
    // A trap may carry no bindings at all (a cold start usually does not):
    // the last two lines then keep their labels alone.
    std::vector<std::string> Lines = MovedLines(
        Message.Bindings.size() + 5, "Destination: " + ShowBytes(Attempt.Dest), "Source: " + ShowBytes(Attempt.Source),
        "Enterprise: " + ShowBytes(Attempt.Enterprise), "Community: " + ShowBytes(Attempt.Community),
        "Generic: " + std::to_string(Attempt.Generic), "Specific: " + std::to_string(Attempt.Specific),
        "Seconds: " + std::to_string(Attempt.Seconds), "OID: " + FirstOrNothing(Attempt.Names),
        "Value: " + FirstOrNothing(Attempt.Values));
    if (std::string Broken = BrokenLine(Check); !Broken.empty()) Lines.push_back(std::move(Broken));
    AddDescription(V1TrapOid(Message), Lines);
    AddSecurityLines(Attempt, Message, Lines);
    const uint64_t TimeStamp = static_cast<uint32_t>(Attempt.Seconds);
    AddFurtherLines(Message, &TimeStamp, Lines);
    return Lines;
}

// The lines of an attempt, after any heading, and a word on IPv6 when the
// attempt could listen on IPv4 alone.
std::vector<std::string> Body(const TTrapAttempt& Attempt, const TRead* Read) {
    std::vector<std::string> Lines =
        Read == nullptr ? MovedLines(2, std::string("Nothing..."), NothingReason(Attempt)) : DatagramLines(Attempt, *Read);
    if (Attempt.Details.BindError == 0 && Attempt.Details.Bind6Error != 0) Lines.push_back(Ipv6Line(Attempt.Details.Bind6Error));
    return Lines;
}

}  // namespace

std::vector<std::string> TrapLines(const TTrapAttempt& Attempt) {
    if (Attempt.Result == 0) return Body(Attempt, nullptr);
    const TRead Decoded = Read(Attempt);
    return Body(Attempt, &Decoded);
}

std::vector<std::string> AttemptLines(const TTrapAttempt& Attempt) {
    std::string Heading = "At " + LocalTime(Attempt.ReceivedAt) + ": ";
    if (Attempt.Result == 0) {
        std::vector<std::string> Lines = Body(Attempt, nullptr);
        Lines.insert(Lines.begin(), Heading + "nothing");
        return Lines;
    }
    const TRead Decoded = Read(Attempt);
    std::vector<std::string> Lines = Body(Attempt, &Decoded);
    Lines.insert(Lines.begin(), Heading +
                                    WhatCame(Decoded.Message, Decoded.Notification ? &Decoded.Reading : nullptr,
                                             Attempt.Details.Security) +
                                    ", from " + SenderText(Attempt.Details));
    return Lines;
}

std::string MoreDatagramsLine(uint32_t Count) {
    return Counted(Count) + (Count == 1 ? " more datagram" : " more datagrams") + " came right after it and " +
           (Count == 1 ? "is" : "are") + " kept and shown in the list.";
}

}  // namespace kerrowan
