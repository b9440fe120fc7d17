#include "snmp/SnmpMessage.h"

#include "asn1/BerReader.h"
#include "asn1/BerWriter.h"
#include "base/Counted.h"
#include "base/Hex.h"

namespace kerrowan {
namespace {

using TStatus = TBerReader::TStatus;
using TVerdict = TSnmpMessage::TVerdict;

// The smallest message every SNMP engine must take (RFC 3412, 6).
constexpr int64_t SmallestMaxSize = 484;
// The longest user name (RFC 3414, 2.4).
constexpr size_t LongestUserName = 32;
constexpr char NegativeWords[] = "encoded as a negative number, without its leading zero octet";
constexpr char NotMinimalWords[] = "not encoded in the fewest octets";

std::string Count(size_t Number, const char* One, const char* Many) {
    return std::to_string(Number) + " " + (Number == 1 ? One : Many);
}

// An INTEGER that SNMP keeps in 32 bits (Integer32).
bool Integer32(std::string_view Contents, int64_t& Value) {
    return BerSigned(Contents, Value) && Value >= INT32_MIN && Value <= INT32_MAX;
}

// The encoding rule integer contents break, or empty; Unsigned: of a type
// that has no negative numbers.
std::string IntegerBreak(std::string_view Contents, bool Unsigned) {
    if (Unsigned && BerNegative(Contents)) return NegativeWords;
    return BerMinimal(Contents) ? std::string() : NotMinimalWords;
}

// One field of a header: what it must be, what it is called, and the words
// for it being something else.
struct TField {
    uint8_t Tag;
    const char* Name;       // "the request-id", "its message id"
    const char* WrongType;
    const char* Malformed;  // its contents are not a valid value of its type
    int64_t Least = INT32_MIN;
    int64_t Most = INT32_MAX;
};

// Reads a message into M, keeping the first thing found wrong; a break of
// the structure goes before one of how values are encoded.
class TDecoder {
public:
    TDecoder(TSnmpMessage& M, std::string_view Datagram) : M(M), Datagram(Datagram), Source(Datagram) {}

    void Message() {
        TBerReader Outer(Datagram);
        uint8_t Tag = 0;
        std::string_view Contents;
        const TStatus Read = Outer.Next(Tag, Contents);
        if (Read == TStatus::End || Read == TStatus::Malformed || Tag != ber::Sequence) return;
        TBerReader Header(Contents);
        std::string_view Version;
        if (Header.Next(Tag, Version) != TStatus::Ok || Tag != ber::Integer) return;
        if (!BerSigned(Version, M.Version)) {
            M.Problem = "not an SNMP message (its version number is " + std::string(Version.empty() ? "empty" : "too long") + ")";
            return;
        }
        M.HasVersion = true;
        M.Verdict = TVerdict::WellFormed;
        if (!BerMinimal(Version)) Break(std::string("its version number is ") + NotMinimalWords);
        if (M.Version == 3)
            V3(Header);
        else if (M.Version == 0 || M.Version == 1)
            Community(Header);
        else
            return Fail("unknown version " + std::to_string(M.Version));
        if (Read == TStatus::Truncated) Fail("its outer length goes beyond the datagram");
        if (Header.Left() != 0) Fail("bytes follow the PDU inside the message");
        if (Outer.Left() != 0) Fail(Count(Outer.Left(), "byte follows", "bytes follow") + " the message");
    }

    // The plaintext of an encrypted scoped PDU, which padding may follow.
    bool DecryptedScopedPdu(std::string_view Plaintext) {
        TBerReader Reader(Plaintext);
        uint8_t Tag = 0;
        std::string_view Scoped;
        if (Reader.Next(Tag, Scoped) != TStatus::Ok || Tag != ber::Sequence || !LooksScoped(Scoped)) return false;
        M.Encrypted = false;
        M.PduInPlaintext = true;
        Source = Plaintext;
        ScopedPdu(Scoped);
        return true;
    }

private:
    TSnmpMessage& M;
    std::string_view Datagram;
    std::string_view Source;  // what is being read: the datagram, or a decrypted scoped PDU

    // Where Part stands in what is being read.
    uint32_t At(std::string_view Part) const { return static_cast<uint32_t>(Part.data() - Source.data()); }

