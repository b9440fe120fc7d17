// The list of every datagram kept, a row each, as both windows show it:
// when, from whom, what it is and its name, what its security said, how
// many bindings and bytes, and a mark when it failed (authentication, what
// could not be decrypted, broken, not SNMP). A filter narrows it to the
// datagrams whose lines hold a text, or to one sender or one trap, and
// repeats can be folded (the same trap from the same address as one row,
// with its count and rate): an agent sends from whatever port it is given,
// so a sender is its address. Filtering goes on a thread of its own, through
// whatever is kept, so that the window never waits for it; the window asks
// for the rows it draws, and only those are made.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "desk/Kept.h"
#include "show/ByteLayout.h"

namespace kerrowan {

// What makes a row stand out: how its datagram failed.
enum class TMark : uint8_t { None, AuthenticationFailed, NotDecrypted, UnknownUser, Broken, NotSnmp };
std::string MarkWords(TMark Mark);

struct TDatagramRow {
    uint64_t Number = 0;  // the kept datagram's (the latest, for a fold)
    std::string Time;     // local time of day, to the millisecond
    std::string Sender;
    std::string What;      // "SNMPv2c Trap", "SNMPv3 InformRequest", "not SNMP"
    std::string Name;      // the trap's name, or empty
    std::string Security;  // "community public", "user u1, verified and decrypted"
    std::string Bindings;
    std::string Size;
    TMark Mark = TMark::None;
    uint64_t Count = 1;  // the datagrams a folded row stands for
    std::string Rate;    // how often they came, for a fold of more than one

    // The cells in the order of RowColumns.
    std::vector<std::string> Cells() const;
};

inline constexpr const char* RowColumns[] = {"Time", "Sender", "What", "Name", "Security", "Bindings", "Size", "Count"};
inline constexpr size_t RowColumnCount = sizeof RowColumns / sizeof RowColumns[0];

TDatagramRow RowOf(const TKeptDatagram& Kept);

// Everything about one datagram: its lines, exactly as the record has them,
// and its bytes, as a hex dump and as BER items.
struct TDatagramDetail {
    uint64_t Number = 0;
    TLines Lines;
    std::string Dump;
    TByteLayout Layout;
};
TDatagramDetail DetailOf(const TKeptDatagram& Kept);

class TDatagramList {
public:
    struct TFilter {
        std::string Text;    // lines holding it, in any case
        std::string Sender;  // from this address (any port), or any
        std::string Name;    // exactly this trap, or any
        bool Fold = false;   // repeats as one row
        bool Narrows() const { return !Text.empty() || !Sender.empty() || !Name.empty(); }
        bool operator==(const TFilter&) const = default;
        // What narrows it besides the text, in words: "Only datagrams from
        // 192.0.2.1", "Only coldStart"; empty when nothing does.
        std::string Narrowing() const;
    };

    explicit TDatagramList(const TKept& Store);
    ~TDatagramList();
    TDatagramList(const TDatagramList&) = delete;
    TDatagramList& operator=(const TDatagramList&) = delete;

    // The filter from now on: the list is made afresh through what is kept.
    void SetFilter(TFilter Filter);
    TFilter Filter() const;
    // What is kept was cleared or brought back: the list is made afresh.
    void Reset();

    // The rows now; they grow as datagrams come and as the filter goes on.
    size_t Rows() const;
    bool Row(size_t Index, TDatagramRow& Row) const;
    // The kept datagram a row shows (a fold's latest); 0 when none.
    uint64_t NumberAt(size_t Index) const;
    // The row that shows kept datagram Number, or Rows() when none does.
    size_t RowOfNumber(uint64_t Number) const;
    // Whether the filter is still going through what is kept.
    bool Scanning() const;
    // Goes up whenever the rows are made afresh, so that a window draws
    // them all again, not only what came.
    uint64_t Resets() const;
    // Waits until the filter has gone through what is kept now (for tests
    // and benchmarks); false when it did not within Ms.
    bool AwaitScanned(int Ms) const;

private:
    struct TGroup {
        uint64_t Latest = 0;
        uint64_t Count = 0;
        std::chrono::system_clock::time_point First, Last;
    };
    void Scan();
    bool Matches(const TKeptDatagram& Datagram, const TFilter& Filter, const std::string& Lowered) const;
    // Every kept datagram is a row: nothing to scan.
    bool Plain() const { return !Wanted.Narrows() && !Wanted.Fold; }

    const TKept& Store;
    mutable std::mutex Lock;
    std::condition_variable Woken;
    TFilter Wanted;
    uint64_t Generation = 0;
    uint64_t Scanned = 0;  // the last datagram number looked at
    bool CaughtUp = true;
    std::vector<uint64_t> Matched;
    std::vector<TGroup> Groups;
    std::map<std::pair<std::string, std::string>, size_t> GroupOf;  // by sender and name
    bool Stopping = false;
    std::thread Worker;
};

// The rows a window shows of a list, followed as the list changes: how many
// it has told its view of, and the rows it drew lately, each made once
// (a window asks for a row every time it paints one of its cells).
class TShownRows {
public:
    explicit TShownRows(const TDatagramList& List) : List(List) {}

    // What changed since the window last took it in: every row made afresh
    // (a new filter, a clear), or rows that came at the end; and whether
    // the rows shown must be drawn again though none came (a fold's count).
    struct TChange {
        enum class TKind : uint8_t { None, Afresh, Grew } Kind = TKind::None;
        size_t Rows = 0;  // the rows once it is taken in
        bool Redraw = false;
    };
    TChange Look() const;
    // Takes Change in: the rows now, the rows made forgotten where they may
    // have changed.
    void Take(const TChange& Change);

    size_t Rows() const { return Count; }
    // Row Index, made when first asked for; null past the end.
    const TDatagramRow* At(size_t Index);

private:
    static constexpr size_t MostMade = 512;
    const TDatagramList& List;
    size_t Count = 0;
    uint64_t Resets = 0;
    std::map<size_t, TDatagramRow> Made;
};

}  // namespace kerrowan
