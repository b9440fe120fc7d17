#include "asn1/ASN1Util.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>

namespace kerrowan {
namespace {

constexpr int32_t LastPosition = std::numeric_limits<int32_t>::max();

// The one bounds check every read goes through: a byte by its 0-based
// index, 0 anywhere outside the data.
uint8_t ByteAt(std::string_view Data, size_t Index) {
    return Index < Data.size() ? static_cast<uint8_t>(Data[Index]) : 0;
}

// The same by 1-based position. The last representable position never
// holds data, so a walk that reaches it reads 0 and stops instead of
// advancing past the limit of a 32-bit position.
uint8_t NextByte(int32_t& Pos, std::string_view Data) {
    if (Pos >= LastPosition) return 0;
    const int32_t At = Pos++;
    return At < 1 ? 0 : ByteAt(Data, static_cast<size_t>(At) - 1);
}

int32_t LengthAt(int32_t& Pos, std::string_view Data) {
    const uint8_t First = NextByte(Pos, Data);
    if (First < 0x80) return First;
    uint32_t Length = 0;
    for (int Count = First & 0x7F; Count > 0; --Count) Length = (Length << 8) | NextByte(Pos, Data);
    return static_cast<int32_t>(Length);
}

// One base-128 sub-identifier, its bytes taken from Next until one is below
// 0x80; the high bits drop past 32 bits.
template <typename NextOctet>
uint32_t SubIdentifier(NextOctet&& Next) {
    uint32_t Value = 0;
    uint8_t Byte = 0;
    do {
        Byte = Next();
        Value = (Value << 7) + (Byte & 0x7F);
    } while (Byte >= 0x80);
    return Value;
}

// "00" to "99", for writing decimals two digits at a time.
constexpr std::array<char, 200> DigitPairs = [] {
    std::array<char, 200> Pairs{};
    for (int Value = 0; Value < 100; ++Value) {
        Pairs[2 * Value] = static_cast<char>('0' + Value / 10);
        Pairs[2 * Value + 1] = static_cast<char>('0' + Value % 10);
    }
    return Pairs;
}();

// The decimal texts of 0 to 255, the values of an address octet and of
// most sub-identifiers, each padded to four bytes so it copies in one move.
struct ByteText {
    std::array<char, 4> Text;
    uint8_t Length;
};
constexpr std::array<ByteText, 256> ByteTexts = [] {
    std::array<ByteText, 256> Texts{};
    for (int Value = 0; Value < 256; ++Value) {
        ByteText& Entry = Texts[Value];
        if (Value >= 100) Entry.Text[Entry.Length++] = static_cast<char>('0' + Value / 100);
        if (Value >= 10) Entry.Text[Entry.Length++] = static_cast<char>('0' + Value / 10 % 10);
        Entry.Text[Entry.Length++] = static_cast<char>('0' + Value % 10);
    }
    return Texts;
}();

// Writes 0 to 255 in decimal at At (with room for four bytes) and returns
// the end of the digits.
char* WriteByte(char* At, uint8_t Value) {
    std::copy_n(ByteTexts[Value].Text.data(), 4, At);
    return At + ByteTexts[Value].Length;
}

// Writes Value in signed 32-bit decimal at At (a "-" for negative values, no
// leading zeros; 11 characters at most) and returns the end of what it wrote.
char* WriteDecimal(char* At, int32_t Value) {
    if (Value < 0) *At++ = '-';
    // The magnitude in unsigned arithmetic, so -2147483648 needs no special case.
    uint32_t Magnitude = Value < 0 ? 0u - static_cast<uint32_t>(Value) : static_cast<uint32_t>(Value);
    // Most arcs, octets and small numbers take one or two digits.
    if (Magnitude < 10) {
        *At = static_cast<char>('0' + Magnitude);
        return At + 1;
    }
    if (Magnitude < 100) return std::copy_n(DigitPairs.data() + 2 * Magnitude, 2, At);
    size_t Digits = 3;
    for (uint32_t Limit = 1000; Digits < 10 && Magnitude >= Limit; Limit *= 10) ++Digits;
    char* const End = At + Digits;
    char* Digit = End;
    for (; Magnitude >= 10; Magnitude /= 100) {
        Digit -= 2;
        std::copy_n(DigitPairs.data() + 2 * (Magnitude % 100), 2, Digit);
    }
    if (Digit != At) *At = static_cast<char>('0' + Magnitude);
    return End;
}

// The most one step of a renderer writes: two numbers and two separators.
constexpr size_t StepRoom = 2 * 11 + 2;

// The most text an OBJECT IDENTIFIER's content renders to: a sub-identifier
// of n bytes has at most 2.1n + 1 digits and its dot, so four characters a
// byte hold them all (a one-byte first sub-identifier's two arcs among
// them), and a few more the last byte's padded copy.
constexpr size_t OidTextRoomFor(size_t ContentSize) { return 4 * ContentSize + 8; }
size_t OidTextRoom(size_t ContentSize) { return OidTextRoomFor(ContentSize); }

// Renders the sub-identifiers from byte Index on at At, with room for them
// (OidTextRoom), and returns the end of the text. With Ends given, records
// the length of the text from Start after each sub-identifier at the index
// of the byte that ends it, for every index below EndsSize.
char* PutOid(char* At, std::string_view Content, size_t Index = 0, uint16_t* Ends = nullptr, size_t EndsSize = 0,
             const char* Start = nullptr) {
    while (Index < Content.size()) {
        // A sub-identifier whose last byte still has the top bit set goes on
        // to the byte just past the content, which reads as 0 and ends it.
        uint32_t Arc = SubIdentifier([&] { return ByteAt(Content, Index++); });
        // Only a first sub-identifier of one byte carries the first two arcs.
        if (Index == 1) {
            At = WriteByte(At, static_cast<uint8_t>(Arc / 40));
            Arc %= 40;
        }
        *At++ = '.';
        At = Arc < 256 ? WriteByte(At, static_cast<uint8_t>(Arc)) : WriteDecimal(At, static_cast<int32_t>(Arc));
        if (Index < EndsSize) Ends[Index] = static_cast<uint16_t>(At - Start);
    }
    return At;
}

// Contents up to this long are rendered on the stack and copied into their
// string at their size, so that a short text takes no room of the heap.
constexpr size_t ShortOid = 64;

// Renders Content as an OBJECT IDENTIFIER into Value.
void RenderOid(std::string_view Content, std::string& Value) {
    if (Content.size() <= ShortOid) {
        char Text[OidTextRoomFor(ShortOid)];
        Value.assign(Text, PutOid(Text, Content));
        return;
    }
    Value.resize(OidTextRoom(Content.size()));
    Value.resize(static_cast<size_t>(PutOid(Value.data(), Content) - Value.data()));
}

// An IpAddress's octets as dotted decimals, however many there are, straight
// into Value: four characters an octet at most, and the last one's padding.
void RenderIpAddress(std::string_view Content, std::string& Value) {
    Value.resize(4 * Content.size() + 4);
    char* const Start = Value.data();
    char* At = Start;
    for (size_t Index = 0; Index < Content.size(); ++Index) {
        if (Index != 0) *At++ = '.';
        At = WriteByte(At, static_cast<uint8_t>(Content[Index]));
    }
    Value.resize(static_cast<size_t>(At - Start));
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

bool IsConstructed(int32_t Tag) { return (Tag & 0x20) != 0; }

}  // namespace

int32_t ReadBerLength(int32_t& ReadPos, const std::string& Data) { return LengthAt(ReadPos, Data); }

int32_t ReadSubIdentifier(int32_t& ReadPos, const std::string& Data) {
    return static_cast<int32_t>(SubIdentifier([&] { return NextByte(ReadPos, Data); }));
}

std::string OidBytesToText(const std::string& Content) {
    std::string Text;
    RenderOid(Content, Text);
    return Text;
}

std::string ReadBerItem(int32_t& ReadPos, const std::string& Data, int32_t& ValueTag) {
    const TBerItem Item = ReadBerItemView(ReadPos, Data);
    ValueTag = Item.Tag;
    std::string Value;
    RenderBerItem(Item, Value);
    return Value;
}

TBerItem ReadBerItemView(int32_t& ReadPos, std::string_view Data) {
    TBerItem Item;
    // Bytes that a 32-bit position cannot reach do not count as data.
    const int64_t DataLength = std::min<int64_t>(static_cast<int64_t>(Data.size()), LastPosition - 1);
    // A position before the data has nothing to read, like one at its end.
    if (ReadPos < 1 || int64_t{ReadPos} + 1 > DataLength) return Item;
    // The identifier and the first length byte are inside the data: read
    // straight, the short form's length with them.
    Item.Tag = static_cast<uint8_t>(Data[static_cast<size_t>(ReadPos) - 1]);
    const uint8_t First = static_cast<uint8_t>(Data[static_cast<size_t>(ReadPos)]);
    int32_t Length = First;
    if (First < 0x80) {
        ReadPos += 2;
    } else {
        ++ReadPos;
        Length = LengthAt(ReadPos, Data);
    }
    // Checked in 64 bits so that no length, however large or negative, fits
    // where the data does not reach; a negative one never fits at all.
    if (Length < 0 || int64_t{ReadPos} + Length - 1 > DataLength) return Item;
    Item.Fits = true;
    if (IsConstructed(Item.Tag)) return Item;  // entered: the next read is its first item
    // Inside the data, as just checked.
    Item.Content = std::string_view(Data.data() + (ReadPos - 1), static_cast<size_t>(Length));
    ReadPos += Length;
    return Item;
}

void RenderBerItem(const TBerItem& Item, std::string& Value) {
    if (!Item.Fits) {
        Value.clear();
        return;
    }
    if (Item.Tag == 0x04 || Item.Tag == 0x44) {  // OCTET STRING, Opaque: the bytes themselves
        Value.assign(Item.Content);
        return;
    }
    int32_t Number = 0;
    if (IsConstructed(Item.Tag)) {
        static constexpr char Hex[] = "0123456789ABCDEF";
        const char Header[] = {'$', Hex[Item.Tag >> 4], Hex[Item.Tag & 0x0F]};
        Value.assign(Header, sizeof Header);
    } else if (BerItemNumber(Item, Number)) {
        char Digits[StepRoom];
        Value.assign(Digits, WriteDecimal(Digits, Number));
    } else if (Item.Tag == 0x06) {
        RenderOid(Item.Content, Value);
    } else if (Item.Tag == 0x40) {
        RenderIpAddress(Item.Content, Value);
    } else {
        // NULL and every other primitive: skipped, no text.
        Value.clear();
    }
}

bool BerItemNumber(const TBerItem& Item, int32_t& Value) {
    if (!Item.Fits) return false;
    if (IsConstructed(Item.Tag)) {
        Value = Item.Tag;  // "$" and two hex digits read back as the tag itself
        return true;
    }
    switch (Item.Tag) {
        case 0x02: Value = TwosComplementInteger(Item.Content); return true;
        case 0x41:  // Counter
        case 0x42:  // Gauge
        case 0x43:  // TimeTicks
            Value = UnsignedInteger(Item.Content);
            return true;
        default: return false;
    }
}

void TOidTextCache::Render(const TBerItem& Item, std::string& Value, std::string_view Previous) {
    if (!Item.Fits || Item.Tag != 0x06) {
        RenderBerItem(Item, Value);
        Size = 0;
        return;
    }
    const std::string_view Content = Item.Content;
    // The bytes both begin with, up to the end of the last whole
    // sub-identifier among them, render to the same text.
    const size_t Common = std::min(Content.size(), Size);
    size_t Shared = static_cast<size_t>(
        std::mismatch(Content.begin(), Content.begin() + static_cast<std::ptrdiff_t>(Common), Last).first -
        Content.begin());
    while (Shared > 0 && static_cast<uint8_t>(Content[Shared - 1]) >= 0x80) --Shared;
    // A text shorter than the last one rendered is no text of it: none shared.
    const size_t SharedText = TextEnds[Shared] <= Previous.size() ? TextEnds[Shared] : 0;
    if (SharedText == 0) Shared = 0;
    const auto Render = [&](char* Start) {
        return PutOid(Start + SharedText, Content, Shared, TextEnds.data(), TextEnds.size(), Start);
    };
    if (Content.size() <= ShortOid) {
        // On the stack, the shared text first, then into Value at its size.
        char Text[OidTextRoomFor(ShortOid)];
        std::copy_n(Previous.data(), SharedText, Text);
        Value.assign(Text, Render(Text));
    } else {
        // Straight into Value; the shared text stands where it is when Value
        // holds the last text already, and resizing keeps it.
        const bool InPlace = Previous.data() == Value.data();
        Value.resize(SharedText + OidTextRoom(Content.size() - Shared));
        if (!InPlace) std::copy_n(Previous.data(), SharedText, Value.data());
        Value.resize(static_cast<size_t>(Render(Value.data()) - Value.data()));
    }
    // Kept for the next as it stands in the data: never copied.
    const bool Keep = Content.size() < TextEnds.size();
    Last = Content.data();
    Size = Keep ? Content.size() : 0;
}

}  // namespace kerrowan
