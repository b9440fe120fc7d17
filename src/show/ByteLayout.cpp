#include "show/ByteLayout.h"

#include <cstdio>

#include "asn1/BerReader.h"
#include "base/Hex.h"
#include "show/HonestText.h"
#include "show/ValueText.h"
#include "snmp/SnmpMessage.h"

namespace kerrowan {
namespace {

// What an item is, from where it stands in an SNMP message.
enum class TRole {
    Message,
    Version,
    Community,
    V3Header,
    V3HeaderField,
    SecurityParameters,
    UsmParameters,
    SecurityField,
    ScopedPdu,
    ScopedField,
    Pdu,
    PduField,
    Bindings,
    Binding,
    BindingField,
    Other,
};

std::string PlainNumber(std::string_view Contents) {
    int64_t Value = 0;
    return BerSigned(Contents, Value) ? std::to_string(Value) : "not a number";
}

// A primitive item's value in a few words, by its type.
std::string ValueWords(uint8_t Tag, std::string_view Contents) {
    uint64_t Unsigned = 0;
    std::vector<uint32_t> Arcs;
    switch (Tag) {
        case ber::Integer: return "INTEGER " + PlainNumber(Contents);
        case ber::OctetString: return "OCTET STRING " + ShowBytes(std::string(Contents));
        case ber::Null: return "NULL";
        case ber::ObjectId: return BerOidArcs(Contents, Arcs) ? NamedOid(Arcs) : "OBJECT IDENTIFIER, broken";
        case ber::IpAddress: return "IpAddress " + DottedAddress(std::string(Contents));
        case ber::Counter32:
        case ber::Gauge32:
        case ber::TimeTicks:
        case ber::Counter64: {
            const char* Names[] = {"Counter32", "Gauge32", "TimeTicks"};
            const std::string Name = Tag == ber::Counter64 ? "Counter64" : Names[Tag - ber::Counter32];
            const unsigned Bits = Tag == ber::Counter64 ? 64 : 32;
            return Name + " " + (BerUnsigned(Contents, Bits, Unsigned) ? std::to_string(Unsigned) : "not a number");
        }
        case ber::Opaque: return "Opaque, " + std::to_string(Contents.size()) + " bytes";
        case ber::NoSuchObject: return "noSuchObject";
        case ber::NoSuchInstance: return "noSuchInstance";
        case ber::EndOfMibView: return "endOfMibView";
        default: return "an item of tag " + HexByte(Tag) + ", " + std::to_string(Contents.size()) + " bytes";
    }
}

std::string VersionWords(std::string_view Contents) {
    int64_t Version = -1;
    BerSigned(Contents, Version);
    const char* Name = Version == 0 ? " (SNMPv1)" : Version == 1 ? " (SNMPv2c)" : Version == 3 ? " (SNMPv3)" : "";
    return "version " + PlainNumber(Contents) + Name;
}

class TWalk {
public:
    TWalk(std::string_view Whole, TByteLayout& Layout) : Whole(Whole), Layout(Layout) {}

    // The items of Data, at Depth, each named by Role and its place.
    void Items(std::string_view Data, int Depth, TRole Role, uint8_t PduTag) {
        TBerReader Reader(Data);
        for (size_t Index = 0; !Layout.Stopped && Reader.Left() > 0; ++Index) {
            const size_t Start = Offset(Data) + (Data.size() - Reader.Left());
            uint8_t Tag = 0;
            std::string_view Contents;
            switch (Reader.Next(Tag, Contents)) {
                case TBerReader::TStatus::Ok: break;
                case TBerReader::TStatus::End: return;
                case TBerReader::TStatus::Malformed:
                    Stop(Start, "no BER identifier and length that SNMP has stand here");
                    return;
                case TBerReader::TStatus::Truncated:
                    Stop(Start, "the item here (tag " + HexByte(Tag) + ") says it is longer than the " +
                                    std::to_string(Whole.size() - Start) + " bytes left");
                    return;
            }
            Item(Start, Tag, Contents, Depth, ChildRole(Role, Index, Tag), Index, PduTag);
        }
    }

private:
    std::string_view Whole;
    TByteLayout& Layout;
    bool V3 = false;

    size_t Offset(std::string_view Part) const { return static_cast<size_t>(Part.data() - Whole.data()); }

    void Stop(size_t At, std::string Reason) {
        Layout.Stopped = true;
        Layout.StopOffset = At;
        Layout.StopReason = std::move(Reason);
    }

