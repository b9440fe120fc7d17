#include "asn1/ASN1Util.h"

#include <algorithm>
#include <limits>

namespace kerrowan {
namespace {

constexpr int32_t LastPosition = std::numeric_limits<int32_t>::max();

// The one bounds check every read goes through. The last representable
// position never holds data, so a walk that reaches it reads 0 and stops
// instead of advancing past the limit of a 32-bit position.
uint8_t ByteAt(int32_t Pos, std::string_view Data) {
    if (Pos < 1 || Pos >= LastPosition) return 0;
    const size_t Index = static_cast<size_t>(Pos) - 1;
    return Index < Data.size() ? static_cast<uint8_t>(Data[Index]) : 0;
}

uint8_t NextByte(int32_t& Pos, std::string_view Data) {
    const uint8_t Byte = ByteAt(Pos, Data);
    if (Pos < LastPosition) ++Pos;
    return Byte;
}

int32_t LengthAt(int32_t& Pos, std::string_view Data) {
    const uint8_t First = NextByte(Pos, Data);
    if (First < 0x80) return First;
    uint32_t Length = 0;
    for (int Count = First & 0x7F; Count > 0; --Count) Length = (Length << 8) | NextByte(Pos, Data);
    return static_cast<int32_t>(Length);
}

int32_t SubIdentifierAt(int32_t& Pos, std::string_view Data) {
    uint32_t Value = 0;
    uint8_t Byte = 0;
    do {
        Byte = NextByte(Pos, Data);
        Value = (Value << 7) + (Byte & 0x7F);
    } while (Byte >= 0x80);
    return static_cast<int32_t>(Value);
}

void AppendDecimal(std::string& Out, int32_t Value) {
    char Digits[11];
    char* End = Digits + sizeof Digits;
    char* Begin = End;
    // The magnitude in unsigned arithmetic, so -2147483648 needs no special case.
    uint32_t Magnitude = Value < 0 ? 0u - static_cast<uint32_t>(Value) : static_cast<uint32_t>(Value);
    do {
        *--Begin = static_cast<char>('0' + Magnitude % 10);
        Magnitude /= 10;
    } while (Magnitude != 0);
    if (Value < 0) Out += '-';
    Out.append(Begin, End);
}

void AppendOid(std::string& Out, std::string_view Content) {
    int32_t Pos = 1;
    while (static_cast<size_t>(Pos) <= Content.size()) {
        int32_t Arc = SubIdentifierAt(Pos, Content);
        // Only a first sub-identifier of one byte carries the first two arcs.
        if (Pos == 2) {
            AppendDecimal(Out, Arc / 40);
            Arc %= 40;
        }
        Out += '.';
        AppendDecimal(Out, Arc);
    }
}

int32_t TwosComplementInteger(std::string_view Content) {
    const bool Negative = !Content.empty() && static_cast<uint8_t>(Content[0]) > 0x7F;
    uint32_t Value = 0;
    for (const char Byte : Content) {
        const uint8_t Octet = static_cast<uint8_t>(Byte);
        Value = (Value << 8) | (Negative ? static_cast<uint8_t>(~Octet) : Octet);
    }
    // -(Value + 1) is the bitwise complement in two's complement.
    return static_cast<int32_t>(Negative ? ~Value : Value);
}

int32_t UnsignedInteger(std::string_view Content) {
    uint32_t Value = 0;
    for (const char Byte : Content) Value = (Value << 8) | static_cast<uint8_t>(Byte);
    return static_cast<int32_t>(Value);
}

void AppendIpAddress(std::string& Out, std::string_view Content) {
    for (size_t Index = 0; Index < Content.size(); ++Index) {
        if (Index != 0) Out += '.';
        AppendDecimal(Out, static_cast<uint8_t>(Content[Index]));
    }
}

void RenderPrimitive(int32_t Tag, std::string_view Content, std::string& Value) {
    switch (Tag) {
        case 0x02: AppendDecimal(Value, TwosComplementInteger(Content)); break;
        case 0x04:
        case 0x44: Value.assign(Content); break;
        case 0x06: AppendOid(Value, Content); break;
        case 0x40: AppendIpAddress(Value, Content); break;
        case 0x41:
        case 0x42:
        case 0x43: AppendDecimal(Value, UnsignedInteger(Content)); break;
        default: break;  // NULL and every other primitive: skipped, no text
    }
}

}  // namespace

int32_t ReadBerLength(int32_t& ReadPos, const std::string& Data) { return LengthAt(ReadPos, Data); }

int32_t ReadSubIdentifier(int32_t& ReadPos, const std::string& Data) {
    return SubIdentifierAt(ReadPos, Data);
}

std::string OidBytesToText(const std::string& Content) {
    std::string Text;
    AppendOid(Text, Content);
    return Text;
}

std::string ReadBerItem(int32_t& ReadPos, const std::string& Data, int32_t& ValueTag) {
    std::string Value;
    ReadBerItemInto(ReadPos, Data, ValueTag, Value);
    return Value;
}

void ReadBerItemInto(int32_t& ReadPos, std::string_view Data, int32_t& ValueTag,
                     std::string& Value) {
    Value.clear();
    ValueTag = BerTagNothingRead;
    // Bytes that a 32-bit position cannot reach do not count as data.
    const int64_t DataLength = std::min<int64_t>(static_cast<int64_t>(Data.size()), LastPosition - 1);
    // A position before the data has nothing to read, like one at its end.
    if (ReadPos < 1 || int64_t{ReadPos} + 1 > DataLength) return;
    ValueTag = NextByte(ReadPos, Data);
    const int32_t Length = LengthAt(ReadPos, Data);
    // Checked in 64 bits so that no length, however large or negative, fits
    // where the data does not reach; a negative one never fits at all.
    if (Length < 0 || int64_t{ReadPos} + Length - 1 > DataLength) return;
    if (ValueTag & 0x20) {
        static constexpr char Hex[] = "0123456789ABCDEF";
        Value += '$';
        Value += Hex[ValueTag >> 4];
        Value += Hex[ValueTag & 0x0F];
        return;
    }
    RenderPrimitive(ValueTag, Data.substr(static_cast<size_t>(ReadPos) - 1, static_cast<size_t>(Length)),
                    Value);
    ReadPos += Length;
}

}  // namespace kerrowan
