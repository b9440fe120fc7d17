/*
 * Turns a datagram into a flat list of BER items in reading order, and the same bytes into a hex
 * dump whose text can be searched by byte range. LayOut reads the outer SEQUENCE itself and hands
 * its contents to the walk, which gives each item a role from its parent's role and its index
 * there; that role picks its words. The tree is carried by order and depth alone, so an item has
 * to be appended before those within it. The first fault the walk meets adds one stop item and
 * ends it. Offsets are pointer differences, so views must point into the caller's datagram.
 */
#include "show/ByteLayout.h"

#include <algorithm>
#include <climits>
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
    // What ChildRole gives below a role it has no rule for, and below Other itself, so whatever
    // nests under a field is named by its tag alone.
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
            // Indexed by the distance from Counter32, so these three tags must be consecutive, as
            // SNMP has them (0x41, 0x42, 0x43). Counter64 is 0x46, which would fall past the
            // table, and is named before the index is taken.
            const char* Names[] = {"Counter32", "Gauge32", "TimeTicks"};
            const std::string Name = Tag == ber::Counter64 ? "Counter64" : Names[Tag - ber::Counter32];
            const unsigned Bits = Tag == ber::Counter64 ? 64 : 32;
            return Name + " " + (BerUnsigned(Contents, Bits, Unsigned) ? std::to_string(Unsigned) : "not a number");
        }
        case ber::Opaque: return "Opaque, " + Counted(Contents.size()) + " bytes";
        case ber::NoSuchObject: return "noSuchObject";
        case ber::NoSuchInstance: return "noSuchInstance";
        case ber::EndOfMibView: return "endOfMibView";
        default: return "an item of tag " + HexByte(Tag) + ", " + Counted(Contents.size()) + " bytes";
    }
}

// Only 0, 1 and 3 get a name beside the number: contents of 01 give "version 1 (SNMPv2c)", while a
// 2 is shown bare.
std::string VersionWords(std::string_view Contents) {
    int64_t Version = -1;
    BerSigned(Contents, Version);
    const char* Name = Version == 0 ? " (SNMPv1)" : Version == 1 ? " (SNMPv2c)" : Version == 3 ? " (SNMPv3)" : "";
    return "version " + PlainNumber(Contents) + Name;
}

// The names of the fields of the headers, by their place.
constexpr const char* V3Fields[] = {"msgID", "msgMaxSize", "msgFlags", "msgSecurityModel"};
constexpr const char* SecurityFields[] = {"msgAuthoritativeEngineID", "msgAuthoritativeEngineBoots",
                                          "msgAuthoritativeEngineTime", "msgUserName",
                                          "msgAuthenticationParameters", "msgPrivacyParameters"};
constexpr const char* TrapFields[] = {"enterprise", "agent-addr", "generic-trap", "specific-trap", "time-stamp"};
constexpr const char* PduFields[] = {"request-id", "error-status", "error-index"};

// Count is taken from the table itself, so a name added there needs no change here. An index past
// its end gives "more": a PDU's fourth plain field, index 3 against three names, reads "more:
// ...".
template <size_t Count>
std::string FieldOf(const char* const (&Names)[Count], size_t Index) {
    return Index < Count ? Names[Index] : "more";
}

// How deep the constructed items within Contents nest below it, walked with
// a stack of readers of its own; up to where the bytes stop holding.
int NestedDepth(std::string_view Contents) {
    // The size of this stack is the depth. Contents of plain items alone give 1; contents with a
    // SEQUENCE that holds an INTEGER push one more reader and give 2.
    std::vector<TBerReader> Within{TBerReader(Contents)};
    size_t Deepest = 1;
    while (!Within.empty()) {
        uint8_t Tag = 0;
        std::string_view Inside;
        // The end of a level and a fault in it are treated alike: that level is dropped and its
        // parent, already past the item, is read on.
        if (Within.back().Next(Tag, Inside) != TBerReader::TStatus::Ok) {
            Within.pop_back();
            continue;
        }
        // Bit 0x20 of a BER identifier marks a constructed item; without it there are no items to
        // go into.
        if ((Tag & 0x20) == 0) continue;
        Within.emplace_back(Inside);
        Deepest = std::max(Deepest, Within.size());
    }
    // Bounded while still a size_t, because a larger count would not fit the int it is cast to.
    return static_cast<int>(std::min<size_t>(Deepest, INT32_MAX));
}