    TRole ChildRole(TRole Parent, size_t Index, uint8_t Tag) const {
        switch (Parent) {
            case TRole::Message:
                if (Index == 0) return TRole::Version;
                if (V3) return Index == 1 ? TRole::V3Header : Index == 2 ? TRole::SecurityParameters : TRole::ScopedPdu;
                return Index == 1 ? TRole::Community : TRole::Pdu;
            case TRole::V3Header: return TRole::V3HeaderField;
            case TRole::SecurityParameters: return TRole::UsmParameters;
            case TRole::UsmParameters: return TRole::SecurityField;
            case TRole::ScopedPdu: return Index < 2 ? TRole::ScopedField : TRole::Pdu;
            case TRole::Pdu: return (Tag & 0x20) != 0 ? TRole::Bindings : TRole::PduField;
            case TRole::Bindings: return TRole::Binding;
            case TRole::Binding: return TRole::BindingField;
            default: return TRole::Other;
        }
    }

    std::string Name(TRole Role, size_t Index, uint8_t Tag, std::string_view Contents, uint8_t PduTag) const {
        static const char* const V3Fields[] = {"msgID", "msgMaxSize", "msgFlags", "msgSecurityModel"};
        static const char* const SecurityFields[] = {"msgAuthoritativeEngineID", "msgAuthoritativeEngineBoots",
                                                     "msgAuthoritativeEngineTime", "msgUserName",
                                                     "msgAuthenticationParameters", "msgPrivacyParameters"};
        static const char* const TrapFields[] = {"enterprise", "agent-addr", "generic-trap", "specific-trap", "time-stamp"};
        static const char* const PduFields[] = {"request-id", "error-status", "error-index"};
        const auto Field = [&](const char* const* Names, size_t Count) {
            return std::string(Index < Count ? Names[Index] : "more") + ": " + ValueWords(Tag, Contents);
        };
        switch (Role) {
            case TRole::Message: return "SNMP message";
            case TRole::Version: return VersionWords(Contents);
            case TRole::Community: return "community " + ShowBytes(std::string(Contents));
            case TRole::V3Header: return "msgGlobalData";
            case TRole::V3HeaderField: return Field(V3Fields, 4);
            case TRole::SecurityParameters: return "msgSecurityParameters, their items within";
            case TRole::UsmParameters: return "UsmSecurityParameters";
            case TRole::SecurityField: return Field(SecurityFields, 6);
            case TRole::ScopedPdu:
                return Tag == ber::OctetString ? "encryptedPDU, " + std::to_string(Contents.size()) + " bytes" : "scopedPDU";
            case TRole::ScopedField: return std::string(Index == 0 ? "contextEngineID: " : "contextName: ") + ValueWords(Tag, Contents);
            case TRole::Pdu: {
                const std::string Kind = PduName(Tag);
                return "PDU " + (Kind.empty() ? std::string("of unknown kind") : Kind) + " (" + HexByte(Tag) + ")";
            }
            case TRole::PduField:
                return PduTag == pdu::TrapV1 ? Field(TrapFields, 5) : Field(PduFields, 3);
            case TRole::Bindings: return "variable-bindings";
            case TRole::Binding: return "binding " + std::to_string(Index + 1);
            case TRole::BindingField:
                return std::string(Index == 0 ? "name: " : Index == 1 ? "value: " : "more: ") + ValueWords(Tag, Contents);
            default: return (Tag & 0x20) != 0 ? "constructed, tag " + HexByte(Tag) : ValueWords(Tag, Contents);
        }
    }