    // Whether bytes are shaped as a scoped PDU: a context engine id, a
    // context name, and a PDU identifier; what a wrong key gives is not,
    // but for a chance of about one in 2^40.
    static bool LooksScoped(std::string_view Scoped) {
        TBerReader Reader(Scoped);
        uint8_t Tag = 0;
        std::string_view Ignored;
        for (int Field = 0; Field < 2; ++Field)
            if (Reader.Next(Tag, Ignored) != TStatus::Ok || Tag != ber::OctetString) return false;
        return Reader.PeekTag(Tag) && Tag >= pdu::GetRequest && Tag <= pdu::Report;
    }

    void Fail(std::string Problem) {
        if (M.Verdict == TVerdict::Broken && !M.ValueRulesOnly) return;
        M.Verdict = TVerdict::Broken;
        M.ValueRulesOnly = false;
        M.Problem = std::move(Problem);
    }

    // A value read all the same, which breaks a rule of its encoding or range.
    void Break(std::string Problem) {
        if (M.Verdict != TVerdict::WellFormed) return;
        M.Verdict = TVerdict::Broken;
        M.ValueRulesOnly = true;
        M.Problem = std::move(Problem);
    }

    // Reads the next header field: true when it is there and of its type.
    bool Field(TBerReader& Reader, const TField& Expected, std::string_view& Contents) {
        uint8_t Tag = 0;
        const TStatus Read = Reader.Next(Tag, Contents);
        if (Read == TStatus::Malformed || (Read == TStatus::Ok && Tag != Expected.Tag)) Fail(Expected.WrongType);
        if (Read == TStatus::End || Read == TStatus::Truncated) Fail("truncated in its header");
        return Read == TStatus::Ok && Tag == Expected.Tag;
    }

    void IntegerField(TBerReader& Reader, const TField& Expected, int64_t& Value) {
        std::string_view Contents;
        if (!Field(Reader, Expected, Contents)) return;
        if (!Integer32(Contents, Value)) return Fail(Expected.Malformed);
        if (!BerMinimal(Contents)) Break(std::string(Expected.Name) + " is " + NotMinimalWords);
        if (Value < Expected.Least || Value > Expected.Most)
            Break(std::string(Expected.Name) + " is " + std::to_string(Value) + ", outside " +
                  std::to_string(Expected.Least) + ".." + std::to_string(Expected.Most));
    }

    void StringField(TBerReader& Reader, const TField& Expected, std::string& Value) {
        std::string_view Contents;
        if (Field(Reader, Expected, Contents)) Value = Contents;
    }

    void Community(TBerReader& Header) {
        std::string_view Contents;
        if (Field(Header, {ber::OctetString, "the community", "the community is not an OCTET STRING", ""}, Contents)) {
            M.Community = Contents;
            M.CommunityAt = At(Contents);
        }
        Pdu(Header);
    }

    void TrapHeader(TBerReader& Pdu) {
        std::string_view Enterprise, Agent, Stamp;
        if (Field(Pdu, {ber::ObjectId, "the enterprise", "the enterprise is not an OBJECT IDENTIFIER", ""}, Enterprise)) {
            M.EnterpriseAt = At(Enterprise);
            M.EnterpriseLength = static_cast<uint32_t>(Enterprise.size());
            if (!BerOidArcs(Enterprise, M.Enterprise)) Fail("the enterprise is not a valid OBJECT IDENTIFIER");
        }
        if (Field(Pdu, {ber::IpAddress, "the agent address", "the agent address is not an IpAddress", ""}, Agent)) {
            M.AgentAddress = Agent;
            M.AgentAt = At(Agent);
            if (Agent.size() != 4) Fail("the agent address is not four bytes long");
        }
        IntegerField(Pdu, {ber::Integer, "the generic-trap number", "the generic-trap number is not an INTEGER",
                           "the generic-trap number is a malformed INTEGER"}, M.GenericTrap);
        IntegerField(Pdu, {ber::Integer, "the specific-trap number", "the specific-trap number is not an INTEGER",
                           "the specific-trap number is a malformed INTEGER"}, M.SpecificTrap);
        if (!Field(Pdu, {ber::TimeTicks, "the time-stamp", "the time-stamp is not TimeTicks", ""}, Stamp)) return;
        if (!BerUnsigned(Stamp, 32, M.TimeStamp)) return Fail("the time-stamp is malformed TimeTicks");
        if (const std::string Wrong = IntegerBreak(Stamp, true); !Wrong.empty()) Break("the time-stamp is " + Wrong);
    }

