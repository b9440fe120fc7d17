// A datagram's bytes as a person reads them beside its lines: a hex dump,
// and its BER items as a tree, each with its offset, its header octets,
// length and what it is in the SNMP message (version, community, the PDU,
// each binding's name and value, an SNMPv3 message's header and security
// parameters), and where reading stopped, with why, so that a broken
// agent's fault is seen at its byte. Walked without recursion, however
// deeply the bytes nest. Toolkit-free, for both windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kerrowan {

// One BER item: where it starts, its identifier and length octets as they
// came, how long its contents are, its identifier, how deep it stands (0
// the message itself) and what it is, in words. Among them stand the place
// where reading stopped, under the item it stopped in, and the place below
// which items nested deeper than MostShownDepth are not shown.
struct TByteItem {
    enum class TKind : uint8_t { Item, Stop, Cut };
    size_t Offset = 0;
    size_t HeaderLength = 0;
    size_t Length = 0;  // the contents'; for a stop, the bytes from there to the end
    uint8_t Tag = 0;
    int Depth = 0;
    std::string What;
    std::string Header;  // "30 82 04 4C"
    TKind Kind = TKind::Item;
    // The bytes it covers in the dump: its header and contents.
    size_t Span() const { return HeaderLength + Length; }
    // The item as one line of a tree: "0x0012 02 01, length 1: version 1
    // (SNMPv2c)"; "Reading stopped at 0x004F: ..." for the stop.
    std::string Line() const;
};

// How deep items are shown: far deeper than any SNMP message nests (an
// SNMPv3 binding's value stands at depth 6), far shallower than any tree
// a window draws, or any thread's stack, could take.
inline constexpr int MostShownDepth = 32;

struct TByteLayout {
    std::vector<TByteItem> Items;
    // Where reading stopped before the end, and why; Stopped false when
    // every byte was read as an item.
    bool Stopped = false;
    size_t StopOffset = 0;
    size_t StopCount = 0;  // the bytes from there to the end
    std::string StopReason;
    // How deep the items nest, and whether some are too deep to be shown.
    int Deepest = 0;
    bool Cut() const { return Deepest > MostShownDepth; }
    // The item a window chooses first (where reading stopped, which is what
    // a broken agent's user looks for first), and how deep it opens the
    // tree at first: one level when there are few items at the top, so that
    // the message's own items show, or none.
    size_t FirstChoice = 0;
    int OpenDepth = 0;
    // The line that says it, or empty.
    std::string StopLine() const;
    // The tree's shape: the item each one stands under (the last before it
    // one level up), NoParent for those at the top; one for each of Items.
    static constexpr size_t NoParent = static_cast<size_t>(-1);
    std::vector<size_t> Parents() const;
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
