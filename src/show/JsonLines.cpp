#include "show/JsonLines.h"

#include <cstdio>

#include "asn1/BerReader.h"
#include "base/Counted.h"
#include "base/Hex.h"
#include "show/ByteLayout.h"
#include "show/Heading.h"
#include "show/HonestText.h"
#include "show/Json.h"
#include "show/SecurityLines.h"
#include "show/ValueText.h"
#include "snmp/Rfc3584.h"
#include "snmp/SnmpMessage.h"

namespace kerrowan {
namespace {

// The program these records are written by, whose commands they name.
constexpr const char* HeadlessProgram = "kerrowan-listen";

// JSON numbers a reader of doubles keeps exactly; larger ones go as text.
constexpr int64_t MostExact = int64_t{1} << 53;

TJsonLine Record(const char* Type, uint64_t Seq, std::chrono::system_clock::time_point At) {
    TJsonLine Line;
    Line.Text("schema", JsonSchemaName).Number("schema_version", JsonSchemaVersion).Text("type", Type);
    Line.Unsigned("seq", Seq).Text("time", Rfc3339(At));
    return Line;
}

void AddAddress(TJsonLine& Line, const char* Name, const TAddress& Address) {
    Line.Object(Name).Text("address", Address.Text()).Number("port", Address.Port).End();
}

// Received bytes as text when they pass for honest text whole, else in hex
// under the name with "_hex" after it.
void AddBytes(TJsonLine& Line, const std::string& Name, const std::string& Bytes) {
    if (Bytes.empty() || ShowsAsText(Bytes)) Line.Text(Name, Bytes);
    else Line.Text(Name + "_hex", HexRun(Bytes));
}

void AddOid(TJsonLine& Line, const std::vector<uint32_t>& Arcs) {
    Line.Text("oid", DottedArcs(Arcs));
    const std::string Name = KnownName(Arcs);
    if (Name.empty()) Line.Null("name");
    else Line.Text("name", ShowBytes(Name));
}

void AddValue(TJsonLine& Line, const TBinding& Binding, const std::vector<TBinding>& Others) {
    const std::string Type = TypeName(Binding.Tag);
    Line.Text("type", Type.empty() ? "tag " + HexByte(Binding.Tag) : Type);
    if (Type.empty() || !Binding.Valid) {
        Line.Text("hex", HexRun(Binding.Contents));
        if (!Type.empty()) Line.Bool("malformed", true);
        return;
    }
    switch (Binding.Tag) {
        case ber::Integer:
            if (Binding.Signed > -MostExact && Binding.Signed < MostExact) Line.Number("value", Binding.Signed);
            else Line.Text("value", std::to_string(Binding.Signed));
            break;
        case ber::Counter32:
        case ber::Gauge32: Line.Unsigned("value", Binding.Unsigned); break;
        case ber::TimeTicks: Line.Unsigned("value", Binding.Unsigned).Text("display", UpTime(Binding.Unsigned)); break;
        case ber::Counter64: Line.Text("value", std::to_string(Binding.Unsigned)); break;
        case ber::OctetString:
            if (Binding.Contents.empty() || ShowsAsText(Binding.Contents)) Line.Text("value", Binding.Contents);
            else Line.Text("hex", HexRun(Binding.Contents));
            break;
        case ber::ObjectId: {
            Line.Text("value", DottedArcs(Binding.Arcs));
            if (const std::string Name = KnownName(Binding.Arcs); !Name.empty()) Line.Text("display", ShowBytes(Name));
            break;
        }
        case ber::IpAddress:
            if (Binding.Contents.size() == 4) Line.Text("value", DottedAddress(Binding.Contents));
            else Line.Text("hex", HexRun(Binding.Contents));
            break;
        case ber::Null:
        case ber::NoSuchObject:
        case ber::NoSuchInstance:
        case ber::EndOfMibView: Line.Null("value"); break;
        default: Line.Text("hex", HexRun(Binding.Contents)); break;
    }
    if (const std::string Display = DisplayOf(Binding, &Others); !Display.empty()) Line.Text("display", Display);
    if (!Binding.Break.empty()) Line.Text("encoding", Binding.Break);
}

// The PDU as RFC 3416 and RFC 1157 name its type.
const char* PduJsonName(uint8_t Tag) {
    switch (Tag) {
        case pdu::GetRequest: return "GetRequest";
        case pdu::GetNextRequest: return "GetNextRequest";
        case pdu::Response: return "Response";
        case pdu::SetRequest: return "SetRequest";
        case pdu::TrapV1: return "Trap";
        case pdu::GetBulkRequest: return "GetBulkRequest";
        case pdu::InformRequest: return "InformRequest";
        case pdu::TrapV2: return "SNMPv2-Trap";
        case pdu::Report: return "Report";
        default: return nullptr;
    }
}

const char* VerdictName(TVerdict Verdict) {
    switch (Verdict) {
        case TVerdict::Community: return "community";
        case TVerdict::OtherModel: return "other security model";
        case TVerdict::NoAuth: return "no authentication";
        case TVerdict::NotChecked: return "not checked";
        case TVerdict::UnknownUser: return "unknown user";
        case TVerdict::AuthFailed: return "authentication failed";
        case TVerdict::NotVerified: return "not verified";
        case TVerdict::Verified: return "verified";
        case TVerdict::VerifiedDecrypted: return "decrypted";
        case TVerdict::DecryptionFailed: return "not decrypted";
        case TVerdict::VerifiedNotDecrypted: return "verified, not decrypted";
    }
    return "not checked";
}

void AddSecurity(TJsonLine& Line, const TSnmpMessage& Message, const TSecurityOutcome& Outcome, TVerdict Verdict) {
    const TV3Header& V3 = Message.V3;
    Line.Object("security").Number("model", V3.SecurityModel);
    AddBytes(Line, "user", V3.UserName);
    Line.Text("engine_id", HexRun(V3.EngineId)).Number("engine_boots", V3.EngineBoots).Number("engine_time", V3.EngineTime);
    Line.Text("level", SecurityLevel(V3.Flags));
    if (Outcome.User == TSecurityOutcome::TUser::Found)
        Line.Text("auth", ProtocolName(Outcome.UserAuth)).Text("priv", ProtocolName(Outcome.UserPriv));
    Line.Text("verdict", VerdictName(Verdict)).Text("words", SecurityWords(Message, Outcome, HeadlessProgram));
    if (Verdict == TVerdict::UnknownUser) Line.Text("add_user", AddUserCommand(Message, HeadlessProgram));
    Line.End();
}

void AddTrap(TJsonLine& Line, const std::vector<uint32_t>& TrapOid, const std::vector<uint32_t>& Enterprise, int64_t Generic,
             int64_t Specific, uint64_t UpTime) {
    Line.Object("trap");
    AddOid(Line, TrapOid);
    Line.Text("enterprise", DottedArcs(Enterprise)).Number("generic", Generic).Number("specific", Specific);
    Line.Unsigned("uptime", UpTime).End();
}

void AddMark(TJsonLine& Line, const TTaken& Taken, const TSnmpMessage& Message, const TSummary& Summary) {
    Line.Object("mark").Text("kind", MarkWords(Summary.Mark));
    if (Summary.Mark == TMark::Broken || Summary.Mark == TMark::NotSnmp) {
        Line.Text("reason", Message.Problem.empty() ? std::string("(none given)") : Message.Problem);
        // Laid out only for such rare datagrams, and iteratively, however deep.
        if (const TByteLayout Layout = LayOutBytes(Taken.Datagram); Layout.Stopped)
            Line.Unsigned("offset", Layout.StopOffset);
    } else {
        Line.Text("reason", SecurityWords(Message, Taken.Security(), HeadlessProgram));
    }
    Line.End();
}

}  // namespace

std::string Rfc3339(std::chrono::system_clock::time_point When) {
    // The civil date from the days since 1970 in 64 bits (H. Hinnant's
    // algorithm), not the C library's: a 32-bit time_t ends in 2038.
    const int64_t Ms = std::chrono::duration_cast<std::chrono::milliseconds>(When.time_since_epoch()).count();
    const int64_t Seconds = Ms >= 0 ? Ms / 1000 : (Ms - 999) / 1000;
    const int64_t Days = Seconds >= 0 ? Seconds / 86400 : (Seconds - 86399) / 86400;
    const int64_t OfDay = Seconds - Days * 86400;
    const int64_t Shifted = Days + 719468;
    const int64_t Era = (Shifted >= 0 ? Shifted : Shifted - 146096) / 146097;
    const int64_t DayOfEra = Shifted - Era * 146097;
    const int64_t YearOfEra = (DayOfEra - DayOfEra / 1460 + DayOfEra / 36524 - DayOfEra / 146096) / 365;
    const int64_t DayOfYear = DayOfEra - (365 * YearOfEra + YearOfEra / 4 - YearOfEra / 100);
    const int64_t MonthFromMarch = (5 * DayOfYear + 2) / 153;
    const int64_t Day = DayOfYear - (153 * MonthFromMarch + 2) / 5 + 1;
    const int64_t Month = MonthFromMarch < 10 ? MonthFromMarch + 3 : MonthFromMarch - 9;
    const int64_t Year = YearOfEra + Era * 400 + (Month <= 2 ? 1 : 0);
    // Room for any year the fields could hold, so nothing is ever cut.
    char Text[96];
    std::snprintf(Text, sizeof Text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld.%03lldZ", static_cast<long long>(Year),
                  static_cast<long long>(Month), static_cast<long long>(Day), static_cast<long long>(OfDay / 3600),
                  static_cast<long long>(OfDay / 60 % 60), static_cast<long long>(OfDay % 60),
                  static_cast<long long>(Ms - Seconds * 1000));
    return Text;
}

std::string DatagramJson(const TTaken& Taken, uint64_t Seq, const TJsonChoices& Choices) {
    const TSecurityOutcome& Outcome = Taken.Security();
    TSnmpMessage Message = DecodeMessage(Taken.Datagram);
    if (!Outcome.ScopedPdu.empty()) DecodeScopedPdu(Message, Outcome.ScopedPdu);
    const TSummary& Summary = Taken.Summary;
    TJsonLine Line = Record("datagram", Seq, Taken.At);
    AddAddress(Line, "peer", Taken.Sender);
    AddAddress(Line, "local", Taken.Local);
    Line.Unsigned("size", Taken.Datagram.size());
    if (Message.HasVersion && NamedVersion(Message.Version)) Line.Text("version", VersionName(Message.Version));
    else Line.Null("version");
    const bool PduRead = Message.HasPdu && !(Message.Encrypted && Outcome.ScopedPdu.empty());
    const char* Pdu = PduRead ? PduJsonName(Message.PduTag) : nullptr;
    if (Pdu != nullptr) Line.Text("pdu", Pdu);
    else Line.Null("pdu");
    if (PduRead && Message.PduTag != pdu::TrapV1) Line.Number("request_id", Message.RequestId);
    if (Message.HasVersion && Message.Version != 3 && Choices.Community) AddBytes(Line, "community", Message.Community);
    if (Message.HasVersion && Message.Version == 3) AddSecurity(Line, Message, Outcome, Summary.Verdict);
    TV1Reading Reading;
    if (PduRead && Message.PduTag == pdu::TrapV1) {
        if (Message.AgentAddress.size() == 4) Line.Text("agent", DottedAddress(Message.AgentAddress));
        AddTrap(Line, TrapOidOfV1(Message), Message.Enterprise, Message.GenericTrap, Message.SpecificTrap, Message.TimeStamp);
    } else if (ReadAsV1(Message, Reading)) {
        Line.Text("agent", DottedAddress(Reading.AgentAddress));
        AddTrap(Line, Reading.TrapOid, Reading.Enterprise, Reading.Generic, Reading.Specific, Reading.TimeStamp);
    }
    Line.Array("bindings");
    for (const TBinding& Binding : Message.Bindings) {
        Line.Object("");
        AddOid(Line, Binding.Name);
        AddValue(Line, Binding, Message.Bindings);
        Line.End();
    }
    Line.End();
    if (PduRead && Message.PduTag == pdu::InformRequest)
        Line.Bool("answered", Taken.Acknowledged).Bool("held_back", Taken.AnswerLimited);
    if (Summary.Mark != TMark::None) AddMark(Line, Taken, Message, Summary);
    if (Choices.Bytes) Line.Text("bytes", HexRun(Taken.Datagram));
    return std::move(Line).Finish();
}

std::string SessionJson(const THeadlessSession& Session, uint64_t Seq, std::chrono::system_clock::time_point At) {
    TJsonLine Line = Record("session", Seq, At);
    Line.Text("source", Session.Source);
    if (Session.Source == "capture") {
        Line.Text("capture", ShowBytes(Session.Capture));
    } else {
        Line.Number("port", Session.Port).Array("addresses");
        for (const std::string& Address : Session.Addresses) Line.Text("", Address);
        Line.End().Bool("ipv6", Session.Ipv6).Number("receive_buffer", Session.BufferBytes);
        Line.Bool("drops_counted", Session.DropsCounted);
    }
    Line.Unsigned("users", Session.Users).Unsigned("mib_modules", Session.MibModules).Array("notices");
    for (const std::string& Notice : Session.Notices) Line.Text("", Notice);
    return std::move(Line.End()).Finish();
}

std::string AccountJson(const char* Type, const THeadlessAccount& Account, const std::string& Why, uint64_t Seq,
                        std::chrono::system_clock::time_point At) {
    TJsonLine Line = Record(Type, Seq, At);
    Line.Unsigned("taken", Account.Taken).Unsigned("written", Account.Written).Unsigned("not_written", Account.NotWritten);
    if (Account.DropsCounted) Line.Unsigned("dropped_by_system", Account.DroppedBySystem);
    else Line.Null("dropped_by_system");
    Line.Unsigned("answered", Account.Answered).Unsigned("held_back", Account.HeldBack);
    Line.Unsigned("passed_over", Account.PassedOver);
    if (!Why.empty()) Line.Text("reason", Why);
    return std::move(Line).Finish();
}

std::string SessionText(const THeadlessSession& Session, std::chrono::system_clock::time_point At) {
    std::string Text = "At " + LocalTime(At) + ": ";
    if (Session.Source == "capture") {
        Text += "reading the capture " + ShowBytes(Session.Capture);
    } else {
        Text += "listening on UDP port " + std::to_string(Session.Port) + " (" +
                (Session.Source == "systemd" ? "sockets handed over by systemd" : std::string(Session.Ipv6 ? "IPv4 and IPv6" : "IPv4")) +
                "), a receive buffer of " + std::to_string(Session.BufferBytes) + " bytes";
    }
    Text += ", " + Counted(Session.Users) + (Session.Users == 1 ? " SNMPv3 user, " : " SNMPv3 users, ") +
            Counted(Session.MibModules) + (Session.MibModules == 1 ? " MIB module\n" : " MIB modules\n");
    for (const std::string& Notice : Session.Notices) Text += Notice + "\n";
    return Text + "\n";
}

std::string AccountText(const char* Type, const THeadlessAccount& Account, const std::string& Why,
                        std::chrono::system_clock::time_point At) {
    std::string Text = "At " + LocalTime(At) + ": " + (std::string(Type) == "closing" ? "ended" : "so far") +
                       (Why.empty() ? "" : " (" + Why + ")") + ": " + Counted(Account.Taken) + " datagrams taken, " +
                       Counted(Account.Written) + " written, " + Counted(Account.NotWritten) + " not written; " +
                       (Account.DropsCounted ? Counted(Account.DroppedBySystem) : std::string("an unknown number")) +
                       " dropped by the system; " + Counted(Account.Answered) + " answered, " + Counted(Account.HeldBack) +
                       " answers held back, " + Counted(Account.PassedOver) + " passed over\n";
    return Text + "\n";
}

}  // namespace kerrowan
