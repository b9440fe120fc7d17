// Reads ASN.1 BER items one at a time and renders each value as text, the
// way the trap decoder walks a datagram. Positions are 1-based; every routine
// leaves ReadPos at the first byte it did not consume. Nothing here fails:
// what cannot be read comes back as empty text, and bytes outside the data
// read as 0.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kerrowan {

// Value tag reported when fewer than two bytes were left to read an item.
inline constexpr int32_t BerTagNothingRead = 5;

// A BER length: short form, or long form with the high bytes dropped past
// 32 bits (four length bytes with the top bit set give a negative length).
int32_t ReadBerLength(int32_t& ReadPos, const std::string& Data);

// One base-128 sub-identifier of an OBJECT IDENTIFIER, wrapping at 32 bits.
int32_t ReadSubIdentifier(int32_t& ReadPos, const std::string& Data);

// One item. A constructed item gives "$" and its tag in two hex digits and
// leaves ReadPos on its first content byte, so the next call enters it.
std::string ReadBerItem(int32_t& ReadPos, const std::string& Data, int32_t& ValueTag);

// The content octets of an OBJECT IDENTIFIER as dotted decimal text.
std::string OidBytesToText(const std::string& Content);

// One item as read, before its value is rendered: what ReadBerItem does in
// two steps, so that the trap decoder renders straight into its fields and
// takes numbers without going through text.
struct TBerItem {
    int32_t Tag = BerTagNothingRead;
    bool Fits = false;         // identifier and length read, content inside the data
    std::string_view Content;  // the content octets of a primitive item that fits
};

// Reads the identifier and length, and consumes the content of a primitive
// item, exactly as ReadBerItem does.
TBerItem ReadBerItemView(int32_t& ReadPos, std::string_view Data);

// The value text of an item, as ReadBerItem gives it, into Value (reusing its storage).
void RenderBerItem(const TBerItem& Item, std::string& Value);

// The number an item's value text stands for, when it is a number in any
// case (INTEGER, Counter, Gauge, TimeTicks, and "$" headers read as hex);
// false for items whose text must be read to tell.
bool BerItemNumber(const TBerItem& Item, int32_t& Value);

// Renders items as RenderBerItem does, remembering where the last OBJECT
// IDENTIFIER's content stands so that the next one reuses the text of the
// sub-identifiers both begin with: the names of one trap's bindings mostly
// share a long prefix. The last content must still be where it was (in the
// datagram being read), and Previous is the text rendered for it (Value
// itself, or the string it was rendered into). Meant for the stack of one
// decode; it allocates only the text it renders.
class TOidTextCache {
public:
    void Render(const TBerItem& Item, std::string& Value, std::string_view Previous);

    TOidTextCache() { TextEnds[0] = 0; }

private:
    const char* Last = nullptr;  // the last OID's content, Size bytes of it
    size_t Size = 0;             // 0 when there is none to share, or it was too long to keep
    // The text's length after the sub-identifier that ends before byte i
    // (0 before the first), for contents of up to 64 bytes.
    std::array<uint16_t, 65> TextEnds;
};

}  // namespace kerrowan
