#include "ui/TrapLines.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <string_view>

#include "asn1/BerReader.h"
#include "base/Hex.h"
#include "net/BlockSocket.h"
#include "snmp/OidNames.h"
#include "snmp/Rfc3584.h"
#include "snmp/SnmpMessage.h"
#include "snmp/TrapCheck.h"

namespace kerrowan {
namespace {

// Blank: a symbol that draws nothing, which counts as a space.
enum class TCharKind : uint8_t { Graphic, Mark, Blank };

struct TCharRange {
    uint32_t First;
    uint32_t Last;
    TCharKind Kind;
};

constexpr TCharRange TextCharacters[] = {
#include "ui/UnicodeTable.inc"
};

constexpr char HexMarker[] = "[hex]";
constexpr char CutMarkerEnd[] = "bytes not shown]";
constexpr char StartMarker[] = "[starts with ";
constexpr char EndMarker[] = "[ends with ";
constexpr int MaxMarksInARow = 3;
constexpr int MaxSpacesInARow = 2;
constexpr size_t PreviewBytes = 16;

// The kind of a code point that may stand in text, or false when it may not.
bool TextCharacterKind(uint32_t CodePoint, TCharKind& Kind) {
    const auto After = std::upper_bound(std::begin(TextCharacters), std::end(TextCharacters), CodePoint,
                                        [](uint32_t Point, const TCharRange& Range) { return Point < Range.First; });
    if (After == std::begin(TextCharacters) || CodePoint > std::prev(After)->Last) return false;
    Kind = std::prev(After)->Kind;
    return true;
}

// Length of the valid UTF-8 sequence starting at Bytes[At] and its code
// point, or 0 when the bytes there are not valid UTF-8 (overlong forms,
// surrogates and values past U+10FFFF included).
size_t Utf8Sequence(std::string_view Bytes, size_t At, uint32_t& CodePoint) {
    const auto Byte = [&](size_t Index) { return static_cast<uint8_t>(Bytes[Index]); };
    const uint8_t Lead = Byte(At);
    size_t Length = 0;
    uint32_t Minimum = 0;
    if (Lead < 0x80) {
        CodePoint = Lead;
        return 1;
    } else if (Lead >= 0xC2 && Lead <= 0xDF) {
        Length = 2, Minimum = 0x80, CodePoint = Lead & 0x1F;
    } else if (Lead >= 0xE0 && Lead <= 0xEF) {
        Length = 3, Minimum = 0x800, CodePoint = Lead & 0x0F;
    } else if (Lead >= 0xF0 && Lead <= 0xF4) {
        Length = 4, Minimum = 0x10000, CodePoint = Lead & 0x07;
    } else {
        return 0;
    }
    if (Bytes.size() - At < Length) return 0;
    for (size_t Index = At + 1; Index < At + Length; ++Index) {
        if ((Byte(Index) & 0xC0) != 0x80) return 0;
        CodePoint = (CodePoint << 6) | (Byte(Index) & 0x3F);
    }
    const bool Surrogate = CodePoint >= 0xD800 && CodePoint <= 0xDFFF;
    return CodePoint < Minimum || CodePoint > 0x10FFFF || Surrogate ? 0 : Length;
}

// Where text may be cut at or before Limit without splitting a character
// or parting a mark from its base.
size_t TextCut(std::string_view Text, size_t Limit) {
    size_t Cut = 0;
    for (size_t At = 0; At < Text.size();) {
        uint32_t CodePoint = 0;
        const size_t Length = Utf8Sequence(Text, At, CodePoint);
        TCharKind Kind = TCharKind::Graphic;
        TextCharacterKind(CodePoint, Kind);
        if (Kind != TCharKind::Mark) Cut = At;
        if (At + Length > Limit) return Cut;
        At += Length;
    }
    return Text.size();
}

std::string CutMarker(size_t Hidden) { return " [" + std::to_string(Hidden) + " more " + CutMarkerEnd; }

std::string FirstOrNothing(const TStringList& List) { return List.Count() > 0 ? ShowBytes(List[0]) : ""; }

std::string Sender(const TFetchDetails& Details) {
    return Details.SenderAddress + ":" + std::to_string(Details.SenderPort);
}

// A shell word that stands for Text exactly: as it is when nothing in it
// means anything to a shell, quoted otherwise.
std::string ShellWord(const std::string& Text) {
    if (!Text.empty() && Text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                                                "@%+=:,./_-") == std::string::npos)
        return Text;
    std::string Quoted = "'";
    for (const char C : Text) Quoted += C == '\'' ? std::string("'\\''") : std::string(1, C);
    return Quoted + "'";
}

// The holder of a port in words, the process's name shown honestly and its
// id and user outside it; empty when no holder was found.
std::string HolderWords(const TBindFailure& Failure) {
    const std::string Process = "process " + std::to_string(Failure.HolderProcess);
    if (Failure.HolderIsTrapService)
        return "the Windows SNMP Trap service (" + ShowBytes(Failure.HolderName) + ", " + Process +
               "); stop it from an administrator's command prompt with: sc stop SNMPTRAP";
    if (Failure.HolderProcess != 0) {
        std::string Words = Failure.HolderName.empty() ? "a program that cannot be asked its name"
                                                       : ShowBytes(Failure.HolderName);
        Words += ", " + Process;
        if (!Failure.HolderUser.empty()) Words += ", of user " + ShowBytes(Failure.HolderUser);
        return Words;
    }
    if (!Failure.SocketCreator.empty())
        return "a program this user cannot see (its socket was made by user " + ShowBytes(Failure.SocketCreator) + ")";
    return {};
}

std::string SetcapCommand(const std::string& Path) {
    return "sudo setcap cap_net_bind_service=+ep " + ShowBytes(ShellWord(Path));
}

// What would let this user listen: joining the helper's group, or the
// helper given the right it lacks.
std::string HelperAdvice(int32_t Code, const TBindFailure& Failure) {
    const std::string Helper = ShowBytes(ShellWord(Failure.HelperPath));
    switch (Code) {
        case TUDPBlockSocket::ErrHelperNotAllowed:
            if (Failure.HelperGroup.empty()) return " (" + Helper + ")";
            return "; only members of the group " + ShowBytes(Failure.HelperGroup) +
                   " may. An administrator adds you with: sudo usermod -aG " + ShowBytes(ShellWord(Failure.HelperGroup)) +
                   " " + ShowBytes(ShellWord(Failure.UserName)) + " (then log in again)";
        case TUDPBlockSocket::ErrHelperMissing:
            return " (" + Helper + "); build or reinstall it, then grant it the right once with: " +
                   SetcapCommand(Failure.HelperPath);
        default:
            return "; only root or the port helper with CAP_NET_BIND_SERVICE may listen on it. Grant the helper "
                   "that once with: " + SetcapCommand(Failure.HelperPath);
    }
}

std::string BindFailureLine(int32_t Code, const TBindFailure& Failure) {
    std::string Line = std::string("Cannot listen on UDP port ") + TTrapPDU::DefaultPort + ": " + SocketErrorText(Code);
    if (!Failure.HelperPath.empty()) return Line + HelperAdvice(Code, Failure);
    if (const std::string Holder = HolderWords(Failure); !Holder.empty())
        Line += "; it is held by " + Holder;
    else if (Code == TUDPBlockSocket::ErrAddressInUse)
        Line += "; which program holds it could not be found";
    if (Failure.HolderProcess == 0 && !Failure.LookCommand.empty()) Line += "; see which with: " + Failure.LookCommand;
    return Line;
}

// "UDP port 162 within 5 s", with the word given before the wait.
std::string PortAndWait(const std::string& Before) {
    return "UDP port " + std::string(TTrapPDU::DefaultPort) + " " + Before + " " +
           std::to_string(TTrapSNMP::DefaultTimeoutMs / 1000) + " s";
}

// Why an attempt ended in "Nothing...", a plain timeout included, so that
// each attempt's record is more than one line that looks like the last.
std::string NothingReason(const TTrapAttempt& Attempt) {
    const TFetchDetails& Details = Attempt.Details;
    if (Details.BindError != 0) return BindFailureLine(Details.BindError, Attempt.BindFailure);
    switch (Details.ReceiveError) {
        case TUDPBlockSocket::ErrTimedOut: return "No datagram came to " + PortAndWait("within") + ".";
        case TUDPBlockSocket::ErrEmptyDatagram: return "An empty datagram came from " + Sender(Details) + ".";
        case 0: {
            const std::string_view Packet = Details.Packet;
            return "A datagram of " + std::to_string(Packet.size()) + " bytes from " + Sender(Details) +
                   " is not an SNMP message: " + HexPairs(Packet.substr(0, PreviewBytes)) +
                   (Packet.size() > PreviewBytes ? " \u2026" : "");
        }
        default: return "Receiving failed: " + SocketErrorText(Details.ReceiveError);
    }
}

// What an inform's sender heard back.
std::string InformAnswer(const TSnmpMessage& Message, bool Acknowledged) {
    if (Acknowledged) return " It was acknowledged: its Response went back to its sender.";
    if (Message.Version == 3)
        return " It was not acknowledged: answering an SNMPv3 inform needs engine discovery, which this program "
               "does not do, so its sender waits in vain.";
    if (Message.Verdict != TSnmpMessage::TVerdict::WellFormed)
        return " It was not acknowledged: a broken message gets no Response.";
    return " It could not be acknowledged: its Response could not be sent.";
}

// What the datagram of a decoded attempt was when it was not a well-formed
// SNMPv1 trap, and for an inform what its sender heard back; empty when it
// was a trap.
std::string CheckLine(const TTrapAttempt& Attempt, const TSnmpMessage& Message) {
    const TTrapCheck Check = CheckMessage(Message);
    switch (Check.Kind) {
        case TTrapCheck::TKind::WellFormedTrap: return {};
        case TTrapCheck::TKind::BrokenTrap:
            return "A broken SNMPv1 trap: " + Check.What + "; the lines above are what could be read of it.";
        case TTrapCheck::TKind::OtherMessage: break;
    }
    const bool Inform = Message.HasPdu && Message.PduTag == pdu::InformRequest;
    return "Not an SNMPv1 trap: " + Check.What + "; the lines above are its items read in SNMPv1 trap order." +
           (Inform ? InformAnswer(Message, Attempt.Details.Acknowledged) : "");
}

std::string DottedAddress(const std::string& Octets) {
    std::string Text;
    for (const char Octet : Octets) Text += (Text.empty() ? "" : ".") + std::to_string(static_cast<uint8_t>(Octet));
    return Text;
}

// A binding's value as one line's worth of text, read by its type.
std::string ValueText(const TBinding& Binding) {
    switch (Binding.Tag) {
        case ber::Integer: return std::to_string(Binding.Signed);
        case ber::Counter32:
        case ber::Gauge32:
        case ber::TimeTicks: return std::to_string(Binding.Unsigned);
        case ber::Counter64: return std::to_string(Binding.Unsigned) + " (a Counter64, which SNMPv1 does not have)";
        case ber::ObjectId: return ShowBytes(DottedArcs(Binding.Arcs));
        case ber::IpAddress: return DottedAddress(Binding.Contents);
        case ber::Null:
        case ber::NoSuchObject:
        case ber::NoSuchInstance:
        case ber::EndOfMibView: return "(" + TypeName(Binding.Tag) + ")";
        default: return ShowBytes(Binding.Contents);
    }
}

// Dotted arcs, cut as any value is, and their name beside them when the
// table knows one.
std::string NamedOid(const std::vector<uint32_t>& Arcs) {
    const std::string Name = OidName(Arcs);
    return ShowBytes(DottedArcs(Arcs)) + (Name.empty() ? "" : " (" + ShowBytes(Name) + ")");
}

// What came, never shown as nothing.
std::string BytesOrEmpty(const std::string& Bytes) { return Bytes.empty() ? "(empty)" : ShowBytes(Bytes); }

// Hundredths of a second as days, hours, minutes, seconds and hundredths.
std::string UpTime(uint64_t Hundredths) {
    const uint64_t Seconds = Hundredths / 100;
    const std::string Fraction = std::to_string(100 + Hundredths % 100).substr(1);
    return std::to_string(Seconds / 86400) + " days " + std::to_string(Seconds / 3600 % 24) + " h " +
           std::to_string(Seconds / 60 % 60) + " min " + std::to_string(Seconds % 60) + "." + Fraction + " s";
}

// A binding's value with its type named, read by that type.
std::string TypedValue(const TBinding& Binding) {
    const std::string Type = TypeName(Binding.Tag);
    if (Type.empty()) return "a value of type " + HexByte(Binding.Tag) + ": " + BytesOrEmpty(Binding.Contents);
    if (!Binding.Valid) return "a malformed " + Type + ": " + BytesOrEmpty(Binding.Contents);
    switch (Binding.Tag) {
        case ber::Integer: {
            const std::string Label = EnumLabel(Binding.Name, Binding.Signed);
            return Type + " " + std::to_string(Binding.Signed) + (Label.empty() ? "" : " (" + Label + ")");
        }
        case ber::OctetString:
        case ber::Opaque: return Type + " " + BytesOrEmpty(Binding.Contents);
        case ber::ObjectId: return Type + " " + NamedOid(Binding.Arcs);
        case ber::IpAddress: return Type + " " + DottedAddress(Binding.Contents);
        case ber::TimeTicks: return Type + " " + std::to_string(Binding.Unsigned) + " (" + UpTime(Binding.Unsigned) + ")";
        case ber::Counter32:
        case ber::Gauge32:
        case ber::Counter64: return Type + " " + std::to_string(Binding.Unsigned);
        default: return Type;
    }
}

// Local date and time in ISO 8601, with the offset from UTC.
std::string LocalTime(std::chrono::system_clock::time_point When) {
    const std::time_t Seconds = std::chrono::system_clock::to_time_t(When);
    const std::tm Local = *std::localtime(&Seconds);
    const std::tm Utc = *std::gmtime(&Seconds);
    // The same moment in both: their days differ by one at most, across a
    // year's end too.
    const int Days = Local.tm_year != Utc.tm_year ? (Local.tm_year > Utc.tm_year ? 1 : -1)
                                                  : Local.tm_yday - Utc.tm_yday;
    const long Offset = ((Days * 24L + Local.tm_hour - Utc.tm_hour) * 60 + Local.tm_min - Utc.tm_min) * 60 +
                        Local.tm_sec - Utc.tm_sec;
    char Text[64] = {};
    const size_t Length = std::strftime(Text, sizeof Text, "%Y-%m-%dT%H:%M:%S", &Local);
    std::snprintf(Text + Length, sizeof Text - Length, "%c%02ld:%02ld", Offset < 0 ? '-' : '+',
                  std::labs(Offset) / 3600, std::labs(Offset) / 60 % 60);
    return Text;
}

// An SNMPv1 trap's name: a generic trap's own, or an enterprise's trap as
// the snmpTrapOID RFC 3584 (3.1) gives it: enterprise, 0, specific.
std::string TrapNameLine(const TSnmpMessage& Message) {
    static const char* const Generic[] = {"coldStart", "warmStart", "linkDown", "linkUp", "authenticationFailure",
                                          "egpNeighborLoss"};
    if (Message.GenericTrap >= 0 && Message.GenericTrap <= 5)
        return "Trap: " + std::string(Generic[Message.GenericTrap]) + " (generic " +
               std::to_string(Message.GenericTrap) + ")";
    if (Message.GenericTrap != 6)
        return "Trap: generic number " + std::to_string(Message.GenericTrap) + ", which SNMPv1 does not define";
    std::vector<uint32_t> TrapOid = Message.Enterprise;
    TrapOid.push_back(0);
    TrapOid.push_back(static_cast<uint32_t>(Message.SpecificTrap));
    return "Trap: enterprise-specific " + std::to_string(Message.SpecificTrap) + ", as snmpTrapOID " +
           NamedOid(TrapOid) + " by RFC 3584";
}

// The lines after the nine: when and from where, the agent's up time, an
// SNMPv1 trap's name, and every binding not shown above (Shown: the index of
// the one on the OID and Value lines, or npos).
std::vector<std::string> FurtherLines(const TTrapAttempt& Attempt, const TSnmpMessage& Message,
                                      const uint64_t* TimeStamp, size_t Shown) {
    std::vector<std::string> Lines{"Received: " + LocalTime(Attempt.ReceivedAt) + " from " + Sender(Attempt.Details)};
    if (TimeStamp != nullptr) Lines.push_back("Agent up time: " + UpTime(*TimeStamp));
    if (Message.HasPdu && Message.PduTag == pdu::TrapV1 && Message.Version == 0 && !Message.Enterprise.empty())
        Lines.push_back(TrapNameLine(Message));
    const size_t Count = Message.Bindings.size() - (Shown < Message.Bindings.size() ? 1 : 0);
    size_t Listed = 0;
    for (size_t Index = 0; Index < Message.Bindings.size(); ++Index) {
        const TBinding& Binding = Message.Bindings[Index];
        if (Index == Shown) continue;
        if (Listed == MaxBindingLines) {
            Lines.push_back("More bindings: " + std::to_string(Count - Listed) + " not shown");
            break;
        }
        ++Listed;
        Lines.push_back("Binding " + std::to_string(Index + 1) + ": " + NamedOid(Binding.Name) + " = " +
                        TypedValue(Binding));
    }
    return Lines;
}

// What kind of notification was read as SNMPv1, and how.
std::string ReadingLine(const TTrapAttempt& Attempt, const TSnmpMessage& Message, const TV1Reading& Reading) {
    const bool Inform = Message.PduTag == pdu::InformRequest;
    return std::string(Message.Version == 1 ? "An SNMPv2c " : "An SNMPv3 ") + (Inform ? "InformRequest" : "Trap") +
           ", read as SNMPv1 by RFC 3584; its snmpTrapOID is " + NamedOid(Reading.TrapOid) + "." +
           (Inform ? InformAnswer(Message, Attempt.Details.Acknowledged) : "");
}

// An SNMPv3 message's security level, from its flags.
std::string SecurityLevel(uint8_t Flags) {
    switch (Flags & 3) {
        case 0: return "noAuthNoPriv";
        case 1: return "authNoPriv (authentication not checked)";
        case 3: return "authPriv";
        default: return "privacy without authentication, which SNMPv3 does not allow";
    }
}

// An SNMPv3 message's user, in place of a community, its security and its
// engine; and when its PDU is encrypted, that it cannot be read here.
std::string UserLine(const TSnmpMessage& Message) {
    const TV3Header& Header = Message.V3;
    return "SNMPv3 user: " + ShowBytes(Header.UserName) + ", " + SecurityLevel(Header.Flags) + ", engine ID " +
           (Header.EngineId.empty() ? std::string("(none)") : HexPairs(Header.EngineId)) + ", engine boots " +
           std::to_string(Header.EngineBoots) + ", engine time " + std::to_string(Header.EngineTime) +
           (Message.Encrypted ? "; its PDU is encrypted and cannot be read without the user's keys, which this "
                                "program does not have"
                              : "");
}

// The nine lines of an SNMPv2 notification read as SNMPv1, what it was,
// and for SNMPv3 who sent it.
std::vector<std::string> NotificationLines(const TTrapAttempt& Attempt, const TSnmpMessage& Message,
                                           const TV1Reading& Reading) {
    std::vector<std::string> Lines{
        "Destination: " + ShowBytes(Attempt.Dest),
        "Source: " + DottedAddress(Reading.AgentAddress),
        "Enterprise: " + ShowBytes(DottedArcs(Reading.Enterprise)),
        "Community: " + ShowBytes(Message.Community),
        "Generic: " + std::to_string(Reading.Generic),
        "Specific: " + std::to_string(Reading.Specific),
        "Seconds: " + std::to_string(Reading.TimeStamp),
        "OID: " + (Reading.First != nullptr ? ShowBytes(DottedArcs(Reading.First->Name)) : ""),
        "Value: " + (Reading.First != nullptr ? ValueText(*Reading.First) : ""),
        ReadingLine(Attempt, Message, Reading),
    };
    if (Message.Version == 3) Lines.push_back(UserLine(Message));
    const std::vector<std::string> Further =
        FurtherLines(Attempt, Message, &Reading.TimeStamp, Reading.First != nullptr ? 2 : std::string::npos);
    Lines.insert(Lines.end(), Further.begin(), Further.end());
    return Lines;
}

}  // namespace

