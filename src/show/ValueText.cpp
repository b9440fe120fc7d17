#include "show/ValueText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "asn1/BerReader.h"
#include "base/Hex.h"
#include "mib/DisplayHint.h"
#include "mib/MibNames.h"
#include "show/HonestText.h"
#include "snmp/OidNames.h"

namespace kerrowan {
namespace {

// The object a binding names, by the user's MIB files, when one does.
const mib::TMibNode* ObjectOf(const mib::TMibNames* Names, const std::vector<uint32_t>& Arcs) {
    if (Names == nullptr) return nullptr;
    const mib::TMibNode* Node = Names->Find(Arcs).first;
    return Node != nullptr && Node->Kind == mib::TNodeKind::Object ? Node : nullptr;
}

std::string Label(const mib::TMibNode* Object, const std::vector<uint32_t>& Arcs, int64_t Value) {
    if (Object != nullptr)
        for (const auto& [Number, Name] : Object->Labels)
            if (Number == Value) return Name;
    return EnumLabel(Arcs, Value);
}

bool OfType(const mib::TMibNode* Object, std::string_view Type) {
    return Object != nullptr && (Object->Convention == Type || Object->BaseType == Type);
}

// The InetAddressType beside an InetAddress: a binding of that type in the
// same message whose instance is the address's own.
std::optional<int64_t> AddressType(const mib::TMibNames& Names, const mib::TMibNode& Address, const TBinding& Binding,
                                   const std::vector<TBinding>& Others) {
    const std::vector<uint32_t> Instance(Binding.Name.begin() + static_cast<std::ptrdiff_t>(Address.Arcs.size()),
                                         Binding.Name.end());
    for (const TBinding& Other : Others) {
        if (Other.Tag != ber::Integer || !Other.Valid) continue;
        const auto [Node, Known] = Names.Find(Other.Name);
        if (OfType(Node, "InetAddressType") && std::equal(Other.Name.begin() + static_cast<std::ptrdiff_t>(Known), Other.Name.end(),
                                                          Instance.begin(), Instance.end()))
            return Other.Signed;
    }
    return std::nullopt;
}

// What the object's textual convention makes of the value, when that says
// more than the value as received: "MacAddress: 00:1a:2b:3c:4d:5e", an
// InetAddress read by its InetAddressType; honest text, or empty.
std::string HintText(const mib::TMibNames* Names, const mib::TMibNode* Object, const TBinding& Binding,
                     const std::vector<TBinding>* Others, const std::string& Shown) {
    if (Object == nullptr) return {};
    std::optional<std::string> Text;
    if (OfType(Object, "InetAddress") && Binding.Tag == ber::OctetString && Others != nullptr) {
        if (const std::optional<int64_t> Type = AddressType(*Names, *Object, Binding, *Others))
            Text = mib::InetAddressText(*Type, Binding.Contents);
        if (Text) return ShowBytes("InetAddress: " + *Text);
    }
    if (Object->Hint.empty()) return {};
    if (Binding.Tag == ber::OctetString) Text = mib::HintOctets(Object->Hint, Binding.Contents);
    if (Binding.Tag == ber::Integer && Object->Labels.empty()) Text = mib::HintInteger(Object->Hint, Binding.Signed);
    if (!Text || Text->empty() || ShowBytes(*Text) == Shown) return {};
    return ShowBytes((Object->Convention.empty() ? Object->Name : Object->Convention) + ": " + *Text);
}

// The same beside the value, in brackets.
std::string Hinted(const mib::TMibNames* Names, const mib::TMibNode* Object, const TBinding& Binding,
                   const std::vector<TBinding>* Others, const std::string& Shown) {
    std::string Text = HintText(Names, Object, Binding, Others, Shown);
    return Text.empty() ? Text : " (" + Text + ")";
}

}  // namespace

std::string KnownName(const std::vector<uint32_t>& Arcs) {
    size_t BuiltIn = 0;
    std::string Name = OidName(Arcs, &BuiltIn);
    // The name that knows more of the OID stands; the MIB files' where
    // both know as much.
    if (const mib::TNamesNow Names; Names)
        if (const auto [Node, Known] = Names->Find(Arcs); Node != nullptr && Known >= BuiltIn)
            return Names->Name(*Node, Arcs, Known);
    return Name;
}

std::string Description(const std::vector<uint32_t>& Arcs) {
    const mib::TNamesNow Names;
    if (!Names) return {};
    const auto [Node, Known] = Names->Find(Arcs);
    if (Node == nullptr || Known != Arcs.size() || Node->Description.empty()) return {};
    // The first sentence, its lines joined: a full stop before white space.
    std::string Text;
    for (size_t I = 0; I < Node->Description.size(); ++I) {
        const char C = Node->Description[I];
        const bool Space = C == ' ' || C == '\n' || C == '\r' || C == '\t';
        if (Space && (Text.empty() || Text.back() == ' ')) continue;
        Text += Space ? ' ' : C;
        if (C == '.' && (I + 1 == Node->Description.size() || Node->Description[I + 1] == ' ' || Node->Description[I + 1] == '\n' ||
                         Node->Description[I + 1] == '\r'))
            break;
    }
    while (!Text.empty() && Text.back() == ' ') Text.pop_back();
    return ShowBytes(Text);
}

std::string AddressAndPort(const std::string& Address, uint16_t Port) {
    const bool Six = Address.find(':') != std::string::npos;
    return (Six ? "[" + Address + "]" : Address) + ":" + std::to_string(Port);
}

std::string SenderText(const TFetchDetails& Details) { return AddressAndPort(Details.SenderAddress, Details.SenderPort); }

std::string DottedAddress(const std::string& Octets) {
    std::string Text;
    for (const char Octet : Octets) Text += (Text.empty() ? "" : ".") + std::to_string(static_cast<uint8_t>(Octet));
    return Text;
}

std::string ValueText(const TBinding& Binding) {
    switch (Binding.Tag) {
        case ber::Integer: return std::to_string(Binding.Signed);
        case ber::Counter32:
        case ber::Gauge32:
        case ber::TimeTicks: return std::to_string(Binding.Unsigned);
        case ber::Counter64: return std::to_string(Binding.Unsigned) + " (a Counter64, which SNMPv1 does not have)";
        case ber::ObjectId: return ShownArcs(Binding.Arcs);
        case ber::IpAddress: return DottedAddress(Binding.Contents);
        case ber::Null:
        case ber::NoSuchObject:
        case ber::NoSuchInstance:
        case ber::EndOfMibView: return "(" + TypeName(Binding.Tag) + ")";
        default: return ShowBytes(Binding.Contents);
    }
}

std::string ShownArcs(const std::vector<uint32_t>& Arcs, size_t Most) {
    std::string Text = DottedArcs(Arcs);
    if (Text.size() <= Most) return Text;
    // Cut before the dot that ends the last whole arc within Most bytes;
    // one arc more than the dots before the cut is shown.
    const size_t Cut = Text.rfind('.', Most);
    Text.resize(Cut == std::string::npos ? 0 : Cut);
    const size_t Shown = Text.empty() ? 0 : static_cast<size_t>(std::count(Text.begin(), Text.end(), '.')) + 1;
    return Text + (Text.empty() ? "[" : " [") + Counted(Arcs.size() - Shown) + " more arcs not shown]";
}

std::string NamedOid(const std::vector<uint32_t>& Arcs) {
    // Digits and dots alone: nothing in them to hide.
    std::string Text = ShownArcs(Arcs);
    const std::string Name = KnownName(Arcs);
    if (!Name.empty()) Text.append(" (").append(ShowBytes(Name)).append(")");
    return Text;
}

std::string UpTime(uint64_t Hundredths) {
    const uint64_t Seconds = Hundredths / 100;
    const std::string Fraction = std::to_string(100 + Hundredths % 100).substr(1);
    return std::to_string(Seconds / 86400) + " days " + std::to_string(Seconds / 3600 % 24) + " h " +
           std::to_string(Seconds / 60 % 60) + " min " + std::to_string(Seconds % 60) + "." + Fraction + " s";
}

std::string TypedValue(const TBinding& Binding, const std::vector<TBinding>* Others) {
    std::string Type = TypeName(Binding.Tag);
    if (Type.empty()) return "a value of type " + HexByte(Binding.Tag) + ": " + BytesOrEmpty(Binding.Contents);
    if (!Binding.Valid) return "a malformed " + Type + ": " + BytesOrEmpty(Binding.Contents);
    const std::string Break = Binding.Break.empty() ? "" : " (" + Binding.Break + ")";
    std::string& Text = Type;
    const mib::TNamesNow Names;
    const mib::TMibNode* Object = ObjectOf(Names.get(), Binding.Name);
    switch (Binding.Tag) {
        case ber::Integer: {
            const std::string Number = std::to_string(Binding.Signed);
            const std::string Name = Label(Object, Binding.Name, Binding.Signed);
            Text.append(": ").append(Number);
            if (!Name.empty()) Text.append(" (").append(ShowBytes(Name)).append(")");
            return Text.append(Hinted(Names.get(), Object, Binding, Others, Number)).append(Break);
        }
        case ber::OctetString: {
            const std::string Shown = BytesOrEmpty(Binding.Contents);
            return Text.append(": ").append(Shown).append(Hinted(Names.get(), Object, Binding, Others, Shown));
        }
        case ber::Opaque: return Text.append(": ").append(BytesOrEmpty(Binding.Contents));
        case ber::ObjectId: return Text.append(": ").append(NamedOid(Binding.Arcs));
        case ber::IpAddress: return Text.append(": ").append(DottedAddress(Binding.Contents));
        case ber::TimeTicks:
            return Text.append(": ").append(std::to_string(Binding.Unsigned)).append(" (").append(UpTime(Binding.Unsigned)).append(")").append(Break);
        case ber::Counter32:
        case ber::Gauge32:
        case ber::Counter64: return Text.append(": ").append(std::to_string(Binding.Unsigned)).append(Break);
        default: return Text;
    }
}

std::string DisplayOf(const TBinding& Binding, const std::vector<TBinding>* Others) {
    if (!Binding.Valid || (Binding.Tag != ber::Integer && Binding.Tag != ber::OctetString)) return {};
    const mib::TNamesNow Names;
    const mib::TMibNode* Object = ObjectOf(Names.get(), Binding.Name);
    if (Binding.Tag == ber::Integer) {
        const std::string Name = Label(Object, Binding.Name, Binding.Signed);
        if (!Name.empty()) return ShowBytes(Name);
        return HintText(Names.get(), Object, Binding, Others, std::to_string(Binding.Signed));
    }
    return HintText(Names.get(), Object, Binding, Others, BytesOrEmpty(Binding.Contents));
}

std::string LocalTime(std::chrono::system_clock::time_point When) {
    const std::time_t Seconds = std::chrono::system_clock::to_time_t(When);
    // The re-entrant forms: the lines are made on more than one thread, and
    // these do not look the time zone up afresh every time.
    std::tm Local{}, Utc{};
#ifdef _WIN32
    localtime_s(&Local, &Seconds);
    gmtime_s(&Utc, &Seconds);
#else
    localtime_r(&Seconds, &Local);
    gmtime_r(&Seconds, &Utc);
#endif
    // The same moment in both: their days differ by one at most, across a
    // year's end too.
    const int Days = Local.tm_year != Utc.tm_year ? (Local.tm_year > Utc.tm_year ? 1 : -1)
                                                  : Local.tm_yday - Utc.tm_yday;
    const long Offset = ((Days * 24L + Local.tm_hour - Utc.tm_hour) * 60 + Local.tm_min - Utc.tm_min) * 60 +
                        Local.tm_sec - Utc.tm_sec;
    std::string Text;
    Text.reserve(25);
    const auto Digits = [&Text](long Value, int Width) {
        char Reversed[12];
        int Count = 0;
        do Reversed[Count++] = static_cast<char>('0' + Value % 10), Value /= 10;
        while (Value > 0 && Count < 12);
        for (; Count < Width; --Width) Text += '0';
        while (Count > 0) Text += Reversed[--Count];
    };
    Digits(Local.tm_year + 1900L, 4), Text += '-', Digits(Local.tm_mon + 1, 2), Text += '-', Digits(Local.tm_mday, 2);
    Text += 'T', Digits(Local.tm_hour, 2), Text += ':', Digits(Local.tm_min, 2), Text += ':', Digits(Local.tm_sec, 2);
    Text += Offset < 0 ? '-' : '+', Digits(std::labs(Offset) / 3600, 2), Text += ':', Digits(std::labs(Offset) / 60 % 60, 2);
    return Text;
}

}  // namespace kerrowan
