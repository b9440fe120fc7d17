#include "snmp/TrapCheck.h"

#include <cstdint>
#include <string_view>

namespace kerrowan {
namespace {

// A strict BER walk over one stretch of bytes: definite lengths only, every
// item wholly inside the stretch. Every read goes through Next().
class TStrictReader {
public:
    explicit TStrictReader(std::string_view Data) : Data(Data) {}

    enum class TRead { Ok, End, Malformed, Truncated };

    // The next item's identifier and contents; for an item cut short, what
    // there is of its contents.
    TRead Next(uint8_t& Tag, std::string_view& Contents) {
        Contents = {};
        if (Data.empty()) return TRead::End;
        if (Data.size() < 2) return TRead::Truncated;
        Tag = static_cast<uint8_t>(Data[0]);
        if ((Tag & 0x1F) == 0x1F) return TRead::Malformed;  // no SNMP type needs a long tag
        size_t Length = static_cast<uint8_t>(Data[1]);
        size_t Header = 2;
        if (Length & 0x80) {
            const size_t Octets = Length & 0x7F;
            // 0x80 is the indefinite form, which BER for SNMP never uses;
            // more than four octets is no length a datagram can hold.
            if (Octets == 0 || Octets > 4) return TRead::Malformed;
            if (Data.size() < 2 + Octets) return TRead::Truncated;
            Length = 0;
            for (size_t Index = 0; Index < Octets; ++Index) Length = (Length << 8) | static_cast<uint8_t>(Data[2 + Index]);
            Header += Octets;
        }
        if (Data.size() - Header < Length) {
            Contents = Data.substr(Header);
            Data = {};
            return TRead::Truncated;
        }
        Contents = Data.substr(Header, Length);
        Data.remove_prefix(Header + Length);
        return TRead::Ok;
    }

    size_t Left() const { return Data.size(); }

private:
    std::string_view Data;
};

using TRead = TStrictReader::TRead;
using TKind = TTrapCheck::TKind;

constexpr uint8_t Sequence = 0x30;
constexpr uint8_t Integer = 0x02;
constexpr uint8_t OctetString = 0x04;
constexpr uint8_t ObjectId = 0x06;
constexpr uint8_t IpAddress = 0x40;
constexpr uint8_t TimeTicks = 0x43;
constexpr uint8_t TrapV1 = 0xA4;

std::string HexByte(uint8_t Byte) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    return std::string("0x") + Digits[Byte >> 4] + Digits[Byte & 0x0F];
}

TTrapCheck Other(std::string What) { return {TKind::OtherMessage, std::move(What)}; }
TTrapCheck Broken(std::string What) { return {TKind::BrokenTrap, std::move(What)}; }

// A small non-negative INTEGER's value, or -1.
int64_t SmallInteger(std::string_view Contents) {
    if (Contents.empty() || Contents.size() > 4 || (static_cast<uint8_t>(Contents[0]) & 0x80)) return -1;
    int64_t Value = 0;
    for (const char Byte : Contents) Value = (Value << 8) | static_cast<uint8_t>(Byte);
    return Value;
}

// What a message of another kind than an SNMPv1 trap is, from its version
// and PDU identifier.
TTrapCheck OtherPdu(int64_t Version, uint8_t Pdu) {
    const std::string Tag = " (PDU " + HexByte(Pdu) + ")";
    const std::string Label = Version == 1 ? "an SNMPv2c " : "an SNMPv1 ";
    switch (Pdu) {
        case 0xA7: return Other(Label + "Trap" + Tag);
        case 0xA6:
            return Other(Label + "InformRequest" + Tag +
                         ", whose sender waits for a response that this program does not send");
        case 0xA0: return Other(Label + "GetRequest" + Tag + ", a request");
        case 0xA1: return Other(Label + "GetNextRequest" + Tag + ", a request");
        case 0xA2: return Other(Label + "Response" + Tag);
        case 0xA3: return Other(Label + "SetRequest" + Tag + ", a request");
        case 0xA5: return Other(Label + "GetBulkRequest" + Tag + ", a request");
        case 0xA8: return Other(Label + "Report" + Tag);
        default: return Other(Label + "PDU of unknown kind" + Tag);
    }
}

// The fields of a Trap-PDU in their order, each with the identifier it must carry.
struct TField {
    const char* Name;
    uint8_t Tag;
};
constexpr TField TrapFields[] = {
    {"the enterprise is not an OBJECT IDENTIFIER", ObjectId},
    {"the agent address is not an IpAddress", IpAddress},
    {"the generic-trap number is not an INTEGER", Integer},
    {"the specific-trap number is not an INTEGER", Integer},
    {"the time-stamp is not TimeTicks", TimeTicks},
    {"the variable bindings are not a SEQUENCE", Sequence},
};

std::string Bindings(size_t Count) { return std::to_string(Count) + (Count == 1 ? " binding" : " bindings"); }

// CutShort: the list itself ends where the datagram does, before its length.
TTrapCheck CheckBindings(std::string_view List, bool CutShort) {
    TStrictReader Reader(List);
    size_t Count = 0;
    for (;;) {
        uint8_t Tag = 0;
        std::string_view Binding;
        const TRead Read = Reader.Next(Tag, Binding);
        if (Read == TRead::End) return CutShort ? Broken("truncated after " + Bindings(Count)) : TTrapCheck{};
        if (Read == TRead::Truncated) return Broken("truncated after " + Bindings(Count));
        if (Read == TRead::Malformed || Tag != Sequence)
            return Broken("binding " + std::to_string(Count + 1) + " is not a SEQUENCE");
        TStrictReader Pair(Binding);
        std::string_view Name, Value;
        uint8_t NameTag = 0, ValueTag = 0;
        const TRead NameRead = Pair.Next(NameTag, Name);
        const TRead ValueRead = NameRead == TRead::Ok ? Pair.Next(ValueTag, Value) : NameRead;
        if (NameRead != TRead::Ok || NameTag != ObjectId || ValueRead != TRead::Ok || Pair.Left() != 0)
            return Broken("binding " + std::to_string(Count + 1) + " is not a name and one value");
        ++Count;
    }
}

TTrapCheck CheckTrapPdu(std::string_view Pdu) {
    TStrictReader Reader(Pdu);
    std::string_view Contents;
    TRead Read = TRead::Ok;
    for (const TField& Field : TrapFields) {
        uint8_t Tag = 0;
        Read = Reader.Next(Tag, Contents);
        if (Read == TRead::Malformed || (Read == TRead::Ok && Tag != Field.Tag)) return Broken(Field.Name);
        if (Read != TRead::Ok && Field.Tag != Sequence) return Broken("truncated in its header");
        if (Tag == IpAddress && Contents.size() != 4) return Broken("the agent address is not four bytes long");
    }
    if (Read == TRead::End) return Broken("truncated in its header");
    if (Reader.Left() != 0) return Broken("bytes follow the variable bindings");
    return CheckBindings(Contents, Read == TRead::Truncated);
}

}  // namespace

