#include "snmp/SnmpMessage.h"

#include "asn1/BerReader.h"
#include "base/Hex.h"
#include "asn1/BerWriter.h"

namespace kerrowan {
namespace {

using TStatus = TBerReader::TStatus;
using TVerdict = TSnmpMessage::TVerdict;

std::string Count(size_t Number, const char* One, const char* Many) {
    return std::to_string(Number) + " " + (Number == 1 ? One : Many);
}

// An INTEGER that SNMP keeps in 32 bits (Integer32).
bool Integer32(std::string_view Contents, int64_t& Value) {
    return BerSigned(Contents, Value) && Value >= INT32_MIN && Value <= INT32_MAX;
}

// One field of a PDU header: what it must be, and the words for it being
// something else.
struct TField {
    uint8_t Tag;
    const char* WrongType;
    const char* Malformed;  // its contents are not a valid value of its type
};

// Reads a message into M, keeping the first thing found wrong.
class TDecoder {
public:
    explicit TDecoder(TSnmpMessage& M) : M(M) {}

    void Message(std::string_view Datagram) {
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

private:
    TSnmpMessage& M;

    void Fail(std::string Problem) {
        if (M.Verdict != TVerdict::WellFormed) return;
        M.Verdict = TVerdict::Broken;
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
        if (Field(Reader, Expected, Contents) && !Integer32(Contents, Value)) Fail(Expected.Malformed);
    }

    void StringField(TBerReader& Reader, const TField& Expected, std::string& Value) {
        std::string_view Contents;
        if (Field(Reader, Expected, Contents)) Value = Contents;
    }

    // A field that is checked but not kept.
    void SkipField(TBerReader& Reader, const TField& Expected) {
        std::string_view Ignored;
        Field(Reader, Expected, Ignored);
    }

    void Community(TBerReader& Header) {
        StringField(Header, {ber::OctetString, "the community is not an OCTET STRING", ""}, M.Community);
        Pdu(Header);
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
        TBerReader::TStatus BindingsRead = TStatus::Ok;
        std::string_view Bindings;
        if (M.PduTag == pdu::TrapV1) {
            std::string_view Enterprise, Agent, Stamp;
            if (Field(Pdu, {ber::ObjectId, "the enterprise is not an OBJECT IDENTIFIER", ""}, Enterprise) &&
                !BerOidArcs(Enterprise, M.Enterprise))
                Fail("the enterprise is not a valid OBJECT IDENTIFIER");
            if (Field(Pdu, {ber::IpAddress, "the agent address is not an IpAddress", ""}, Agent)) {
                M.AgentAddress = Agent;
                if (Agent.size() != 4) Fail("the agent address is not four bytes long");
            }
            IntegerField(Pdu, {ber::Integer, "the generic-trap number is not an INTEGER",
                               "the generic-trap number is a malformed INTEGER"}, M.GenericTrap);
            IntegerField(Pdu, {ber::Integer, "the specific-trap number is not an INTEGER",
                               "the specific-trap number is a malformed INTEGER"}, M.SpecificTrap);
            if (Field(Pdu, {ber::TimeTicks, "the time-stamp is not TimeTicks", ""}, Stamp) &&
                !BerUnsigned(Stamp, 32, M.TimeStamp))
                Fail("the time-stamp is malformed TimeTicks");
        } else {
            IntegerField(Pdu, {ber::Integer, "the request-id is not an INTEGER", "the request-id is a malformed INTEGER"},
                         M.RequestId);
            IntegerField(Pdu, {ber::Integer, "the error-status is not an INTEGER",
                               "the error-status is a malformed INTEGER"}, M.ErrorStatus);
            IntegerField(Pdu, {ber::Integer, "the error-index is not an INTEGER", "the error-index is a malformed INTEGER"},
                         M.ErrorIndex);
        }
        uint8_t ListTag = 0;
        BindingsRead = Pdu.Next(ListTag, Bindings);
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
            const TStatus Read = Reader.Next(Tag, Binding);
            if (Read == TStatus::End && !CutShort) return;
            if (Read == TStatus::End || Read == TStatus::Truncated)
                return Fail("truncated after " + Count(M.Bindings.size(), "binding", "bindings"));
            const std::string Which = "binding " + std::to_string(M.Bindings.size() + 1);
            if (Read == TStatus::Malformed || Tag != ber::Sequence) return Fail(Which + " is not a SEQUENCE");
            TBerReader Pair(Binding);
            std::string_view Name, Value;
            uint8_t NameTag = 0;
            TBinding& Read1 = M.Bindings.emplace_back();
            const TStatus NameRead = Pair.Next(NameTag, Name);
            const TStatus ValueRead = NameRead == TStatus::Ok ? Pair.Next(Read1.Tag, Value) : NameRead;
            if (NameRead != TStatus::Ok || NameTag != ber::ObjectId || ValueRead != TStatus::Ok || Pair.Left() != 0) {
                M.Bindings.pop_back();
                return Fail(Which + " is not a name and one value");
            }
            Read1.Contents = Value;
            if (!BerOidArcs(Name, Read1.Name)) Fail(Which + "'s name is not a valid OBJECT IDENTIFIER");
            if (const std::string Wrong = ValueProblem(Read1); !Wrong.empty()) Fail(Which + "'s value is " + Wrong);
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

    // Reads a value by its type into Binding, setting Valid; what is wrong
    // with it, or empty.
    static std::string ReadValue(TBinding& Binding) {
        const std::string_view Contents = Binding.Contents;
        const std::string Type = TypeName(Binding.Tag);
        const auto Check = [&Binding](bool Valid, std::string Otherwise) {
            Binding.Valid = Valid;
            return Valid ? std::string() : Otherwise;
        };
        switch (Binding.Tag) {
            case ber::Integer: return Check(Integer32(Contents, Binding.Signed), "a malformed INTEGER");
            case ber::OctetString:
            case ber::Opaque: return Check(true, "");
            case ber::Null: return Check(Contents.empty(), "a NULL with contents");
            case ber::ObjectId: return Check(BerOidArcs(Contents, Binding.Arcs), "a malformed OBJECT IDENTIFIER");
            case ber::IpAddress: return Check(Contents.size() == 4, "an IpAddress that is not four bytes long");
            case ber::Counter32:
            case ber::Gauge32:
            case ber::TimeTicks: return Check(BerUnsigned(Contents, 32, Binding.Unsigned), "malformed " + Type);
            case ber::Counter64: return Check(BerUnsigned(Contents, 64, Binding.Unsigned), "a malformed Counter64");
            case ber::NoSuchObject:
            case ber::NoSuchInstance:
            case ber::EndOfMibView: return Check(Contents.empty(), "a " + Type + " with contents");
            default: break;
        }
        if (Binding.Tag & 0x20) return "constructed (" + HexByte(Binding.Tag) + "), which no SNMP value is";
        if (Binding.Tag == ber::Boolean) return "a BOOLEAN, which SNMP does not have";
        return "of unknown type " + HexByte(Binding.Tag);
    }

    // SNMPv3: the header data, the user-based security parameters, and the
    // scoped PDU, unless it is encrypted.
    void V3(TBerReader& Message) {
        std::string_view Global, Security, Flags;
        int64_t MaxSize = 0;
        if (Field(Message, {ber::Sequence, "its header data is not a SEQUENCE", ""}, Global)) {
            TBerReader Reader(Global);
            IntegerField(Reader, {ber::Integer, "its message id is not an INTEGER", "its message id is malformed"},
                         M.V3.MessageId);
            IntegerField(Reader, {ber::Integer, "its maximum size is not an INTEGER", "its maximum size is malformed"},
                         MaxSize);
            if (Field(Reader, {ber::OctetString, "its flags are not an OCTET STRING", ""}, Flags)) {
                if (Flags.size() != 1) Fail("its flags are not one octet");
                if (!Flags.empty()) M.V3.Flags = static_cast<uint8_t>(Flags[0]);
            }
            IntegerField(Reader, {ber::Integer, "its security model is not an INTEGER",
                                  "its security model is malformed"}, M.V3.SecurityModel);
        }
        if (Field(Message, {ber::OctetString, "its security parameters are not an OCTET STRING", ""}, Security) &&
            M.V3.SecurityModel == 3) {
            TBerReader Outer(Security);
            std::string_view Parameters;
            if (Field(Outer, {ber::Sequence, "its security parameters are not a SEQUENCE", ""}, Parameters)) {
                TBerReader Reader(Parameters);
                StringField(Reader, {ber::OctetString, "its engine id is not an OCTET STRING", ""}, M.V3.EngineId);
                IntegerField(Reader, {ber::Integer, "its engine boots are not an INTEGER",
                                      "its engine boots are malformed"}, M.V3.EngineBoots);
                IntegerField(Reader, {ber::Integer, "its engine time is not an INTEGER",
                                      "its engine time is malformed"}, M.V3.EngineTime);
                StringField(Reader, {ber::OctetString, "its user name is not an OCTET STRING", ""}, M.V3.UserName);
                SkipField(Reader, {ber::OctetString, "its authentication parameters are not an OCTET STRING", ""});
                SkipField(Reader, {ber::OctetString, "its privacy parameters are not an OCTET STRING", ""});
            }
        }
        if ((M.V3.Flags & 2) != 0) {
            SkipField(Message, {ber::OctetString, "its encrypted PDU is not an OCTET STRING", ""});
            M.Encrypted = true;
            return;
        }
        std::string_view Scoped;
        if (!Field(Message, {ber::Sequence, "its scoped PDU is not a SEQUENCE", ""}, Scoped)) return;
        TBerReader Reader(Scoped);
        SkipField(Reader, {ber::OctetString, "its context engine id is not an OCTET STRING", ""});
        SkipField(Reader, {ber::OctetString, "its context name is not an OCTET STRING", ""});
        Pdu(Reader);
        if (Reader.Left() != 0) Fail("bytes follow the PDU inside the scoped PDU");
    }
};

}  // namespace

TSnmpMessage DecodeMessage(std::string_view Datagram) {
    TSnmpMessage M;
    TDecoder(M).Message(Datagram);
    if (!M.HasVersion && M.Problem.empty()) M.Problem = "not an SNMP message";
    return M;
}

std::string InformResponse(const TSnmpMessage& Message) {
    if (Message.Verdict != TVerdict::WellFormed || !Message.HasPdu || Message.PduTag != pdu::InformRequest ||
        (Message.Version != 0 && Message.Version != 1))
        return {};
    std::string Bindings;
    for (const TBinding& Binding : Message.Bindings)
        Bindings += BerEncode(ber::Sequence, BerEncodeOid(Binding.Name) + BerEncode(Binding.Tag, Binding.Contents));
    const std::string Pdu = BerEncodeInteger(Message.RequestId) + BerEncodeInteger(0) + BerEncodeInteger(0) +
                            BerEncode(ber::Sequence, Bindings);
    return BerEncode(ber::Sequence, BerEncodeInteger(Message.Version) + BerEncode(ber::OctetString, Message.Community) +
                                        BerEncode(pdu::Response, Pdu));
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

}  // namespace kerrowan