    void RequestHeader(TBerReader& Pdu) {
        IntegerField(Pdu, {ber::Integer, "the request-id", "the request-id is not an INTEGER",
                           "the request-id is a malformed INTEGER"}, M.RequestId);
        IntegerField(Pdu, {ber::Integer, "the error-status", "the error-status is not an INTEGER",
                           "the error-status is a malformed INTEGER"}, M.ErrorStatus);
        IntegerField(Pdu, {ber::Integer, "the error-index", "the error-index is not an INTEGER",
                           "the error-index is a malformed INTEGER", 0}, M.ErrorIndex);
    }

    // The PDU, whose identifier says what the message is even when the rest
    // is cut short.
    void Pdu(TBerReader& Reader) {
        if (!Reader.PeekTag(M.PduTag)) return Fail("it has no PDU");
        M.HasPdu = true;
        uint8_t Tag = 0;
        std::string_view Contents;
        const TStatus Read = Reader.Next(Tag, Contents);
        if (Read == TStatus::Malformed) return Fail("the PDU's length is malformed");
        if (Read == TStatus::Truncated && Contents.empty()) return Fail("truncated in its header");
        TBerReader Pdu(Contents);
        if (M.PduTag == pdu::TrapV1)
            TrapHeader(Pdu);
        else
            RequestHeader(Pdu);
        uint8_t ListTag = 0;
        std::string_view Bindings;
        const TStatus BindingsRead = Pdu.Next(ListTag, Bindings);
        if (BindingsRead == TStatus::Malformed || (BindingsRead != TStatus::End && ListTag != ber::Sequence))
            Fail("the variable bindings are not a SEQUENCE");
        if (BindingsRead == TStatus::End) Fail("truncated in its header");
        if (Pdu.Left() != 0) Fail("bytes follow the variable bindings");
        if (ListTag == ber::Sequence) BindingList(Bindings, BindingsRead == TStatus::Truncated);
        if (Read == TStatus::Truncated) Fail("its PDU length goes beyond the message");
    }

    // CutShort: the list itself ends where the datagram does, before its length.
    void BindingList(std::string_view List, bool CutShort) {
        TBerReader Reader(List);
        for (;;) {
            uint8_t Tag = 0;
            std::string_view Binding;
            const size_t Left = Reader.Left();
            const TStatus Read = Reader.Next(Tag, Binding);
            if (Read == TStatus::End && !CutShort) return;
            // Named only when something is wrong with it.
            const size_t Number = M.Bindings.size() + 1;
            const auto Which = [Number] { return "binding " + std::to_string(Number); };
            if (Read == TStatus::End || Read == TStatus::Truncated) {
                const std::string Truncated = "truncated after " + Count(M.Bindings.size(), "binding", "bindings");
                // Within a list that ends where it says it does, the binding
                // that claims more is the fault, as the bytes show it.
                if (Read == TStatus::End || CutShort) return Fail(Truncated);
                return Fail(Truncated + ": " +
                            LongerThanLeft(Which(), static_cast<uint8_t>(List[List.size() - Left]), Left, "the variable-bindings"));
            }
            if (Read == TStatus::Malformed || Tag != ber::Sequence) return Fail(Which() + " is not a SEQUENCE");
            TBerReader Pair(Binding);
            std::string_view Name, Value;
            uint8_t NameTag = 0;
            TBinding& Read1 = M.Bindings.emplace_back();
            const TStatus NameRead = Pair.Next(NameTag, Name);
            const size_t ValueLeft = Pair.Left();
            const TStatus ValueRead = NameRead == TStatus::Ok ? Pair.Next(Read1.Tag, Value) : NameRead;
            if (NameRead != TStatus::Ok || NameTag != ber::ObjectId || ValueRead != TStatus::Ok || Pair.Left() != 0) {
                M.Bindings.pop_back();
                // An identifier, even where the reader stopped before it took it.
                const auto TagAt = [&](size_t Left) { return static_cast<uint8_t>(Binding[Binding.size() - Left]); };
                if (NameRead == TStatus::Truncated)
                    return Fail(LongerThanLeft(Which() + "'s name", TagAt(Binding.size()), Binding.size(), Which()));
                if (NameRead == TStatus::Ok && NameTag == ber::ObjectId && ValueRead == TStatus::Truncated)
                    return Fail(LongerThanLeft(Which() + "'s value", TagAt(ValueLeft), ValueLeft, Which()));
                return Fail(Which() + " is not a name and one value");
            }
            Read1.Contents = Value;
            Read1.ContentsAt = At(Value);
            if (!BerOidArcs(Name, Read1.Name)) Fail(Which() + "'s name is not a valid OBJECT IDENTIFIER");
            if (const std::string Wrong = ValueProblem(Read1); !Wrong.empty()) Fail(Which() + "'s value is " + Wrong);
            if (!Read1.Break.empty()) Break(Which() + "'s value, " + TypeName(Read1.Tag) + ", is " + Read1.Break);
        }
    }

