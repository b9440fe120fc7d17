#include "show/TrapLines.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "asn1/BerReader.h"
#include "base/Hex.h"
#include "net/BlockSocket.h"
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

const TSecurityOutcome NoSecurity;
const TPassedOver NothingPassedOver;

const TSecurityOutcome& SecurityOf(const TDatagramView& Datagram) {
    return Datagram.Security != nullptr ? *Datagram.Security : NoSecurity;
}

std::string SenderOf(const TDatagramView& Datagram) { return AddressAndPort(Datagram.Sender.Text(), Datagram.Sender.Port); }

// What kind of notification was read as SNMPv1, and how.
std::string ReadingLine(const TDatagramView& Datagram, const TSnmpMessage& Message, const TV1Reading& Reading) {
    const bool Inform = Message.PduTag == pdu::InformRequest;
    return std::string(Message.Version == 1 ? "An SNMPv2c " : "An SNMPv3 ") + (Inform ? "InformRequest" : "Trap") +
           ", read as SNMPv1 by RFC 3584; its snmpTrapOID is " + NamedOid(Reading.TrapOid) + "." +
           (Inform ? InformAnswer(Message, SecurityOf(Datagram), Datagram.Acknowledged, Datagram.AnswerLimited) : "");
}

// An SNMPv3 message's user and security, and what the receive passed over.
void AddSecurityLines(const TDatagramView& Datagram, const TSnmpMessage& Message, std::vector<std::string>& Lines) {
    if (Message.HasVersion && Message.Version == 3) {
        std::vector<std::string> Security = SecurityLines(Message, SecurityOf(Datagram));
        Lines.insert(Lines.end(), std::make_move_iterator(Security.begin()), std::make_move_iterator(Security.end()));
    }
    if (Datagram.PassedOver == nullptr) return;
    std::vector<std::string> Passed = PassedOverLines(*Datagram.PassedOver);
    Lines.insert(Lines.end(), std::make_move_iterator(Passed.begin()), std::make_move_iterator(Passed.end()));
}

