// The list of every datagram kept, a row each, as both windows show it:
// when, from whom, what it is and its name, what its security said, how
// many bindings and bytes, and a mark when it failed (authentication, what
// could not be decrypted, broken, not SNMP). A filter narrows it to the
// datagrams whose lines hold a text, or to one sender or one trap, and
// repeats can be folded: what is the same (the same trap from the same
// address, with the same agent address, community or user and what its
// security made of it, version and PDU) as one row, with its count and its
// rate over the last seconds; an agent sends from whatever port it is
// given, so a sender is its address. Filtering goes on a thread of its
// own, through whatever is kept, so that the window never waits for it;
// the window asks for the rows it draws, and only those are made. What the
// list keeps of each datagram goes as the store lets the datagram go, and
// is counted within the store's bound.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/ChunkedQueue.h"
#include "base/KeyedHash.h"
#include "base/Parallel.h"
#include "record/Kept.h"
#include "record/DatagramRow.h"
#include "snmp/Summary.h"

namespace kerrowan {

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

    // Store is told what the list keeps, and keeps it within its bound.
    explicit TDatagramList(TKept& Store);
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
    // The kept datagram a row shows (a fold's latest); 0 when none. The
    // same of many rows, those that show one.
    uint64_t NumberAt(size_t Index) const;
    std::vector<uint64_t> NumbersAt(const std::vector<size_t>& Rows) const;
    // The row that shows kept datagram Number, or Rows() when none does.
    size_t RowOfNumber(uint64_t Number) const;
    // Whether the filter is still going through what is kept.
    bool Scanning() const;
    // Goes up whenever the rows are made afresh, so that a window draws
    // them all again, not only what came.
    uint64_t Resets() const;
    // Rows that left the list's start since it was last made afresh, as
    // the store let their datagrams go; a window takes them away at the top.
    uint64_t Gone() const;
    // Goes up whenever the rows of a fold change in place (a count, a rate),
    // so that a window draws them again.
    uint64_t Changes() const;
    // Waits until the filter has gone through what is kept now (for tests
    // and benchmarks); false when it did not within Ms.
    bool AwaitScanned(int Ms) const;
    // What the list keeps about the datagrams, in bytes: counted within
    // the store's bound, as the store counts its own.
    size_t Bytes() const;
    // Changed is called, on the list's own thread, whenever the filter's
    // going through what is kept may have changed the rows; it must return
    // at once. Once Watch returns, the one before is called no more.
    void Watch(std::function<void()> Changed);

private:
    struct TGroup {
        TKeyedHash Key;
        uint64_t Latest = 0;
        uint32_t Count = 0;  // its datagrams still kept
        TRate Rate;
    };
    // In chunks, never one block: a fold of a million senders grows
    // without ever copying itself into a block twice its size.
    using TGroups = TChunkedQueue<TGroup, 512>;
    // A fold's groups by key: open addressing over their indices, so that
    // each costs a few bytes beyond itself.
    class TGroupIndex {
    public:
        static constexpr uint32_t None = ~uint32_t{0};
        uint32_t Find(const TKeyedHash& Key, const TGroups& Groups) const;
        void Put(const TKeyedHash& Key, uint32_t Group, const TGroups& Groups);
        void Remove(const TKeyedHash& Key, const TGroups& Groups);
        // Made again over the groups with datagrams kept.
        void Rebuild(const TGroups& Groups);
        size_t Bytes() const { return Slots.capacity() * sizeof(uint32_t); }

    private:
        std::vector<uint32_t> Slots;  // a group's index + 1, 0 for none
        size_t Used = 0;
    };

    void Scan();
    // Made afresh; for a text made longer, from what the shorter found
    // among the datagrams up to NarrowerUpTo.
    void Reset(std::deque<uint64_t> Narrower, uint64_t NarrowerUpTo);
    bool Matches(const TTaken& Datagram, const TFilter& Filter, const std::string& Lowered) const;
    // Every kept datagram is a row: nothing to scan.
    bool Plain() const { return !Wanted.Narrows() && !Wanted.Fold; }
    // Lets go what the list keeps of datagrams the store let go; with Lock held.
    void Trim();
    // A datagram looked at while folding: into its group when it matched
    // (Key its fold key), or none; with Lock held.
    void Fold(const TTaken& Datagram, const std::string* Key);
    // The groups with none of their datagrams kept taken out; with Lock held.
    void Compact();
    // What the list keeps, in bytes, with Lock held; and told to the store.
    size_t BytesHeld() const;
    void TellStore();

    TKept& Store;
    mutable std::mutex Lock;
    std::condition_variable Woken;
    TFilter Wanted;
    uint64_t Generation = 0;
    uint64_t Reshapes = 0;  // rows that left from among the others
    uint64_t Scanned = 0;  // the last datagram number looked at
    bool CaughtUp = true;
    // The datagrams matched, in order; those let go leave at the front.
    std::deque<uint64_t> Matched;
    // What a shorter text matched, looked at again before the rest.
    std::deque<uint64_t> Candidates;
    uint64_t CandidatesUpTo = 0;
    bool UseCandidates = false;
    uint64_t GoneRows = 0;
    uint64_t PlainFirst = 0;  // the store's oldest when the list was made afresh
    // Folded: the groups in the order they first came (dead ones, whose
    // datagrams are all let go, until compacted), the live ones' indices,
    // and for each datagram looked at from FoldedFirst on, its group.
    TGroups Groups;
    std::vector<uint32_t> Live;
    TGroupIndex Index;
    std::deque<uint32_t> GroupOfDatagram;
    uint64_t FoldedFirst = 0;
    uint64_t FoldChanges = 0;
    size_t Dead = 0;
    size_t Compactions = 0;
    bool Stopping = false;
    std::function<void()> Changed;  // called with Lock held
    TWorkers Helpers;  // made before Worker, which uses them
    std::thread Worker;
};

}  // namespace kerrowan