bool ShowsAsText(const std::string& Bytes) {
    const std::string_view Text = Bytes;
    if (!Text.empty() && (Text.front() == ' ' || Text.back() == ' ')) return false;
    for (const std::string_view Marker : {HexMarker, CutMarkerEnd, StartMarker, EndMarker})
        if (Text.find(Marker) != std::string_view::npos) return false;
    int Marks = 0;
    int Spaces = 0;
    for (size_t At = 0; At < Text.size();) {
        uint32_t CodePoint = 0;
        const size_t Length = Utf8Sequence(Text, At, CodePoint);
        TCharKind Kind = TCharKind::Graphic;
        if (Length == 0 || !TextCharacterKind(CodePoint, Kind)) return false;
        // A mark first would sit on the label's space; long runs of marks
        // pile up over the lines around.
        Marks = Kind == TCharKind::Mark ? Marks + 1 : 0;
        if (Marks > MaxMarksInARow || (At == 0 && Marks > 0)) return false;
        // Runs of spaces, or of symbols that draw nothing, could push a part
        // of the value to the start of a wrapped row.
        Spaces = CodePoint == ' ' || Kind == TCharKind::Blank ? Spaces + 1 : 0;
        if (Spaces > MaxSpacesInARow) return false;
        At += Length;
    }
    return true;
}