// The nine lines of an SNMPv2 notification read as SNMPv1, what it was,
// and for SNMPv3 who sent it.
std::vector<std::string> NotificationLines(const TDatagramView& Datagram, const TSnmpMessage& Message,
                                           const TV1Reading& Reading) {
    std::vector<std::string> Lines = MovedLines(
        Message.Bindings.size() + 5, "Destination: " + ShowBytes(std::string(Datagram.Dest)),
        "Source: " + DottedAddress(Reading.AgentAddress), "Enterprise: " + ShownArcs(Reading.Enterprise),
        "Community: " + ShowBytes(Message.Community), "Generic: " + std::to_string(Reading.Generic),
        "Specific: " + std::to_string(Reading.Specific), "Seconds: " + std::to_string(Reading.TimeStamp),
        "OID: " + (Reading.First != nullptr ? ShownArcs(Reading.First->Name) : ""),
        "Value: " + (Reading.First != nullptr ? ValueText(*Reading.First) : ""), ReadingLine(Datagram, Message, Reading));
    AddDescription(Reading.TrapOid, Lines);
    AddSecurityLines(Datagram, Message, Lines);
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

TRead Read(const TDatagramView& Datagram) {
    TRead Read{DecodeMessage(Datagram.Bytes), {}, false};
    if (const TSecurityOutcome& Security = SecurityOf(Datagram); !Security.ScopedPdu.empty())
        DecodeScopedPdu(Read.Message, Security.ScopedPdu);
    Read.Notification = ReadAsV1(Read.Message, Read.Reading);
    return Read;
}

// The lines of a datagram that is no SNMPv1 trap and cannot be read as a
// notification (an SNMPv3 message that could not be decrypted, a request
// or a response, not SNMP at all): "Nothing...", as for a datagram that
// cannot be taken as a trap, then what it is and its first bytes, never
// its items read in the trap's order as if they were a trap's; then its
// security, and what bindings it has.
std::vector<std::string> OtherLines(const TDatagramView& Datagram, const TSnmpMessage& Message, const TTrapCheck& Check) {
    const bool Inform = Message.HasPdu && Message.PduTag == pdu::InformRequest;
    const TSecurityOutcome& Security = SecurityOf(Datagram);
    std::vector<std::string> Lines = MovedLines(
        Message.Bindings.size() + 4, std::string("Nothing..."),
        "Not an SNMPv1 trap, nor a notification: " + Check.What + (NotDecrypted(Message, Security) ? ", its PDU not decrypted" : "") +
            ". Its " + std::to_string(Datagram.Bytes.size()) + " bytes: " + FirstBytes(Datagram.Bytes) +
            (Inform ? InformAnswer(Message, Security, Datagram.Acknowledged, Datagram.AnswerLimited) : ""));
    AddSecurityLines(Datagram, Message, Lines);
    AddFurtherLines(Message, nullptr, Lines);
    return Lines;
}

// The nine lines of an SNMPv1 trap, from the trap message's fields.
std::vector<std::string> NineLines(const TDatagramView& Datagram, const TNineFields& Nine, size_t Room) {
    return MovedLines(Room, "Destination: " + ShowBytes(std::string(Datagram.Dest)), "Source: " + ShowBytes(std::string(Nine.Source)),
                      "Enterprise: " + ShowBytes(std::string(Nine.Enterprise)),
                      "Community: " + ShowBytes(std::string(Nine.Community)), "Generic: " + std::to_string(Nine.Generic),
                      "Specific: " + std::to_string(Nine.Specific), "Seconds: " + std::to_string(Nine.Seconds),
                      "OID: " + (Nine.FirstName != nullptr ? ShowBytes(*Nine.FirstName) : ""),
                      "Value: " + (Nine.FirstValue != nullptr ? ShowBytes(*Nine.FirstValue) : ""));
}

// The nine lines' fields as the trap message reads Bytes, into Trap.
TNineFields ParsedNine(std::string_view Bytes, TTrapPDU& Trap) {
    Trap.Packet = Bytes;
    Trap.Parse();
    const TSNMPMib* First = Trap.Bindings.empty() ? nullptr : &Trap.Bindings.front();
    return {Trap.AgentAddress, Trap.Enterprise, Trap.Community, Trap.GenericTrap, Trap.SpecificTrap, Trap.TimeStamp,
            First != nullptr ? &First->ObjectId : nullptr, First != nullptr ? &First->Value : nullptr};
}

// The lines of a datagram that the trap message reads, after its heading.
std::vector<std::string> ReadLines(const TDatagramView& Datagram, const TRead& Read) {
    const TSnmpMessage& Message = Read.Message;
    if (Read.Notification) return NotificationLines(Datagram, Message, Read.Reading);
    const TTrapCheck Check = CheckMessage(Message);
    if (Check.Kind == TTrapCheck::TKind::OtherMessage) return OtherLines(Datagram, Message, Check);
    // A trap may carry no bindings at all (a cold start usually does not):
    // the last two lines then keep their labels alone.
    TTrapPDU Trap;
    const TNineFields Nine = Datagram.Nine != nullptr ? *Datagram.Nine : ParsedNine(Datagram.Bytes, Trap);
    std::vector<std::string> Lines = NineLines(Datagram, Nine, Message.Bindings.size() + 6);
    if (std::string Broken = BrokenLine(Check); !Broken.empty()) Lines.push_back(std::move(Broken));
    AddDescription(TrapOidOfV1(Message), Lines);
    AddSecurityLines(Datagram, Message, Lines);
    const uint64_t TimeStamp = static_cast<uint32_t>(Nine.Seconds);
    AddFurtherLines(Message, &TimeStamp, Lines);
    return Lines;
}

// Whether the trap message takes the datagram at all: two bytes or more,
// the first of a constructed item's.
bool Taken(std::string_view Bytes) { return Bytes.size() >= 2 && (static_cast<uint8_t>(Bytes[0]) & 0x20) != 0; }

// Why a datagram that came is not taken at all, in a line.
std::string NotTakenReason(const TDatagramView& Datagram) {
    if (Datagram.ReceiveError == TUDPBlockSocket::ErrEmptyDatagram) return "An empty datagram came from " + SenderOf(Datagram) + ".";
    return "A datagram of " + std::to_string(Datagram.Bytes.size()) + " bytes from " + SenderOf(Datagram) +
           " is not an SNMP message: " + FirstBytes(Datagram.Bytes);
}

// A word on IPv6 when only IPv4 could be listened on.
void AddIpv6Line(int32_t Bind6Error, uint16_t Port, std::vector<std::string>& Lines) {
    if (Bind6Error != 0) Lines.push_back(Ipv6Line(Bind6Error, Port));
}

// The words of what came of a datagram the trap message reads.
std::string WhatCame(const TRead& Read, const TDatagramView& Datagram) {
    return WhatCame(Read.Message, Read.Notification ? &Read.Reading : nullptr, SecurityOf(Datagram));
}

// An attempt's nine fields, as FetchTrap handed them back.
TNineFields NineOf(const TTrapAttempt& Attempt) {
    return {Attempt.Source, Attempt.Enterprise, Attempt.Community, Attempt.Generic, Attempt.Specific, Attempt.Seconds,
            Attempt.Names.Count() > 0 ? &Attempt.Names[0] : nullptr, Attempt.Values.Count() > 0 ? &Attempt.Values[0] : nullptr};
}

// A view of an attempt's datagram; Nine its fields, when it has them.
TDatagramView ViewOf(const TTrapAttempt& Attempt, const TNineFields* Nine) {
    const TFetchDetails& Details = Attempt.Details;
    TDatagramView View;
    View.Bytes = Details.Packet;
    View.Sender = TAddress::FromText(Details.SenderAddress, Details.SenderPort);
    View.At = Attempt.ReceivedAt;
    View.ReceiveError = Details.ReceiveError;
    View.Bind6Error = Details.Bind6Error;
    View.Acknowledged = Details.Acknowledged;
    View.AnswerLimited = Details.AnswerLimited;
    View.Security = &Details.Security;
    View.PassedOver = &Details.PassedOver;
    View.Nine = Attempt.Result != 0 ? Nine : nullptr;
    View.Dest = Attempt.Dest;
    View.Port = Attempt.Place.Port;
    return View;
}

// Whether an attempt's datagram came, however it reads.
bool Came(const TTrapAttempt& Attempt) {
    const TFetchDetails& Details = Attempt.Details;
    return Details.BindError == 0 && (Details.ReceiveError == 0 || Details.ReceiveError == TUDPBlockSocket::ErrEmptyDatagram);
}

// The lines of a datagram, under its heading when Heading.
std::vector<std::string> Lines(const TDatagramView& Datagram, bool Heading) {
    const std::string When = "At " + LocalTime(Datagram.At) + ": ";
    std::vector<std::string> Made;
    if (Datagram.ReceiveError != 0 || !Taken(Datagram.Bytes)) {
        Made = MovedLines(3, std::string("Nothing..."), NotTakenReason(Datagram));
        if (Heading) Made.insert(Made.begin(), When + "nothing");
    } else {
        const TRead Decoded = Read(Datagram);
        Made = ReadLines(Datagram, Decoded);
        if (Heading) Made.insert(Made.begin(), When + WhatCame(Decoded, Datagram) + ", from " + SenderOf(Datagram));
    }
    AddIpv6Line(Datagram.Bind6Error, Datagram.Port, Made);
    return Made;
}

// What an attempt that got no datagram says, after any heading.
std::vector<std::string> NothingLines(const TTrapAttempt& Attempt) {
    std::vector<std::string> Made = MovedLines(2, std::string("Nothing..."), NothingReason(Attempt));
    if (Attempt.Details.BindError == 0) AddIpv6Line(Attempt.Details.Bind6Error, Attempt.Place.Port, Made);
    return Made;
}

}  // namespace