// Walks the items one after another with a stack of the constructed items
// it stands in, never deeper than MostShownDepth, so that no nesting in the
// bytes reaches the thread's stack.
class TWalk {
public:
    // Whole has to be the entire datagram and not the message's contents, since every offset is
    // measured from its first byte. The layout is held by reference and must outlive the walk.
    TWalk(std::string_view Whole, TByteLayout& Layout) : Whole(Whole), Layout(Layout) {}

    // The items within the message's contents, and everything within them.
    void Message(std::string_view Contents) {
        // These items stand at depth 1 because the message itself, at depth 0, is already in the
        // layout. The loop ends when this first frame is popped at its end, or as soon as Stop has
        // set Stopped.
        Open.push_back({TBerReader(Contents), End(Contents), 1, TRole::Message, 0, 0, 0});
        while (!Open.empty() && !Layout.Stopped) Step();
    }

private:
    // A constructed item being read: what is left of it and where it ends,
    // the depth of its items, what it is and where it stands in its parent.
    struct TFrame {
        TBerReader Reader;
        // An offset in the whole datagram, one past the contents. Less what the reader has left,
        // it gives the next item's start: an end of 40 with 12 left means offset 28.
        size_t Ends;
        int Depth;
        TRole Role;
        // 0 until a PDU is entered, then that PDU's tag for all that nests in it; it tells a v1
        // trap's field names from those of the other PDUs.
        uint8_t PduTag;
        size_t Next;   // the index of its next item
        size_t Index;  // its own, among its parent's items
    };

    std::string_view Whole;
    TByteLayout& Layout;
    // The innermost item is last. Each push goes one deeper, so the size equals the depth of the
    // items being read and stays within MostShownDepth.
    std::vector<TFrame> Open;
    // Set when the version is read and used by ChildRole for the items after it in the message. A
    // version that cannot be read leaves it false, and the rest is then named as a community
    // message.
    bool V3 = false;

    // Part must be a view into Whole, even when it is empty: the subtraction means nothing for a
    // pointer from elsewhere.
    size_t Offset(std::string_view Part) const { return static_cast<size_t>(Part.data() - Whole.data()); }
    size_t End(std::string_view Part) const { return Offset(Part) + Part.size(); }

    // The next item of the innermost constructed item open, or its end.
    void Step() {
        TFrame& Frame = Open.back();
        // Taken before Next moves the reader; afterwards it would give the place after the item
        // and not its start.
        const size_t Left = Frame.Reader.Left();
        const size_t Start = Frame.Ends - Left;
        uint8_t Tag = 0;
        std::string_view Contents;
        const TBerReader::TStatus Status = Frame.Reader.Next(Tag, Contents);
        // The pop destroys what Frame refers to, so nothing may be read through it after this. The
        // parent carries on at the next Step.
        if (Status == TBerReader::TStatus::End) {
            Open.pop_back();
            return;
        }
        // Counted before the status is looked at, so that a broken item also has its place, from
        // which the stop's reason names it.
        const size_t Index = Frame.Next++;
        const TRole Role = ChildRole(Frame.Role, Index, Tag);
        if (Status == TBerReader::TStatus::Malformed)
            return Stop(Start, Frame.Depth, "no BER identifier and length that SNMP has stand here");
        if (Status == TBerReader::TStatus::Truncated)
            // Its identifier, even where the reader stopped before it took it.
            return Stop(Start, Frame.Depth,
                        LongerThanLeft(Subject(Role, Index, Frame), static_cast<uint8_t>(Whole[Start]), Left, Within(Frame)));
        const int Depth = Frame.Depth;
        // A copy, so that entering a PDU changes the tag for what is below it and leaves the
        // parent's frame as it was.
        uint8_t PduTag = Frame.PduTag;
        if (Role == TRole::Version) {
            int64_t Version = -1;
            V3 = BerSigned(Contents, Version) && Version == 3;
        }
        if (Role == TRole::Pdu) PduTag = Tag;
        // The header is whatever lies between the item's start and its contents: 30 82 01 0A at
        // 0x10 has its contents at 0x14, so four octets.
        Add(Start, Offset(Contents) - Start, Contents.size(), Tag, Depth, Name(Role, Index, Tag, Contents, PduTag));
        // The security parameters are BER within an OCTET STRING.
        if ((Tag & 0x20) == 0 && !(Role == TRole::SecurityParameters && Tag == ber::OctetString)) return;
        // An item with nothing in it is listed but gets no frame.
        if (Contents.empty()) return;
        // Unlike a stop, a cut ends only this branch: the walk goes on with the next item beside
        // the one that was too deep. With 32 levels shown, the cut stands at depth 33.
        if (Depth + 1 > MostShownDepth) return Cut(Contents, Depth + 1);
        // Frame is not used from here on: it may move as Open grows.
        Open.push_back({TBerReader(Contents), End(Contents), Depth + 1, Role, PduTag, 0, Index});
    }