std::string ShowBytes(const std::string& Bytes) {
    const std::string_view All = Bytes;
    if (ShowsAsText(Bytes)) {
        if (All.size() <= MaxShownBytes) return Bytes;
        const size_t Cut = TextCut(All, MaxShownBytes);
        return std::string(All.substr(0, Cut)) + CutMarker(All.size() - Cut);
    }
    // Text but for spaces before it, or spaces and line ends after it (as
    // agents pad their messages): the text, and those bytes named in hex.
    const size_t First = All.find_first_not_of(' ');
    const size_t Last = All.find_last_not_of(" \r\n");
    if (First != std::string_view::npos && Last != std::string_view::npos && First <= Last) {
        const std::string Core(All.substr(First, Last + 1 - First));
        if (ShowsAsText(Core))
            return (First > 0 ? StartMarker + HexPairs(All.substr(0, First)) + "] " : "") + ShowBytes(Core) +
                   (Last + 1 < All.size() ? " " + (EndMarker + HexPairs(All.substr(Last + 1))) + "]" : "");
    }
    const size_t Shown = std::min(All.size(), MaxShownBytes);
    return std::string(HexMarker) + " " + HexPairs(All.substr(0, Shown)) +
           (Shown < All.size() ? CutMarker(All.size() - Shown) : "");
}