    // What is wrong with a binding's value, reading it by its type; empty
    // when nothing is.
    std::string ValueProblem(TBinding& Binding) const {
        const std::string Wrong = ReadValue(Binding);
        const bool Exception = Binding.Tag >= ber::NoSuchObject && Binding.Tag <= ber::EndOfMibView;
        if (Wrong.empty() && M.Version == 0 && (Binding.Tag == ber::Counter64 || Exception))
            return "a " + TypeName(Binding.Tag) + ", which SNMPv1 does not have";
        return Wrong;
    }

    // Reads a value by its type into Binding, setting Valid and any rule its
    // encoding breaks; what is wrong with it, or empty.
    static std::string ReadValue(TBinding& Binding) {
        const std::string_view Contents = Binding.Contents;
        // The words of what is wrong are made only when something is.
        const auto Check = [&Binding](bool Valid, auto Otherwise) {
            Binding.Valid = Valid;
            return Valid ? std::string() : std::string(Otherwise());
        };
        const auto Number = [&](bool Valid, bool Unsigned, auto Otherwise) {
            if (Valid) Binding.Break = IntegerBreak(Contents, Unsigned);
            return Check(Valid, Otherwise);
        };
        const auto Words = [](const char* Text) { return [Text] { return Text; }; };
        switch (Binding.Tag) {
            case ber::Integer: return Number(Integer32(Contents, Binding.Signed), false, Words("a malformed INTEGER"));
            case ber::OctetString:
            case ber::Opaque: return Check(true, Words(""));
            case ber::Null: return Check(Contents.empty(), Words("a NULL with contents"));
            case ber::ObjectId:
                return Check(BerOidArcs(Contents, Binding.Arcs), Words("a malformed OBJECT IDENTIFIER"));
            case ber::IpAddress: return Check(Contents.size() == 4, Words("an IpAddress that is not four bytes long"));
            case ber::Counter32:
            case ber::Gauge32:
            case ber::TimeTicks:
                return Number(BerUnsigned(Contents, 32, Binding.Unsigned), true,
                              [&] { return "malformed " + TypeName(Binding.Tag); });
            case ber::Counter64:
                return Number(BerUnsigned(Contents, 64, Binding.Unsigned), true, Words("a malformed Counter64"));
            case ber::NoSuchObject:
            case ber::NoSuchInstance:
            case ber::EndOfMibView:
                return Check(Contents.empty(), [&] { return "a " + TypeName(Binding.Tag) + " with contents"; });
            default: break;
        }
        if (Binding.Tag & 0x20) return "constructed (" + HexByte(Binding.Tag) + "), which no SNMP value is";
        if (Binding.Tag == ber::Boolean) return "a BOOLEAN, which SNMP does not have";
        return "of unknown type " + HexByte(Binding.Tag);
    }

    // Fails when a reader of a SEQUENCE's fields has more after the last.
    void NoMore(const TBerReader& Reader, const char* What) {
        if (Reader.Left() != 0) Fail(std::string(What) + " holds more than its fields");
    }

