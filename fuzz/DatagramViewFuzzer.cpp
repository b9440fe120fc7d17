// What the list shows of arbitrary datagrams: a row, and the bytes view (a
// hex dump and the BER items as a tree). What a person relies on: every
// item and what it lights up lies within the datagram, in the order of its
// bytes, each header shown as its bytes are; the tree is never deeper than
// it is shown; where reading stopped is one item, chosen first; and the
// walk over the bytes ends, however deeply they nest.
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "base/Hex.h"
#include "record/DatagramList.h"
#include "show/ByteLayout.h"

namespace {

using namespace kerrowan;

// A line of the tree names a value in at most what a value shows, with a
// few words around it.
constexpr size_t MostLineBytes = 6 + 3 * 512 + 600;

void CheckLayout(std::string_view Datagram, const TByteLayout& Layout) {
    size_t Stops = 0, Previous = 0;
    for (size_t Index = 0; Index < Layout.Items.size(); ++Index) {
        const TByteItem& Item = Layout.Items[Index];
        FUZZ_CHECK(Item.Offset <= Datagram.size() && Item.Span() <= Datagram.size() - Item.Offset);
        FUZZ_CHECK(Item.Offset >= Previous);
        Previous = Item.Offset;
        FUZZ_CHECK(Item.Depth >= 0 && Item.Depth <= MostShownDepth + 1);
        // One level deeper than what came before it at most: each has a parent.
        FUZZ_CHECK(Index == 0 ? Item.Depth == 0 : Item.Depth <= Layout.Items[Index - 1].Depth + 1);
        FUZZ_CHECK(Item.Line().size() <= MostLineBytes);
        if (Item.Kind == TByteItem::TKind::Stop) {
            ++Stops;
            FUZZ_CHECK(Index == Layout.FirstChoice && Item.Offset == Layout.StopOffset);
            FUZZ_CHECK(Item.Offset + Item.Span() == Datagram.size());
        } else if (Item.Kind == TByteItem::TKind::Item) {
            FUZZ_CHECK(Item.Header == HexPairs(Datagram.substr(Item.Offset, Item.HeaderLength)));
            FUZZ_CHECK(Item.HeaderLength >= 2 && Item.HeaderLength <= 128);
        }
    }
    FUZZ_CHECK(Stops == (Layout.Stopped ? 1u : 0u));
    FUZZ_CHECK(Layout.Stopped || Layout.FirstChoice == 0);
    FUZZ_CHECK(!Layout.Items.empty());
    FUZZ_CHECK(Layout.StopCount == (Layout.Stopped ? Datagram.size() - Layout.StopOffset : 0));
}

void CheckDump(std::string_view Datagram) {
    const std::string Dump = HexDump(Datagram);
    FUZZ_CHECK(Dump.size() == (Datagram.size() + 15) / 16 * (HexDumpRow + 1));
    if (Datagram.empty()) return;
    // What any item lights stands within the dump.
    for (const auto& [Start, Length] : HexDumpRanges(0, Datagram.size())) FUZZ_CHECK(Start + Length <= Dump.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, size_t Size) {
    const std::string_view Datagram(reinterpret_cast<const char*>(Bytes), Size);
    CheckLayout(Datagram, LayOutBytes(Datagram));
    CheckDump(Datagram);
    TTaken Kept;
    Kept.Datagram = std::string(Datagram);
    Summarize(Kept);
    const TDatagramRow Row = RowOf(Kept);
    // The heading its summary gives is the one its lines begin with.
    const TLines Lines = KeptLines(Kept);
    FUZZ_CHECK(!Lines.empty() && Lines[0] == DatagramHeading(ViewOf(Kept), Kept.Summary));
    FUZZ_CHECK(!Row.What.empty());
    for (const std::string& Cell : Row.Cells()) FUZZ_CHECK(Cell.size() <= MostLineBytes);
    return 0;
}
