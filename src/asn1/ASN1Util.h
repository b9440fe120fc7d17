// Reads ASN.1 BER items one at a time and renders each value as text, the
// way the trap decoder walks a datagram. Positions are 1-based; every routine
// leaves ReadPos at the first byte it did not consume. Nothing here fails:
// what cannot be read comes back as empty text, and bytes outside the data
// read as 0.
#pragma once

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

// ReadBerItem that renders into Value, reusing its storage: the form the
// trap decoder uses so that a decode allocates no temporaries.
void ReadBerItemInto(int32_t& ReadPos, std::string_view Data, int32_t& ValueTag,
                     std::string& Value);

}  // namespace kerrowan
