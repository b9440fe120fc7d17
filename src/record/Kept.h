// Every datagram taken, kept as it came, in the order taken, with the notes
// a window appended between them (why a press got nothing, what a session
// took): what Save writes, as text or as a capture file, and what a list
// of datagrams shows. Bounded by count and by bytes, far beyond what a
// storm brings; past the bound the oldest go, counted, never silently.
// Each datagram costs its own bytes, kept in a ring, and a small record
// with its summary: a typical trap's 120 bytes take 256.
// Taken from any thread. Clear puts it all aside, until Undo brings it back
// or the next receive lets it go.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/ByteRing.h"
#include "base/ChunkedQueue.h"
#include "show/TrapLines.h"
#include "snmp/Summary.h"
#include "snmp/Taken.h"
#include "receive/Outlet.h"
#include "snmp/TrapAttempt.h"

namespace kerrowan {

using TLines = std::vector<std::string>;

// A datagram's lines, as the record shows them, made from its bytes.
TLines KeptLines(const TTaken& Kept);

// The store is the first outlet of receiving: it numbers what it keeps.
class TKept : public TOutlet {
public:
    static constexpr size_t MostItems = 1000000;
    static constexpr size_t MostBytes = size_t{256} << 20;

    explicit TKept(size_t MostItems = TKept::MostItems, size_t MostBytes = TKept::MostBytes);

    // Keeps a datagram, numbered here; its number.
    uint64_t Add(TTaken Datagram);
    // Keeps a batch handed on by receiving, numbering each in it.
    void Take(TTakenBatch& Batch) override;
    // Keeps lines between the datagrams, after the last or, when After is
    // given, right after the datagram numbered After; Joined: as more lines
    // of that datagram's, with no blank line between.
    void AddNote(TLines Lines, bool Joined = false, uint64_t After = 0);

    void Clear();
    bool CanUndo() const;
    // Brings back what Clear put aside, before whatever came since.
    void Undo();
    // The next receive lets what Clear put aside go.
    void ForgetCleared();

    // Datagrams kept now, how many were let go for room (not those Clear put
    // aside), and the bytes kept, with those Clear put aside, which count
    // within the same bound: what Clear put aside goes first for room.
    size_t Datagrams() const;
    uint64_t Forgotten() const;
    size_t Bytes() const;

    // The number the next datagram kept will have, and of the oldest kept
    // now (the next's when none is).
    uint64_t NextNumber() const;
    uint64_t OldestNumber() const;
    // What is kept beside the datagrams about them (the list's index of
    // them), in bytes: counted within the same bound, so that the oldest
    // go to make room for it too.
    void CountBeside(size_t Bytes);
    // Of the datagrams numbered First and after: how many are kept now, how
    // many Clear put aside, how many were let go for room.
    struct TSince {
        uint64_t Kept = 0;
        uint64_t Aside = 0;
        uint64_t LetGo = 0;
    };
    TSince Since(uint64_t First) const;

    // Writes every item kept when it is called, in order, to Write, a chunk
    // at a time, stopping when it returns false: the lines of each, a blank
    // line between (text), or each datagram as a packet of a capture file
    // (see Capture.h). The lines are made as they are written, and the items
    // are taken a few at a time, so that the receiver keeps on meanwhile.
    // False when Write was.
    using TWrite = std::function<bool(std::string_view)>;
    bool WriteText(const TWrite& Write) const;
    bool WriteCapture(const TWrite& Write) const;
    // The same of the datagrams numbered Numbers alone, those still kept,
    // without the notes; the text of at most Most of them, how many into
    // Written.
    bool WriteTextOf(const std::vector<uint64_t>& Numbers, const TWrite& Write, size_t Most = SIZE_MAX,
                     size_t* Written = nullptr) const;
    bool WriteCaptureOf(const std::vector<uint64_t>& Numbers, const TWrite& Write) const;

    // The kept datagram at Index (0 the oldest), for a list; the one
    // numbered Number; and up to Most of those numbered after Number, in
    // order, appended to Into (how many).
    bool At(size_t Index, TTaken& Datagram) const;
    bool Find(uint64_t Number, TTaken& Datagram) const;
    size_t After(uint64_t Number, size_t Most, std::vector<TTaken>& Into) const;

    // The line said once the oldest start to go for room.
    static std::string ForgottenLine();

private:
    // Lines that came before the datagram numbered Before.
    struct TNote {
        uint64_t Before;
        TLines Lines;
        bool Joined = false;
    };
    // A datagram as kept: its bytes in its part's ring, its number its
    // place in the part's queue, the rest as small as it comes.
    struct TStored {
        int64_t At = 0;      // the clock's count since its epoch
        uint64_t Place = 0;  // in the ring
        uint16_t Size = 0;
        int16_t ReceiveError = 0;
        int16_t Bind6Error = 0;
        bool Acknowledged : 1 = false;
        bool AnswerLimited : 1 = false;
        TAddress Sender;
        TAddress Local;
        TSummary Summary;
        std::shared_ptr<const TTaken::TRare> Rare;
    };
    struct TPart {
        TChunkedQueue<TStored> Datagrams;
        TByteRing Ring;
        uint64_t First = 0;  // the number of the oldest datagram
        std::deque<TNote> Notes;
        size_t Bytes = 0;
        // The datagram at Index, as it came; the index of the first
        // numbered after Number.
        TTaken Out(size_t Index) const;
        size_t After(uint64_t Number) const;
        void Keep(const TTaken& Datagram);
    };
    // While a batch is taken: where what is let go for its room goes.
    std::vector<std::shared_ptr<const TTaken::TRare>>* Releasing = nullptr;
    static size_t StoredBytes(const TStored& Stored);
    // Lets the oldest go, what Clear put aside first, until both parts are
    // within the bound, and Slack bytes beyond it.
    void Trim(size_t Slack = 0);
    // Lets the oldest datagram of Part go, with the notes before it.
    void LetOldestGo(TPart& Part);
    // The items after those numbered up to After and no later than Last, a
    // few at a time; false when there are none.
    bool NextFew(uint64_t& After, uint64_t Last, std::vector<TTaken>& Datagrams, std::vector<TNote>& Notes) const;

    const size_t MaxItems;
    const size_t MaxBytes;
    mutable std::mutex Lock;
    TPart Current;
    TPart Aside;
    uint64_t Next = 1;
    uint64_t Dropped = 0;
    // The number of the last datagram let go for room: those go oldest
    // first, so every datagram from a session's first to it went.
    uint64_t LastLetGo = 0;
    size_t Beside = 0;
    size_t LetGoBytes = 0;  // since the heap's free memory was last handed back
};

}  // namespace kerrowan