TTrapAttempt FetchAttempt() {
    TTrapAttempt Attempt;
    Attempt.Result = FetchTrap(Attempt.Dest, Attempt.Source, Attempt.Enterprise, Attempt.Community,
                               Attempt.Generic, Attempt.Specific, Attempt.Seconds, Attempt.Names,
                               Attempt.Values, &Attempt.Details);
    Attempt.ReceivedAt = std::chrono::system_clock::now();
    if (Attempt.Details.BindError != 0)
        Attempt.BindFailure = ExplainBindFailure(Attempt.Details.BindError,
                                                 static_cast<uint16_t>(std::stoi(TTrapPDU::DefaultPort)));
    return Attempt;
}

std::string ListeningTitle() { return "Kerrowan - listening on " + PortAndWait("for up to") + "..."; }

std::vector<std::string> TrapLines(const TTrapAttempt& Attempt) {
    if (Attempt.Result == 0) {
        return {"Nothing...", NothingReason(Attempt)};
    }
    const TSnmpMessage Message = DecodeMessage(Attempt.Details.Packet);
    if (TV1Reading Reading; ReadAsV1(Message, Reading)) return NotificationLines(Attempt, Message, Reading);
    // A trap may carry no bindings at all (a cold start usually does not):
    // the last two lines then keep their labels alone.
    std::vector<std::string> Lines{
        "Destination: " + ShowBytes(Attempt.Dest),
        "Source: " + ShowBytes(Attempt.Source),
        "Enterprise: " + ShowBytes(Attempt.Enterprise),
        "Community: " + ShowBytes(Attempt.Community),
        "Generic: " + std::to_string(Attempt.Generic),
        "Specific: " + std::to_string(Attempt.Specific),
        "Seconds: " + std::to_string(Attempt.Seconds),
        "OID: " + FirstOrNothing(Attempt.Names),
        "Value: " + FirstOrNothing(Attempt.Values),
    };
    if (std::string Check = CheckLine(Attempt, Message); !Check.empty()) Lines.push_back(std::move(Check));
    if (Message.HasVersion && Message.Version == 3) Lines.push_back(UserLine(Message));
    const bool Trap = Message.HasPdu && Message.PduTag == pdu::TrapV1 && Message.Version == 0;
    const uint64_t TimeStamp = static_cast<uint32_t>(Attempt.Seconds);
    const std::vector<std::string> Further =
        FurtherLines(Attempt, Message, Trap ? &TimeStamp : nullptr, Trap ? 0 : std::string::npos);
    Lines.insert(Lines.end(), Further.begin(), Further.end());
    return Lines;
}

}  // namespace kerrowan
