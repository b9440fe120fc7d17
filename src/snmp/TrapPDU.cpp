#include "snmp/TrapPDU.h"

#include "asn1/ASN1Util.h"
#include "base/Hex.h"

namespace kerrowan {
namespace {

constexpr size_t TypicalBindings = 4;

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// Reads an item whose value is taken as a number: straight from the item
// when it is a number anyway, otherwise by reading its text back.
int32_t ReadIntItem(int32_t& ReadPos, std::string_view Data, int32_t Default, std::string& Scratch) {
    const TBerItem Item = ReadBerItemView(ReadPos, Data);
    int32_t Value = 0;
    if (BerItemNumber(Item, Value)) return Value;
    RenderBerItem(Item, Scratch);
    return ParseIntDef(Scratch, Default);
}

void ReadTextItem(int32_t& ReadPos, std::string_view Data, std::string& Value) {
    RenderBerItem(ReadBerItemView(ReadPos, Data), Value);
}

}  // namespace

void TTrapPDU::Reset() {
    Bindings.clear();
    // Their lengths known as the program is built, not counted each time.
    Port.assign(std::string_view(DefaultPort));
    Version = 0;
    PduType = DefaultPduType;
    Community.assign(std::string_view(DefaultCommunity));
}

void TTrapPDU::AddBinding(const std::string& ObjectId, const std::string& Value, int32_t ValueTag) {
    Bindings.push_back(TSNMPMib{ObjectId, Value, ValueTag});
}

bool TTrapPDU::Parse() {
    Reset();
    if (Packet.size() < 2 || !(static_cast<uint8_t>(Packet[0]) & 0x20)) return false;
    const std::string_view Data = Packet;
    std::string Scratch;
    int32_t ReadPos = 2;
    const int32_t OuterLength = ReadBerLength(ReadPos, Packet);
    Version = ReadIntItem(ReadPos, Data, 0, Scratch);
    ReadTextItem(ReadPos, Data, Community);
    PduType = ReadIntItem(ReadPos, Data, DefaultPduType, Scratch);
    // The enterprise and the binding names mostly share their first arcs.
    TOidTextCache Oids;
    Oids.Render(ReadBerItemView(ReadPos, Data), Enterprise, {});
    ReadTextItem(ReadPos, Data, AgentAddress);
    GenericTrap = ReadIntItem(ReadPos, Data, 0, Scratch);
    SpecificTrap = ReadIntItem(ReadPos, Data, 0, Scratch);
    TimeStamp = ReadIntItem(ReadPos, Data, 0, Scratch);
    ReadBerItemView(ReadPos, Data);  // the variable-bindings header
    // Room for the handful of bindings most traps carry, grown only beyond that.
    if (OuterLength > ReadPos) Bindings.reserve(TypicalBindings);
    // The bound is the outer length itself, compared with a position counted
    // from the start of the datagram. A truncated datagram stops moving the
    // read position before reaching it, so a pass that does not move ends
    // the loop and adds nothing.
    while (OuterLength > ReadPos) {
        const int32_t PassStart = ReadPos;
        ReadBerItemView(ReadPos, Data);  // the binding's header
        TSNMPMib& Binding = Bindings.emplace_back();
        Oids.Render(ReadBerItemView(ReadPos, Data), Binding.ObjectId,
                    Bindings.size() > 1 ? std::string_view(Bindings[Bindings.size() - 2].ObjectId) : Enterprise);
        const TBerItem Value = ReadBerItemView(ReadPos, Data);
        Binding.ValueTag = Value.Tag;
        RenderBerItem(Value, Binding.Value);
        if (ReadPos == PassStart) {
            Bindings.pop_back();
            break;
        }
    }
    return true;
}

int32_t ParseIntDef(const std::string& Text, int32_t Default) {
    size_t Pos = 0;
    const size_t Size = Text.size();
    while (Pos < Size && Text[Pos] == ' ') ++Pos;
    bool Negative = false;
    if (Pos < Size && (Text[Pos] == '+' || Text[Pos] == '-')) Negative = Text[Pos++] == '-';
    const auto At = [&](size_t Index) { return Index < Size ? Text[Index] : '\0'; };
    bool Hex = false;
    if (At(Pos) == '$' || At(Pos) == 'x' || At(Pos) == 'X') {
        Hex = true;
        Pos += 1;
    } else if (At(Pos) == '0' && (At(Pos + 1) == 'x' || At(Pos + 1) == 'X')) {
        Hex = true;
        Pos += 2;
    }
    if (Pos >= Size) return Default;
    uint32_t Magnitude = 0;
    if (Hex) {
        for (; Pos < Size; ++Pos) {
            const int Digit = HexDigitValue(Text[Pos]);
            if (Digit < 0 || Magnitude > 0x0FFFFFFFu) return Default;
            Magnitude = (Magnitude << 4) | static_cast<uint32_t>(Digit);
        }
    } else {
        // 2147483648 is allowed through here only to become -2147483648.
        const uint32_t Limit = Negative ? 0x80000000u : 0x7FFFFFFFu;
        for (; Pos < Size; ++Pos) {
            if (!IsDigit(Text[Pos])) return Default;
            const uint32_t Digit = static_cast<uint32_t>(Text[Pos] - '0');
            if (Magnitude > (Limit - Digit) / 10) return Default;
            Magnitude = Magnitude * 10 + Digit;
        }
    }
    return static_cast<int32_t>(Negative ? 0u - Magnitude : Magnitude);
}

}  // namespace kerrowan