TTrapCheck CheckTrap(const std::string& Datagram) {
    TStrictReader Outer(Datagram);
    uint8_t Tag = 0;
    std::string_view Message;
    const TRead Read = Outer.Next(Tag, Message);
    if (Read == TRead::End || Read == TRead::Malformed || Tag != Sequence) return Other("not an SNMP message");
    // What the message is comes first; a wrong outer length is worth naming
    // only for an SNMPv1 trap.
    TStrictReader Header(Message);
    std::string_view Version, Community, Pdu;
    uint8_t VersionTag = 0, CommunityTag = 0, PduTag = 0;
    if (Header.Next(VersionTag, Version) != TRead::Ok || VersionTag != Integer) return Other("not an SNMP message");
    const int64_t Number = SmallInteger(Version);
    if (Number == 3) return Other("an SNMPv3 message");
    if (Number != 0 && Number != 1) return Other("an SNMP message of unknown version " + std::to_string(Number));
    const bool V2c = Number == 1;
    const TRead CommunityRead = Header.Next(CommunityTag, Community);
    if (CommunityRead == TRead::Truncated || CommunityRead == TRead::End)
        return V2c ? Other("an SNMPv2c message, cut short") : Broken("truncated in its header");
    if (CommunityRead == TRead::Malformed || CommunityTag != OctetString)
        return V2c ? Other("an SNMPv2c message with no community") : Broken("the community is not an OCTET STRING");
    if (Header.Left() == 0) return V2c ? Other("an SNMPv2c message with no PDU") : Broken("truncated in its header");
    // The PDU's identifier tells what the message is, even when the rest is
    // cut short.
    PduTag = static_cast<uint8_t>(Message[Message.size() - Header.Left()]);
    if (V2c || PduTag != TrapV1) return OtherPdu(Number, PduTag);
    const TRead PduRead = Header.Next(PduTag, Pdu);
    if (PduRead == TRead::Malformed) return Broken("the PDU's length is malformed");
    if (PduRead == TRead::Truncated && Pdu.empty()) return Broken("truncated in its header");
    if (TTrapCheck Inner = CheckTrapPdu(Pdu); Inner.Kind != TKind::WellFormedTrap) return Inner;
    if (Read == TRead::Truncated) return Broken("its outer length goes beyond the datagram");
    if (PduRead == TRead::Truncated) return Broken("its PDU length goes beyond the message");
    if (Header.Left() != 0) return Broken("bytes follow the PDU inside the message");
    if (Outer.Left() != 0) return Broken(std::to_string(Outer.Left()) + " bytes follow the message");
    return {};
}

}  // namespace kerrowan