    // The one place where the walk appends. The reference it returns holds only until the next
    // item is added, as Items may then move.
    TByteItem& Add(size_t Start, size_t HeaderLength, size_t Length, uint8_t Tag, int Depth, std::string What) {
        TByteItem& Item = Layout.Items.emplace_back();
        Item.Offset = Start;
        Item.HeaderLength = HeaderLength;
        Item.Length = Length;
        Item.Tag = Tag;
        Item.Depth = Depth;
        Item.What = std::move(What);
        Item.Header = HexPairs(Whole.substr(Start, HeaderLength));
        Layout.Deepest = std::max(Layout.Deepest, Depth);
        return Item;
    }

    // Where reading stopped, among the items of what it stopped in.
    void Stop(size_t At, int Depth, std::string Reason) {
        // These three are set before StopLine is called, because it builds its words from them and
        // gives an empty line while Stopped is false. The item's length runs to the end of the
        // datagram, not just to the end of the item it stopped in.
        Layout.Stopped = true;
        Layout.StopOffset = At;
        Layout.StopReason = std::move(Reason);
        TByteItem& Item = Add(At, 0, Whole.size() - At, 0, Depth, {});
        Item.Kind = TByteItem::TKind::Stop;
        Item.What = Layout.StopLine();
    }

    // Items nested too deep to show: one item in their place says how deep
    // they go, their bytes lit in the dump.
    void Cut(std::string_view Contents, int Depth) {
        // Depth is already the first hidden level, and NestedDepth counts that level as 1, hence
        // the one taken off: at depth 33 with five levels inside, 33 - 1 + 5 gives 37.
        const int Deepest = Depth - 1 + NestedDepth(Contents);
        TByteItem& Item = Add(Offset(Contents), 0, Contents.size(), 0, Depth, {});
        Item.Kind = TByteItem::TKind::Cut;
        Item.What = "nested " + Counted(static_cast<uint64_t>(Deepest)) + " deep: shown to depth " +
                    std::to_string(MostShownDepth) + ", the " + Counted(Contents.size()) +
                    " bytes within in the hex dump alone";
        // Add has raised this only to the cut's own depth; here it takes in the levels counted but
        // not listed.
        Layout.Deepest = std::max(Layout.Deepest, Deepest);
    }

