#include "record/Kept.h"

#include <algorithm>
#include <cstdint>

#include "base/Memory.h"
#include "show/TrapLines.h"
#include "show/ValueText.h"

namespace kerrowan {
namespace {

// How much is let go for room before the heap's free memory is handed back.
constexpr size_t GiveBackAfter = 16 << 20;

// How many bytes of notes may stand beyond the bound until a datagram comes.
constexpr size_t NoteRoom = 64 << 10;

// How many items are copied out of the lock at a time while writing.
constexpr size_t FewAtATime = 1024;

// What a heap block holding Requested bytes takes, as the C library's
// allocator rounds it: a word before it, sixteen-byte steps, 32 at least.
size_t HeapOf(size_t Requested) { return Requested == 0 ? 0 : std::max<size_t>(32, (Requested + 8 + 15) & ~size_t{15}); }

// What a string's bytes take beyond it: none when they fit inside it.
size_t HeapOf(const std::string& Text) { return Text.capacity() > 15 ? HeapOf(Text.capacity() + 1) : 0; }

size_t BytesOf(const TLines& Lines) {
    size_t Bytes = sizeof(TLines) + HeapOf(Lines.capacity() * sizeof(std::string));
    for (const std::string& Line : Lines) Bytes += HeapOf(Line);
    return Bytes;
}

}  // namespace

TLines KeptLines(const TTaken& Kept) { return DatagramLines(ViewOf(Kept)); }

std::string TKept::ForgottenLine() {
    return "Kerrowan keeps at most " + Counted(MostItems) + " datagrams or " + std::to_string(MostBytes >> 20) +
           " MiB of them: the oldest are let go as new ones come, and counted.";
}

TKept::TKept(size_t MostItems, size_t MostBytes) : MaxItems(MostItems), MaxBytes(MostBytes) {}

size_t TKept::StoredBytes(const TStored& Stored) {
    size_t Bytes = sizeof(TStored) + Stored.Size;
    if (Stored.Rare != nullptr) {
        const TSecurityOutcome& Security = Stored.Rare->Security;
        Bytes += HeapOf(sizeof(TTaken::TRare) + 16);
        for (const std::string* Text : {&Security.ScopedPdu, &Security.PrivWords, &Security.ReplyWords,
                                        &Security.OtherEngineId, &Stored.Rare->PassedOver.Discovery.LastAddress,
                                        &Stored.Rare->PassedOver.TimeWindow.LastAddress})
            Bytes += HeapOf(*Text);
    }
    return Bytes;
}

void TKept::TPart::Keep(const TTaken& Datagram) {
    TStored Stored;
    Stored.At = Datagram.At.time_since_epoch().count();
    // No datagram is longer; what would be is kept to its first bytes.
    const std::string_view Bytes = std::string_view(Datagram.Datagram).substr(0, UINT16_MAX);
    Stored.Place = Ring.Put(Bytes);
    Stored.Size = static_cast<uint16_t>(Bytes.size());
    Stored.ReceiveError = Datagram.ReceiveError;
    Stored.Bind6Error = Datagram.Bind6Error;
    Stored.Acknowledged = Datagram.Acknowledged;
    Stored.AnswerLimited = Datagram.AnswerLimited;
    Stored.Sender = Datagram.Sender;
    Stored.Local = Datagram.Local;
    Stored.Summary = Datagram.Summary;
    Stored.Rare = Datagram.Rare;
    if (Datagrams.empty()) First = Datagram.Number;
    Datagrams.push_back(std::move(Stored));
}

TTaken TKept::TPart::Out(size_t Index) const {
    const TStored& Stored = Datagrams[Index];
    TTaken Datagram;
    Datagram.Number = First + Index;
    Datagram.At = std::chrono::system_clock::time_point(std::chrono::system_clock::duration(Stored.At));
    Datagram.Datagram = Ring.At(Stored.Place, Stored.Size);
    Datagram.Sender = Stored.Sender;
    Datagram.Local = Stored.Local;
    Datagram.ReceiveError = Stored.ReceiveError;
    Datagram.Bind6Error = Stored.Bind6Error;
    Datagram.Acknowledged = Stored.Acknowledged;
    Datagram.AnswerLimited = Stored.AnswerLimited;
    Datagram.Rare = Stored.Rare;
    Datagram.Summary = Stored.Summary;
    return Datagram;
}

size_t TKept::TPart::After(uint64_t Number) const {
    if (Number < First) return 0;
    return static_cast<size_t>(std::min<uint64_t>(Datagrams.size(), Number - First + 1));
}

uint64_t TKept::Add(TTaken Datagram) {
    TTakenBatch One;
    One.Datagrams.push_back(std::move(Datagram));
    Take(One);
    return One.Datagrams.front().Number;
}

void TKept::Take(TTakenBatch& Batch) {
    bool GiveBack = false;
    {
        const std::lock_guard<std::mutex> Hold(Lock);
        Releasing = &Batch.LetGo;
        for (TTaken& Datagram : Batch.Datagrams) {
            Datagram.Number = Next++;
            // Its bytes are copied into the ring; what it holds apart is shared.
            Current.Keep(Datagram);
            Current.Bytes += StoredBytes(Current.Datagrams.back());
            Trim();
        }
        Releasing = nullptr;
        GiveBack = LetGoBytes >= GiveBackAfter;
        if (GiveBack) LetGoBytes = 0;
    }
    // What went for room is handed back now and then, out of the lock.
    if (GiveBack) GiveBackFreedMemory();
}

void TKept::AddNote(TLines Lines, bool Joined, uint64_t After) {
    const std::lock_guard<std::mutex> Hold(Lock);
    Current.Bytes += BytesOf(Lines);
    const uint64_t Before = After == 0 ? Next : After + 1;
    // After the notes already there before the same datagram.
    const auto At = std::upper_bound(Current.Notes.begin(), Current.Notes.end(), Before,
                                     [](uint64_t Number, const TNote& Note) { return Number < Note.Before; });
    Current.Notes.insert(At, {Before, std::move(Lines), Joined});
    // A note lets no datagram go that it tells of: it takes room beyond the
    // bound until the next datagram comes.
    Trim(NoteRoom);
}

void TKept::LetOldestGo(TPart& Part) {
    const uint64_t Oldest = Part.First;
    while (!Part.Notes.empty() && Part.Notes.front().Before <= Oldest) {
        Part.Bytes -= BytesOf(Part.Notes.front().Lines);
        Part.Notes.pop_front();
    }
    const size_t Bytes = StoredBytes(Part.Datagrams.front());
    Part.Bytes -= Bytes;
    LetGoBytes += Bytes;
    // Freed by whoever drops the batch that needed the room, when there is one.
    if (Releasing != nullptr && Part.Datagrams.front().Rare != nullptr)
        Releasing->push_back(std::move(Part.Datagrams.front().Rare));
    Part.Datagrams.pop_front();
    ++Part.First;
    Part.Ring.LetGoBefore(Part.Datagrams.empty() ? UINT64_MAX : Part.Datagrams.front().Place);
    LastLetGo = Oldest;
    ++Dropped;
}

void TKept::Trim(size_t Slack) {
    // The count bounds datagrams; notes, a few lines each, count in bytes.
    const auto Over = [this, Slack] {
        return Current.Datagrams.size() + Aside.Datagrams.size() > MaxItems ||
               Current.Bytes + Aside.Bytes + Beside > MaxBytes + Slack;
    };
    // What Clear put aside is older than anything kept since: it goes first.
    while (Over() && !Aside.Datagrams.empty()) LetOldestGo(Aside);
    if (Over() && Aside.Datagrams.empty()) Aside = {};
    while (Over() && !Current.Datagrams.empty()) LetOldestGo(Current);
    // Notes alone, with no datagram left to go first.
    while (Over() && !Current.Notes.empty()) {
        Current.Bytes -= BytesOf(Current.Notes.front().Lines);
        Current.Notes.pop_front();
    }
}

void TKept::Clear() {
    const std::lock_guard<std::mutex> Hold(Lock);
    if (Current.Datagrams.empty() && Current.Notes.empty()) return;
    Aside = std::move(Current);
    Current = {};
}

bool TKept::CanUndo() const {
    const std::lock_guard<std::mutex> Hold(Lock);
    return !Aside.Datagrams.empty() || !Aside.Notes.empty();
}

void TKept::Undo() {
    const std::lock_guard<std::mutex> Hold(Lock);
    // What was put aside is older than anything that came since.
    for (size_t Index = 0; Index < Current.Datagrams.size(); ++Index) Aside.Keep(Current.Out(Index));
    for (TNote& Note : Current.Notes) Aside.Notes.push_back(std::move(Note));
    Aside.Bytes += Current.Bytes;
    Current = std::move(Aside);
    Aside = {};
    Trim();
}

void TKept::ForgetCleared() {
    const std::lock_guard<std::mutex> Hold(Lock);
    Aside = {};
}

size_t TKept::Datagrams() const {
    const std::lock_guard<std::mutex> Hold(Lock);
    return Current.Datagrams.size();
}

uint64_t TKept::Forgotten() const {
    const std::lock_guard<std::mutex> Hold(Lock);
    return Dropped;
}

size_t TKept::Bytes() const {
    const std::lock_guard<std::mutex> Hold(Lock);
    return Current.Bytes + Aside.Bytes;
}

uint64_t TKept::NextNumber() const {
    const std::lock_guard<std::mutex> Hold(Lock);
    return Next;
}

uint64_t TKept::OldestNumber() const {
    const std::lock_guard<std::mutex> Hold(Lock);
    return Current.Datagrams.empty() ? Next : Current.First;
}

void TKept::CountBeside(size_t Bytes) {
    const std::lock_guard<std::mutex> Hold(Lock);
    Beside = Bytes;
    Trim();
}

bool TKept::At(size_t Index, TTaken& Datagram) const {
    const std::lock_guard<std::mutex> Hold(Lock);
    if (Index >= Current.Datagrams.size()) return false;
    Datagram = Current.Out(Index);
    return true;
}

TKept::TSince TKept::Since(uint64_t First) const {
    const std::lock_guard<std::mutex> Hold(Lock);
    TSince Counts;
    Counts.Kept = Current.Datagrams.size() - Current.After(First - 1);
    Counts.Aside = Aside.Datagrams.size() - Aside.After(First - 1);
    Counts.LetGo = LastLetGo >= First ? LastLetGo - First + 1 : 0;
    return Counts;
}

bool TKept::Find(uint64_t Number, TTaken& Datagram) const {
    const std::lock_guard<std::mutex> Hold(Lock);
    if (Number < Current.First || Number - Current.First >= Current.Datagrams.size()) return false;
    Datagram = Current.Out(static_cast<size_t>(Number - Current.First));
    return true;
}

size_t TKept::After(uint64_t Number, size_t Most, std::vector<TTaken>& Into) const {
    const std::lock_guard<std::mutex> Hold(Lock);
    size_t Taken = 0;
    for (size_t Index = Current.After(Number); Index < Current.Datagrams.size() && Taken < Most; ++Index, ++Taken)
        Into.push_back(Current.Out(Index));
    return Taken;
}

bool TKept::NextFew(uint64_t& After, uint64_t Last, std::vector<TTaken>& Datagrams,
                    std::vector<TNote>& Notes) const {
    const std::lock_guard<std::mutex> Hold(Lock);
    size_t Index = Current.After(After);
    uint64_t Upto = After;
    for (; Index < Current.Datagrams.size() && Current.First + Index <= Last && Datagrams.size() < FewAtATime; ++Index) {
        Datagrams.push_back(Current.Out(Index));
        Upto = Current.First + Index;
    }
    const bool Done = Index == Current.Datagrams.size() || Current.First + Index > Last;
    // The notes before these datagrams, and at the end those after the last.
    const uint64_t NotesUpto = Done ? Last + 1 : Upto;
    auto Note = std::upper_bound(Current.Notes.begin(), Current.Notes.end(), After,
                                 [](uint64_t Number, const TNote& Later) { return Number < Later.Before; });
    for (; Note != Current.Notes.end() && Note->Before <= NotesUpto; ++Note) Notes.push_back(*Note);
    After = NotesUpto;
    return !Done;
}

}  // namespace kerrowan