    void Item(size_t Start, uint8_t Tag, std::string_view Contents, int Depth, TRole Role, size_t Index, uint8_t PduTag) {
        if (Role == TRole::Version) {
            int64_t Version = -1;
            V3 = BerSigned(Contents, Version) && Version == 3;
        }
        if (Role == TRole::Pdu) PduTag = Tag;
        const size_t Inside = Offset(Contents);
        Layout.Items.push_back({Start, Inside - Start, Contents.size(), Tag, Depth, Name(Role, Index, Tag, Contents, PduTag)});
        // The security parameters are BER within an OCTET STRING.
        if ((Tag & 0x20) != 0 || (Role == TRole::SecurityParameters && Tag == ber::OctetString))
            Items(Contents, Depth + 1, Role, PduTag);
    }
};

}  // namespace

std::string TByteItem::Line() const {
    char Place[32];
    std::snprintf(Place, sizeof Place, "0x%04zX %02X %zu: ", Offset, static_cast<unsigned>(Tag), Length);
    return Place + What;
}

std::string TByteLayout::StopLine() const {
    if (!Stopped) return {};
    char Place[32];
    std::snprintf(Place, sizeof Place, "0x%04zX", StopOffset);
    return std::string("Reading stopped at ") + Place + ": " + StopReason;
}

namespace {

TByteLayout LayOut(std::string_view Datagram) {
    TByteLayout Layout;
    TBerReader Reader(Datagram);
    uint8_t Tag = 0;
    std::string_view Contents;
    const TBerReader::TStatus Status = Reader.Next(Tag, Contents);
    if (Status == TBerReader::TStatus::End) {
        Layout.Stopped = true;
        Layout.StopReason = "the datagram is empty";
        return Layout;
    }
    // The first byte says first whether this is SNMP at all, before
    // whatever length follows it is believed.
    const uint8_t First = static_cast<uint8_t>(Datagram[0]);
    if (Status != TBerReader::TStatus::Ok || Tag != ber::Sequence) {
        Layout.Stopped = true;
        Layout.StopReason = First != ber::Sequence ? "an SNMP message begins with a SEQUENCE (0x30), not " + HexByte(First)
                            : Status == TBerReader::TStatus::Truncated
                                ? "the message says it is longer than the " + std::to_string(Datagram.size()) + " bytes that came"
                                : "no BER identifier and length that SNMP has stand here";
        if (First != ber::Sequence || Status != TBerReader::TStatus::Truncated) return Layout;
    }
    TWalk Walk(Datagram, Layout);
    const size_t Inside = static_cast<size_t>(Contents.data() - Datagram.data());
    Layout.Items.push_back({0, Inside, Contents.size(), Tag, 0, "SNMP message"});
    Walk.Items(Contents, 1, TRole::Message, 0);
    if (!Layout.Stopped && Reader.Left() > 0) {
        Layout.Stopped = true;
        Layout.StopOffset = Datagram.size() - Reader.Left();
        Layout.StopReason = std::to_string(Reader.Left()) + " bytes follow the message";
    }
    return Layout;
}

}  // namespace

TByteLayout LayOutBytes(std::string_view Datagram) {
    TByteLayout Layout = LayOut(Datagram);
    if (Layout.Stopped) Layout.StopCount = Datagram.size() - std::min(Layout.StopOffset, Datagram.size());
    return Layout;
}

std::string HexDump(std::string_view Datagram) {
    std::string Dump;
    Dump.reserve((Datagram.size() / 16 + 1) * (HexDumpRow + 1));
    for (size_t Row = 0; Row < Datagram.size(); Row += 16) {
        char Line[HexDumpRow + 2];
        int At = std::snprintf(Line, sizeof Line, "%04zX  ", Row);
        for (size_t Column = 0; Column < 16; ++Column) {
            if (Row + Column < Datagram.size())
                At += std::snprintf(Line + At, sizeof Line - static_cast<size_t>(At), "%02X ",
                                    static_cast<unsigned>(static_cast<uint8_t>(Datagram[Row + Column])));
            else
                At += std::snprintf(Line + At, sizeof Line - static_cast<size_t>(At), "   ");
            if (Column == 7) Line[At++] = ' ';
        }
        Line[At++] = ' ';
        for (size_t Column = 0; Column < 16; ++Column) {
            const uint8_t Byte = Row + Column < Datagram.size() ? static_cast<uint8_t>(Datagram[Row + Column]) : ' ';
            Line[At++] = Byte >= 0x20 && Byte < 0x7F ? static_cast<char>(Byte) : Row + Column < Datagram.size() ? '.' : ' ';
        }
        Dump.append(Line, static_cast<size_t>(At)).append("\n");
    }
    return Dump;
}

std::vector<std::pair<size_t, size_t>> HexDumpRanges(size_t From, size_t Count) {
    std::vector<std::pair<size_t, size_t>> Ranges;
    // A byte's hex in its row: after the offset and two spaces, three
    // characters each, one more space after the eighth.
    const auto Column = [](size_t Byte) { return 6 + Byte * 3 + (Byte >= 8 ? 1 : 0); };
    for (size_t At = From; At < From + Count;) {
        const size_t Row = At / 16, First = At % 16;
        const size_t Last = std::min<size_t>(15, First + (From + Count - At) - 1);
        const size_t Start = Row * (HexDumpRow + 1) + Column(First);
        Ranges.emplace_back(Start, Column(Last) + 2 - Column(First));
        At = (Row + 1) * 16;
    }
    return Ranges;
}

}  // namespace kerrowan