    // Goes by position, with the tag consulted only inside a PDU. An item of the wrong type
    // therefore still takes the role of its place, and its words show the type that came.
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
            // The index cannot tell the bindings here: they come after five fields in a v1 trap
            // and after three in the other PDUs. Being constructed is what sets them apart.
            case TRole::Pdu: return (Tag & 0x20) != 0 ? TRole::Bindings : TRole::PduField;
            case TRole::Bindings: return TRole::Binding;
            case TRole::Binding: return TRole::BindingField;
            default: return TRole::Other;
        }
    }

    // A field's name by its place: "request-id", "msgUserName", "name".
    static std::string FieldName(TRole Role, size_t Index, uint8_t PduTag) {
        switch (Role) {
            case TRole::V3HeaderField: return FieldOf(V3Fields, Index);
            case TRole::SecurityField: return FieldOf(SecurityFields, Index);
            case TRole::ScopedField: return Index == 0 ? "contextEngineID" : "contextName";
            case TRole::PduField: return PduTag == pdu::TrapV1 ? FieldOf(TrapFields, Index) : FieldOf(PduFields, Index);
            case TRole::BindingField: return Index == 0 ? "name" : Index == 1 ? "value" : "more";
            default: return {};
        }
    }

    // An item of Frame in the words of a stop's reason: "the community",
    // "binding 2's value".
    std::string Subject(TRole Role, size_t Index, const TFrame& Frame) const {
        switch (Role) {
            case TRole::Version: return "the version";
            case TRole::Community: return "the community";
            case TRole::V3Header: return "msgGlobalData";
            case TRole::SecurityParameters: return "msgSecurityParameters";
            case TRole::UsmParameters: return "UsmSecurityParameters";
            case TRole::ScopedPdu: return "the scopedPDU";
            case TRole::Pdu: return "the PDU";
            case TRole::Bindings: return "the variable-bindings";
            case TRole::Binding: return "binding " + std::to_string(Index + 1);
            // Frame is the binding and Index the place within it, so the number comes from
            // Frame.Index, counted from one. The 0 stands for the PDU's tag, which a binding's
            // names do not depend on.
            case TRole::BindingField: return "binding " + std::to_string(Frame.Index + 1) + "'s " + FieldName(Role, Index, 0);
            case TRole::V3HeaderField:
            case TRole::SecurityField:
            case TRole::ScopedField:
            case TRole::PduField: return "the " + FieldName(Role, Index, Frame.PduTag);
            default: return "the item here";
        }
    }

    // What Frame is, in the words of a stop's reason: "binding 2".
    std::string Within(const TFrame& Frame) const {
        switch (Frame.Role) {
            case TRole::Message: return "the message";
            case TRole::Other: return "what it stands in";
            // Frame must be the innermost one open, since the entry below it is taken as its
            // parent. Subject needs that parent to number a binding whose value is itself
            // constructed.
            default: return Subject(Frame.Role, Frame.Index, Open.size() > 1 ? Open[Open.size() - 2] : Frame);
        }
    }

    std::string Name(TRole Role, size_t Index, uint8_t Tag, std::string_view Contents, uint8_t PduTag) const {
        const std::string Field = FieldName(Role, Index, PduTag);
        switch (Role) {
            case TRole::Message: return "SNMP message";
            case TRole::Version: return VersionWords(Contents);
            case TRole::Community: return "community " + ShowBytes(std::string(Contents));
            case TRole::V3Header: return "msgGlobalData";
            case TRole::SecurityParameters: return "msgSecurityParameters, their items within";
            case TRole::UsmParameters: return "UsmSecurityParameters";
            // An encrypted SNMPv3 message has an OCTET STRING in this place. It is not
            // constructed, so Step lists it whole and does not look for items in it.
            case TRole::ScopedPdu:
                return Tag == ber::OctetString ? "encryptedPDU, " + Counted(Contents.size()) + " bytes" : "scopedPDU";
            case TRole::Pdu: {
                const std::string Kind = PduName(Tag);
                return "PDU " + (Kind.empty() ? std::string("of unknown kind") : Kind) + " (" + HexByte(Tag) + ")";
            }
            case TRole::Bindings: return "variable-bindings";
            case TRole::Binding: return "binding " + std::to_string(Index + 1);
            case TRole::V3HeaderField:
            case TRole::SecurityField:
            case TRole::ScopedField:
            case TRole::PduField:
            case TRole::BindingField: return Field + ": " + ValueWords(Tag, Contents);
            default: return (Tag & 0x20) != 0 ? "constructed, tag " + HexByte(Tag) : ValueWords(Tag, Contents);
        }
    }
};

}  // namespace

