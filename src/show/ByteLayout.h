// A datagram's bytes as a person reads them beside its lines: a hex dump,
// and its BER items as a tree, each with its offset, tag, length and what
// it is in the SNMP message (version, community, the PDU, each binding's
// name and value, an SNMPv3 message's header and security parameters), and
// where reading stopped, with why, so that a broken agent's fault is seen
// at its byte. Toolkit-free, for both windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kerrowan {

// One BER item: where it starts, how long its identifier and length are,
// how long its contents are, its identifier, how deep it stands (0 the
// message itself) and what it is, in words.
struct TByteItem {
    size_t Offset = 0;
    size_t HeaderLength = 0;
    size_t Length = 0;
    uint8_t Tag = 0;
    int Depth = 0;
    std::string What;
    // The item as one line of a tree: "0x0012 02 1: version 1 (SNMPv2c)".
    std::string Line() const;
};

struct TByteLayout {
    std::vector<TByteItem> Items;
    // Where reading stopped before the end, and why; Stopped false when
    // every byte was read as an item.
    bool Stopped = false;
    size_t StopOffset = 0;
    size_t StopCount = 0;  // the bytes from there to the end
    std::string StopReason;
    // The line that says it, or empty.
    std::string StopLine() const;
};

TByteLayout LayOutBytes(std::string_view Datagram);

// The bytes as rows of sixteen: offset, hex and the printable ASCII, each
// row of the same width (HexDumpRow characters and a line end).
inline constexpr size_t HexDumpRow = 72;
std::string HexDump(std::string_view Datagram);
// Where bytes From..From+Count stand in HexDump's text: a range of
// characters (start, length) for each row they cover.
std::vector<std::pair<size_t, size_t>> HexDumpRanges(size_t From, size_t Count);

}  // namespace kerrowan