    void HeaderData(TBerReader& Message) {
        std::string_view Global, Flags;
        if (!Field(Message, {ber::Sequence, "its header data", "its header data is not a SEQUENCE", ""}, Global)) return;
        TBerReader Reader(Global);
        IntegerField(Reader, {ber::Integer, "its message id", "its message id is not an INTEGER",
                              "its message id is malformed", 0}, M.V3.MessageId);
        IntegerField(Reader, {ber::Integer, "its maximum size", "its maximum size is not an INTEGER",
                              "its maximum size is malformed", SmallestMaxSize}, M.V3.MaxSize);
        if (Field(Reader, {ber::OctetString, "its flags", "its flags are not an OCTET STRING", ""}, Flags)) {
            if (Flags.size() != 1) Fail("its flags are not one octet");
            if (!Flags.empty()) M.V3.Flags = static_cast<uint8_t>(Flags[0]);
            if ((M.V3.Flags & (v3flag::Auth | v3flag::Priv)) == v3flag::Priv)
                Fail("its flags ask for privacy without authentication, which SNMPv3 does not allow");
        }
        IntegerField(Reader, {ber::Integer, "its security model", "its security model is not an INTEGER",
                              "its security model is malformed", 1}, M.V3.SecurityModel);
        NoMore(Reader, "its header data");
    }

    void UserSecurity(std::string_view Security) {
        TBerReader Outer(Security);
        std::string_view Parameters;
        if (!Field(Outer, {ber::Sequence, "its security parameters", "its security parameters are not a SEQUENCE", ""},
                   Parameters))
            return;
        NoMore(Outer, "its security parameters");
        TBerReader Reader(Parameters);
        TV3Header& V3 = M.V3;
        StringField(Reader, {ber::OctetString, "its engine id", "its engine id is not an OCTET STRING", ""}, V3.EngineId);
        IntegerField(Reader, {ber::Integer, "its engine boots", "its engine boots are not an INTEGER",
                              "its engine boots are malformed", 0}, V3.EngineBoots);
        IntegerField(Reader, {ber::Integer, "its engine time", "its engine time is not an INTEGER",
                              "its engine time is malformed", 0}, V3.EngineTime);
        std::string_view User;
        if (Field(Reader, {ber::OctetString, "its user name", "its user name is not an OCTET STRING", ""}, User)) {
            V3.UserName = User;
            M.CommunityAt = At(User);
        }
        if (V3.UserName.size() > LongestUserName)
            Break("its user name is " + std::to_string(V3.UserName.size()) + " octets long, more than " +
                  std::to_string(LongestUserName));
        std::string_view Auth;
        if (Field(Reader, {ber::OctetString, "its authentication parameters",
                           "its authentication parameters are not an OCTET STRING", ""}, Auth)) {
            V3.AuthParameters = Auth;
            V3.AuthOffset = static_cast<size_t>(Auth.data() - Datagram.data());
        }
        StringField(Reader, {ber::OctetString, "its privacy parameters",
                             "its privacy parameters are not an OCTET STRING", ""}, V3.PrivParameters);
        NoMore(Reader, "its security parameters");
    }

    void ScopedPdu(std::string_view Scoped) {
        TBerReader Reader(Scoped);
        StringField(Reader, {ber::OctetString, "its context engine id", "its context engine id is not an OCTET STRING", ""},
                    M.V3.ContextEngineId);
        StringField(Reader, {ber::OctetString, "its context name", "its context name is not an OCTET STRING", ""},
                    M.V3.ContextName);
        Pdu(Reader);
        if (Reader.Left() != 0) Fail("bytes follow the PDU inside the scoped PDU");
    }