std::string TByteItem::Line() const {
    // A stop's words already begin with its offset, and a cut has no header of its own, so neither
    // takes the full form below.
    if (Kind == TKind::Stop) return What;
    char Place[16];
    std::snprintf(Place, sizeof Place, "0x%04zX ", Offset);
    if (Kind == TKind::Cut) return Place + What;
    return Place + Header + ", length " + Counted(Length) + ": " + What;
}

std::string TByteLayout::StopLine() const {
    if (!Stopped) return {};
    char Place[32];
    std::snprintf(Place, sizeof Place, "0x%04zX", StopOffset);
    return std::string("Reading stopped at ") + Place + ": " + StopReason;
}

namespace {

// Where reading stopped before any item within the message: at the top.
void StopAtTop(TByteLayout& Layout, size_t At, size_t Size, std::string Reason) {
    // At must not be greater than Size, as the length is their unsigned difference: 60 bytes with
    // 4 after the message give an At of 56 and a length of 4. The item keeps depth 0 and so stands
    // beside the message, not under it.
    Layout.Stopped = true;
    Layout.StopOffset = At;
    Layout.StopReason = std::move(Reason);
    TByteItem& Item = Layout.Items.emplace_back();
    Item.Offset = At;
    Item.Length = Size - At;
    Item.Kind = TByteItem::TKind::Stop;
    Item.What = Layout.StopLine();
}

TByteLayout LayOut(std::string_view Datagram) {
    TByteLayout Layout;
    TBerReader Reader(Datagram);
    uint8_t Tag = 0;
    std::string_view Contents;
    const TBerReader::TStatus Status = Reader.Next(Tag, Contents);
    // An empty datagram has to return here, before its first byte is read below.
    if (Status == TBerReader::TStatus::End) {
        StopAtTop(Layout, 0, 0, "the datagram is empty");
        return Layout;
    }
    // The first byte says first whether this is SNMP at all, before
    // whatever length follows it is believed.
    const uint8_t First = static_cast<uint8_t>(Datagram[0]);
    if (Status != TBerReader::TStatus::Ok || Tag != ber::Sequence) {
        const bool Short = First == ber::Sequence && Status == TBerReader::TStatus::Truncated;
        // Length octets cut short leave no contents, nor a length to show.
        const bool Header = Short && Contents.data() != nullptr;
        // A message longer than what came is still listed with its header octets, ahead of the
        // stop, but its contents are not walked.
        if (Header) {
            const size_t Inside = static_cast<size_t>(Contents.data() - Datagram.data());
            Layout.Items.push_back({0, Inside, Contents.size(), Tag, 0, "SNMP message", HexPairs(Datagram.substr(0, Inside))});
        }
        // The conditions are tried in order: a wrong first byte outranks any trouble with the
        // length, and a length that could be read outranks one cut short. The stop is at 0 in each
        // case, so it covers the whole datagram.
        StopAtTop(Layout, 0, Datagram.size(),
                  First != ber::Sequence ? "an SNMP message begins with a SEQUENCE (0x30), not " + HexByte(First)
                  : Header ? "the message says it is longer than the " + Counted(Datagram.size()) + " bytes that came"
                  : Short  ? "the message's length is cut short: " + Counted(Datagram.size()) +
                                (Datagram.size() == 1 ? " byte came" : " bytes came")
                           : "no BER identifier and length that SNMP has stand here");
        return Layout;
    }
    const size_t Inside = static_cast<size_t>(Contents.data() - Datagram.data());
    // The values fill TByteItem's members in the order they are declared, up to Header, and Kind
    // keeps its default; moving a member there would break this line.
    Layout.Items.push_back({0, Inside, Contents.size(), Tag, 0, "SNMP message", HexPairs(Datagram.substr(0, Inside))});
    TWalk(Datagram, Layout).Message(Contents);
    // Bytes after the message are reported only when the walk came to its end, because a layout
    // holds a single stop. This reader is the outer one, so what it has left lies outside the
    // message.
    if (!Layout.Stopped && Reader.Left() > 0)
        StopAtTop(Layout, Datagram.size() - Reader.Left(), Datagram.size(),
                  Counted(Reader.Left()) + " bytes follow the message");
    return Layout;
}

}  // namespace