std::vector<std::string> DatagramLines(const TDatagramView& Datagram) { return Lines(Datagram, true); }

TDatagramView ViewOf(const TTaken& Taken) {
    TDatagramView View;
    View.Bytes = Taken.Datagram;
    View.Sender = Taken.Sender;
    View.At = Taken.At;
    View.ReceiveError = Taken.ReceiveError;
    View.Bind6Error = Taken.Bind6Error;
    View.Acknowledged = Taken.Acknowledged;
    View.AnswerLimited = Taken.AnswerLimited;
    View.Security = Taken.Rare != nullptr ? &Taken.Rare->Security : nullptr;
    View.PassedOver = Taken.Rare != nullptr ? &Taken.Rare->PassedOver : nullptr;
    View.Port = Taken.Local.Port;
    return View;
}

std::string DatagramHeading(const TDatagramView& Datagram, const TSummary& Summary) {
    const std::string When = "At " + LocalTime(Datagram.At) + ": ";
    if (Datagram.ReceiveError != 0 || !Taken(Datagram.Bytes)) return When + "nothing";
    return When + WhatCame(Summary, Datagram.Bytes, SecurityOf(Datagram)) + ", from " + SenderOf(Datagram);
}

std::vector<std::string> TrapLines(const TTrapAttempt& Attempt) {
    const TNineFields Nine = NineOf(Attempt);
    return Came(Attempt) ? Lines(ViewOf(Attempt, &Nine), false) : NothingLines(Attempt);
}

std::vector<std::string> AttemptLines(const TTrapAttempt& Attempt) {
    const TNineFields Nine = NineOf(Attempt);
    if (Came(Attempt)) return Lines(ViewOf(Attempt, &Nine), true);
    std::vector<std::string> Made = NothingLines(Attempt);
    Made.insert(Made.begin(), "At " + LocalTime(Attempt.ReceivedAt) + ": nothing");
    return Made;
}

std::string MoreDatagramsLine(uint32_t Count) {
    return Counted(Count) + (Count == 1 ? " more datagram" : " more datagrams") + " came right after it and " +
           (Count == 1 ? "is" : "are") + " kept and shown in the list.";
}

}  // namespace kerrowan