    // SNMPv3: the header data, the user-based security parameters, and the
    // scoped PDU, unless it is encrypted.
    void V3(TBerReader& Message) {
        HeaderData(Message);
        std::string_view Security;
        if (Field(Message, {ber::OctetString, "its security parameters",
                            "its security parameters are not an OCTET STRING", ""}, Security) &&
            M.V3.SecurityModel == 3)
            UserSecurity(Security);
        if ((M.V3.Flags & v3flag::Priv) != 0) {
            StringField(Message, {ber::OctetString, "its encrypted PDU", "its encrypted PDU is not an OCTET STRING", ""},
                        M.V3.EncryptedPdu);
            M.Encrypted = true;
            return;
        }
        std::string_view Scoped;
        if (Field(Message, {ber::Sequence, "its scoped PDU", "its scoped PDU is not a SEQUENCE", ""}, Scoped))
            ScopedPdu(Scoped);
    }
};

}  // namespace

TSnmpMessage DecodeMessage(std::string_view Datagram) {
    TSnmpMessage M;
    TDecoder(M, Datagram).Message();
    if (!M.HasVersion && M.Problem.empty()) M.Problem = "not an SNMP message";
    return M;
}

bool ReadWhole(const TSnmpMessage& Message) {
    return Message.Verdict == TVerdict::WellFormed || (Message.Verdict == TVerdict::Broken && Message.ValueRulesOnly);
}

bool DecodeScopedPdu(TSnmpMessage& Message, std::string_view Plaintext) {
    return TDecoder(Message, {}).DecryptedScopedPdu(Plaintext);
}

bool MayAskAnAnswer(std::string_view Datagram) {
    uint8_t Tag = 0;
    std::string_view Message, Version, Community;
    if (TBerReader(Datagram).Next(Tag, Message) != TBerReader::TStatus::Ok || Tag != ber::Sequence) return false;
    TBerReader Items(Message);
    int64_t Number = -1;
    if (Items.Next(Tag, Version) != TBerReader::TStatus::Ok || Tag != ber::Integer || !BerSigned(Version, Number))
        return false;
    if (Number == 3) return true;
    return Items.Next(Tag, Community) == TBerReader::TStatus::Ok && Items.PeekTag(Tag) && Tag == pdu::InformRequest;
}

std::string InformResponse(const TSnmpMessage& Message) {
    if (!ReadWhole(Message) || !Message.HasPdu || Message.PduTag != pdu::InformRequest ||
        (Message.Version != 0 && Message.Version != 1))
        return {};
    return BerEncode(ber::Sequence, BerEncodeInteger(Message.Version) + BerEncode(ber::OctetString, Message.Community) +
                                        ResponsePdu(Message));
}

std::string ResponsePdu(const TSnmpMessage& Message) {
    std::string Bindings;
    for (const TBinding& Binding : Message.Bindings)
        Bindings += BerEncode(ber::Sequence, BerEncodeOid(Binding.Name) + BerEncode(Binding.Tag, Binding.Contents));
    return BerEncode(pdu::Response, BerEncodeInteger(Message.RequestId) + BerEncodeInteger(0) + BerEncodeInteger(0) +
                                        BerEncode(ber::Sequence, Bindings));
}

std::string PduName(uint8_t Tag) {
    switch (Tag) {
        case pdu::GetRequest: return "GetRequest";
        case pdu::GetNextRequest: return "GetNextRequest";
        case pdu::Response: return "Response";
        case pdu::SetRequest: return "SetRequest";
        case pdu::TrapV1:
        case pdu::TrapV2: return "Trap";
        case pdu::GetBulkRequest: return "GetBulkRequest";
        case pdu::InformRequest: return "InformRequest";
        case pdu::Report: return "Report";
        default: return {};
    }
}

std::string TypeName(uint8_t Tag) {
    switch (Tag) {
        case ber::Integer: return "INTEGER";
        case ber::OctetString: return "OCTET STRING";
        case ber::Null: return "NULL";
        case ber::ObjectId: return "OBJECT IDENTIFIER";
        case ber::IpAddress: return "IpAddress";
        case ber::Counter32: return "Counter32";
        case ber::Gauge32: return "Gauge32";
        case ber::TimeTicks: return "TimeTicks";
        case ber::Opaque: return "Opaque";
        case ber::Counter64: return "Counter64";
        case ber::NoSuchObject: return "noSuchObject";
        case ber::NoSuchInstance: return "noSuchInstance";
        case ber::EndOfMibView: return "endOfMibView";
        default: return {};
    }
}

std::string LongerThanLeft(const std::string& Subject, uint8_t Tag, size_t Left, const std::string& Within) {
    return Subject + " (tag " + HexByte(Tag) + ") says it is longer than the " + Counted(Left) +
           (Left == 1 ? " byte left in " : " bytes left in ") + Within;
}

}  // namespace kerrowan