// Fills in what LayOut leaves at its defaults: the item chosen first, the count of bytes from the
// stop on and how far the tree opens. Without a stop the choice stays 0, the message.
TByteLayout LayOutBytes(std::string_view Datagram) {
    TByteLayout Layout = LayOut(Datagram);
    size_t Top = 0;
    for (size_t Index = 0; Index < Layout.Items.size(); ++Index) {
        const TByteItem& Item = Layout.Items[Index];
        Top += Item.Depth == 0 ? 1 : 0;
        if (Item.Kind == TByteItem::TKind::Stop) Layout.FirstChoice = Index;
    }
    // The smaller of the two is subtracted, so that the unsigned difference cannot wrap.
    if (Layout.Stopped) Layout.StopCount = Datagram.size() - std::min(Layout.StopOffset, Datagram.size());
    Layout.OpenDepth = Top <= 4 ? 1 : 0;
    return Layout;
}

// A row is 6 characters of offset, 48 of hex, one space after the eighth byte, one before the text
// and 16 of text: the 72 of HexDumpRow. That holds while four digits are enough for the offset, up
// to 65,536 bytes, and HexDumpRanges computes its positions from it.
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
        // Places past the last byte are filled with spaces, as in the hex part, so the last row is
        // as wide as the others. A byte outside 0x20 to 0x7E shows as a dot.
        for (size_t Column = 0; Column < 16; ++Column) {
            const uint8_t Byte = Row + Column < Datagram.size() ? static_cast<uint8_t>(Datagram[Row + Column]) : ' ';
            Line[At++] = Byte >= 0x20 && Byte < 0x7F ? static_cast<char>(Byte) : Row + Column < Datagram.size() ? '.' : ' ';
        }
        Dump.append(Line, static_cast<size_t>(At)).append("\n");
    }
    return Dump;
}

// Ranges cover the hex digits only, not the text beside them, and a Count of 0 gives none. Four
// bytes from 14 give (49, 5) for bytes 14 and 15, then (79, 5) for 16 and 17: the second row
// starts at 73, its hex 6 further on.
std::vector<std::pair<size_t, size_t>> HexDumpRanges(size_t From, size_t Count) {
    std::vector<std::pair<size_t, size_t>> Ranges;
    // A byte's hex in its row: after the offset and two spaces, three
    // characters each, one more space after the eighth.
    const auto Column = [](size_t Byte) { return 6 + Byte * 3 + (Byte >= 8 ? 1 : 0); };
    for (size_t At = From; At < From + Count;) {
        const size_t Row = At / 16, First = At % 16;
        const size_t Last = std::min<size_t>(15, First + (From + Count - At) - 1);
        const size_t Start = Row * (HexDumpRow + 1) + Column(First);
        // The 2 is for the last byte's own digits, which leaves the space after them out of the
        // range.
        Ranges.emplace_back(Start, Column(Last) + 2 - Column(First));
        At = (Row + 1) * 16;
    }
    return Ranges;
}

// Works from order and depth alone: depths 0, 1, 2, 1, 2 give the parents NoParent, 0, 1, 0, 3.
std::vector<size_t> TByteLayout::Parents() const {
    std::vector<size_t> Parents(Items.size(), NoParent);
    std::vector<size_t> Latest;  // the latest item at each depth
    for (size_t Index = 0; Index < Items.size(); ++Index) {
        const size_t Depth = static_cast<size_t>(std::max(Items[Index].Depth, 0));
        if (Depth > 0 && Depth - 1 < Latest.size()) Parents[Index] = Latest[Depth - 1];
        // Shrinking forgets the deeper items of a branch that has ended, so a later item cannot be
        // put under one of them. Growing past a level that had no item leaves NoParent there.
        Latest.resize(Depth + 1, NoParent);
        Latest[Depth] = Index;
    }
    return Parents;
}

}  // namespace kerrowan
