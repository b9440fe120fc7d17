/*
 * Keeps the rows of a list over the store's datagrams: every one kept, those a filter matches, or
 * groups folded by key. With neither filter nor fold, rows are read straight from the store.
 * Otherwise a worker thread in Scan reads the store in number order, matches outside the lock, and
 * adds to Matched or to the groups under it, while the other methods answer from that same state.
 * Reset empties it and raises Generation, by which Scan knows to throw away a round begun before.
 * Trim takes out what the store has let go.
 */
#include "record/DatagramList.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "show/Heading.h"
#include "show/HonestText.h"
#include "show/ValueText.h"
#include "asn1/BerReader.h"
#include "base/Memory.h"
#include "snmp/Rfc3584.h"
#include "snmp/SnmpMessage.h"
#include "snmp/TrapCheck.h"

namespace kerrowan {
namespace {

// Datagrams a thread matches at a time, and the most threads beside the
// list's own: a look at the store takes enough for each of them.
constexpr size_t PieceSize = 64;
constexpr size_t MostHelpers = 7;
// 512 for each thread, the scanning one included: with 7 helpers, 4096 datagrams in 64 pieces.
const size_t ScanAtATime = 512 * (1 + TWorkers::Helpers(MostHelpers));
// How often the filter looks for datagrams that came since, when caught up.
constexpr auto LookAgain = std::chrono::milliseconds(100);

// ASCII letters folded to lower case, every other byte as it is (a UTF-8
// sequence's bytes are never letters).
constexpr unsigned char Fold(unsigned char C) { return C >= 'A' && C <= 'Z' ? static_cast<unsigned char>(C - 'A' + 'a') : C; }

std::string Lowered(std::string Text) {
    for (char& C : Text) C = static_cast<char>(Fold(static_cast<unsigned char>(C)));
    return Text;
}

// Whether Line holds Lowered in any case: compared where its first
// character stands, never copied.
bool HoldsFolded(std::string_view Line, std::string_view Lowered) {
    if (Lowered.empty()) return true;
    if (Line.size() < Lowered.size()) return false;
    // Only Line's bytes are folded below, so Lowered must come already folded: a capital in it
    // would match nothing.
    const unsigned char First = static_cast<unsigned char>(Lowered[0]);
    for (size_t At = 0; At + Lowered.size() <= Line.size(); ++At) {
        if (Fold(static_cast<unsigned char>(Line[At])) != First) continue;
        size_t Same = 1;
        while (Same < Lowered.size() && Fold(static_cast<unsigned char>(Line[At + Same])) == static_cast<unsigned char>(Lowered[Same]))
            ++Same;
        if (Same == Lowered.size()) return true;
    }
    return false;
}

}  // namespace

// Words for the sender and name alone; a text or a fold is not mentioned. Name linkDown without a
// sender gives "Only linkDown"; a sender alone gives "Only datagrams from" and the sender.
std::string TDatagramList::TFilter::Narrowing() const {
    if (Sender.empty() && Name.empty()) return {};
    return "Only " + (Name.empty() ? std::string("datagrams") : Name) + (Sender.empty() ? "" : " from " + Sender);
}

// A slot holds a group's position plus one, so that 0 can mean empty. The search goes from the
// key's home slot onward, around the end, until the key or an empty slot; the empty slots that Put
// leaves are what end it.
uint32_t TDatagramList::TGroupIndex::Find(const TKeyedHash& Key, const TGroups& Groups) const {
    if (Slots.empty()) return None;
    const size_t Mask = Slots.size() - 1;
    // The key is a keyed hash already: its low bits are as good as any.
    for (size_t At = static_cast<size_t>(Key.Low) & Mask;; At = (At + 1) & Mask) {
        if (Slots[At] == 0) return None;
        if (Groups[Slots[At] - 1].Key == Key) return Slots[At] - 1;
    }
}

void TDatagramList::TGroupIndex::Put(const TKeyedHash& Key, uint32_t Group, const TGroups& Groups) {
    // At most half full, so that a search ends soon.
    if ((Used + 1) * 2 > Slots.size()) {
        // The size stays a power of two, as the masks need: 64 first, then doubled. With 32 slots
        // used of 64, one more would make 33 * 2 = 66, so the table grows to 128. Positions depend
        // on the size, so the groups with datagrams are put in anew; the one being added follows
        // below.
        Slots.assign(std::max<size_t>(64, Slots.size() * 2), 0);
        Used = 0;
        for (uint32_t Index = 0; Index < Groups.size(); ++Index)
            if (Groups[Index].Count > 0 && Index != Group) Put(Groups[Index].Key, Index, Groups);
    }
    // Taken after any growth, since the size may just have changed.
    const size_t Mask = Slots.size() - 1;
    size_t At = static_cast<size_t>(Key.Low) & Mask;
    while (Slots[At] != 0) At = (At + 1) & Mask;
    Slots[At] = Group + 1;
    ++Used;
}

// Keys are compared through Groups, so a group must still stand at its position, key and all, when
// it is removed.
void TDatagramList::TGroupIndex::Remove(const TKeyedHash& Key, const TGroups& Groups) {
    if (Slots.empty()) return;
    const size_t Mask = Slots.size() - 1;
    size_t Hole = static_cast<size_t>(Key.Low) & Mask;
    for (;; Hole = (Hole + 1) & Mask) {
        if (Slots[Hole] == 0) return;
        if (Groups[Slots[Hole] - 1].Key == Key) break;
    }
    // Emptying the slot alone would cut the run: a search for a key further along would stop here
    // and miss it.
    Slots[Hole] = 0;
    --Used;
    // Those after it that would no longer be found move back into the hole.
    for (size_t At = (Hole + 1) & Mask; Slots[At] != 0; At = (At + 1) & Mask) {
        const size_t Home = static_cast<size_t>(Groups[Slots[At] - 1].Key.Low) & Mask;
        // An entry may stay if its home lies after the hole and no later than itself, counted
        // around the end. With the hole at 5 and an entry at 7, home 6 stays and home 4 moves to
        // 5. With the hole at 62 of 64 and an entry at 1, homes 63, 0 and 1 stay.
        const bool Reachable = Hole <= At ? Home > Hole && Home <= At : Home > Hole || Home <= At;
        if (Reachable) continue;
        Slots[Hole] = Slots[At];
        Slots[At] = 0;
        Hole = At;
    }
}

void TDatagramList::TGroupIndex::Rebuild(const TGroups& Groups) {
    Slots.clear();
    Slots.shrink_to_fit();
    Used = 0;
    for (uint32_t Index = 0; Index < Groups.size(); ++Index)
        if (Groups[Index].Count > 0) Put(Groups[Index].Key, Index, Groups);
}

// PlainFirst is the oldest number as the list begins; Gone counts from it.
TDatagramList::TDatagramList(TKept& Store)
    : Store(Store), PlainFirst(Store.OldestNumber()), Helpers(TWorkers::Helpers(MostHelpers)), Worker([this] { Scan(); }) {}

TDatagramList::~TDatagramList() {
    {
        const std::lock_guard<std::mutex> Hold(Lock);
        Stopping = true;
    }
    Woken.notify_all();
    Worker.join();
    // Only after the join: a round still running would tell the store its bytes again.
    Store.CountBeside(0);
}

void TDatagramList::SetFilter(TFilter Filter) {
    std::deque<uint64_t> Narrower;
    uint64_t NarrowerUpTo = 0;
    {
        const std::lock_guard<std::mutex> Hold(Lock);
        // The same filter again keeps the rows and the scan as they are.
        if (Filter == Wanted) return;
        // A text only made longer keeps to what the shorter one found: no
        // datagram it left out can hold the longer, nor is looked at again.
        TFilter Shorter = Wanted;
        Shorter.Text = Filter.Text;
        // From "link" to "Linkdown" or "uplink" extends, as long as sender and name stay the same;
        // from "link" to "line" does not. The old filter must have narrowed, since otherwise
        // Matched holds nothing to go by.
        const bool Extends = Shorter == Filter && !Filter.Fold && Wanted.Narrows() &&
                             Lowered(Filter.Text).find(Lowered(Wanted.Text)) != std::string::npos;
        if (Extends) {
            Narrower = std::move(Matched);
            // Matched is complete up to Scanned and no further, so the two are taken in one hold.
            NarrowerUpTo = Scanned;
        }
        Wanted = std::move(Filter);
    }
    Reset(std::move(Narrower), NarrowerUpTo);
}

TDatagramList::TFilter TDatagramList::Filter() const {
    const std::lock_guard<std::mutex> Hold(Lock);
    return Wanted;
}

void TDatagramList::Reset() { Reset({}, 0); }

// Takes Lock itself, so it must be called without it. The worker may be matching meanwhile; the
// raised Generation makes it drop that round.
void TDatagramList::Reset(std::deque<uint64_t> Narrower, uint64_t NarrowerUpTo) {
    {
        const std::lock_guard<std::mutex> Hold(Lock);
        ++Generation;
        Scanned = 0;
        // A plain list has nothing to scan, so it is caught up at once.
        CaughtUp = Plain();
        Candidates = std::move(Narrower);
        CandidatesUpTo = Candidates.empty() && NarrowerUpTo == 0 ? 0 : NarrowerUpTo;
        // Zero means the shorter text had not yet settled how far it looked, as when it was still
        // on candidates of its own; then everything is looked at from the start.
        UseCandidates = NarrowerUpTo != 0;
        // Emptied to nothing, not merely cleared: what a fold of a million
        // senders took goes with it.
        Matched = {};
        GoneRows = 0;
        PlainFirst = Store.OldestNumber();
        Groups = {};
        Live = {};
        Index = {};
        GroupOfDatagram = {};
        FoldedFirst = 0;
        Dead = 0;
        TellStore();
    }
    Woken.notify_all();
}

size_t TDatagramList::Rows() const {
    const std::lock_guard<std::mutex> Hold(Lock);
    if (Wanted.Fold) return Live.size();
    if (Wanted.Narrows()) return Matched.size();
    return Store.Datagrams();
}

// Returns 0 when there is no such row. A group's row stands for its latest datagram.
uint64_t TDatagramList::NumberAt(size_t Index) const {
    const std::lock_guard<std::mutex> Hold(Lock);
    if (Wanted.Fold) return Index < Live.size() ? Groups[Live[Index]].Latest : 0;
    if (Wanted.Narrows()) return Index < Matched.size() ? Matched[Index] : 0;
    TTaken Datagram;
    return Store.At(Index, Datagram) ? Datagram.Number : 0;
}

std::vector<uint64_t> TDatagramList::NumbersAt(const std::vector<size_t>& Rows) const {
    std::vector<uint64_t> Numbers;
    Numbers.reserve(Rows.size());
    const std::lock_guard<std::mutex> Hold(Lock);
    // Every kept datagram a row: numbered on from the oldest.
    const uint64_t Oldest = Store.OldestNumber();
    const size_t Count = Wanted.Fold ? Live.size() : Wanted.Narrows() ? Matched.size() : Store.Datagrams();
    for (const size_t Row : Rows) {
        // Rows past the end are left out, so the result can be shorter than Rows.
        if (Row >= Count) continue;
        Numbers.push_back(Wanted.Fold ? Groups[Live[Row]].Latest : Wanted.Narrows() ? Matched[Row] : Oldest + Row);
    }
    return Numbers;
}

// Returns the number of rows when no row shows Number. In a fold only a group's latest datagram
// counts as shown, not the earlier ones in it.
size_t TDatagramList::RowOfNumber(uint64_t Number) const {
    const std::lock_guard<std::mutex> Hold(Lock);
    if (Wanted.Fold) {
        for (size_t Row = 0; Row < Live.size(); ++Row)
            if (Groups[Live[Row]].Latest == Number) return Row;
        return Live.size();
    }
    if (Wanted.Narrows()) {
        // Matched is in rising order, since the scan adds numbers as the store gave them, so a
        // binary search will do.
        const auto Found = std::lower_bound(Matched.begin(), Matched.end(), Number);
        return Found != Matched.end() && *Found == Number ? static_cast<size_t>(Found - Matched.begin()) : Matched.size();
    }
    TTaken First;
    const size_t Count = Store.Datagrams();
    // With 50 kept from 101 on, 120 is row 19, while 151 is past the end and gives 50.
    if (!Store.At(0, First) || Number < First.Number || Number - First.Number >= Count) return Count;
    return static_cast<size_t>(Number - First.Number);
}

// What the row shows is picked under the lock; the datagram is read and its row made outside it.
// The store may let the datagram go in between: then this returns false and Made is left as it
// was.
bool TDatagramList::Row(size_t Index, TDatagramRow& Made) const {
    uint64_t Number = 0;
    uint64_t Count = 0;
    std::string Rate;
    bool Folded = false;
    {
        const std::lock_guard<std::mutex> Hold(Lock);
        if (Wanted.Fold) {
            if (Index >= Live.size()) return false;
            const TGroup& Group = Groups[Live[Index]];
            Number = Group.Latest;
            Count = Group.Count;
            Rate = Group.Rate.Words();
            Folded = true;
        } else if (Wanted.Narrows()) {
            if (Index >= Matched.size()) return false;
            Number = Matched[Index];
        }
    }
    TTaken Datagram;
    // Number is still 0 only for a plain list, whose rows are looked up by position.
    if (!(Number == 0 && !Folded ? Store.At(Index, Datagram) : Store.Find(Number, Datagram))) return false;
    Made = RowOf(Datagram);
    if (Folded) {
        Made.Count = Count;
        Made.Rate = std::move(Rate);
    }
    return true;
}

bool TDatagramList::Scanning() const {
    const std::lock_guard<std::mutex> Hold(Lock);
    return !CaughtUp;
}

uint64_t TDatagramList::Resets() const {
    const std::lock_guard<std::mutex> Hold(Lock);
    // Both counts only rise, so the sum changes whenever either does, and a caller need compare
    // just one number.
    return Generation + Reshapes;
}

// Rows gone from the front since the last Reset: with PlainFirst 1 and the oldest now 501, 500. A
// fold loses rows from anywhere, so it says 0 here and shows the loss through Resets.
uint64_t TDatagramList::Gone() const {
    const std::lock_guard<std::mutex> Hold(Lock);
    if (Wanted.Fold) return 0;
    if (Wanted.Narrows()) return GoneRows;
    const uint64_t Oldest = Store.OldestNumber();
    return Oldest > PlainFirst ? Oldest - PlainFirst : 0;
}

// A fold's rows change in place as counts and latest datagrams move, even when the number of rows
// does not.
uint64_t TDatagramList::Changes() const {
    const std::lock_guard<std::mutex> Hold(Lock);
    return FoldChanges;
}

size_t TDatagramList::Bytes() const {
    const std::lock_guard<std::mutex> Hold(Lock);
    return BytesHeld();
}

// Call with Lock held, as for TellStore.
size_t TDatagramList::BytesHeld() const {
    // A deque's blocks hold its items with little room to spare.
    return (Matched.size() + Candidates.size()) * sizeof(uint64_t) + GroupOfDatagram.size() * sizeof(uint32_t) +
           Groups.Bytes() + Live.capacity() * sizeof(uint32_t) + Index.Bytes();
}

void TDatagramList::TellStore() { Store.CountBeside(BytesHeld()); }

// Changed is called on the worker's thread with Lock held, so it must not call back into this
// list, which would wait for itself; a short notice to another thread is what fits.
void TDatagramList::Watch(std::function<void()> Changed) {
    const std::lock_guard<std::mutex> Hold(Lock);
    this->Changed = std::move(Changed);
}

bool TDatagramList::AwaitScanned(int Ms) const {
    const auto Until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    while (std::chrono::steady_clock::now() < Until) {
        {
            const std::lock_guard<std::mutex> Hold(Lock);
            TTaken Newest;
            const size_t Count = Store.Datagrams();
            // Caught up alone is not enough: datagrams may have come since the last round, so the
            // newest number must have been reached too.
            const bool AllSeen = Count == 0 || (Store.At(Count - 1, Newest) && Scanned >= Newest.Number);
            if (Plain() || (CaughtUp && AllSeen)) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Text must be lowered already, as HoldsFolded needs. The checks run from the cheapest to the
// dearest, and the first that fails ends it.
bool TDatagramList::Matches(const TTaken& Datagram, const TFilter& Filter, const std::string& Text) const {
    if (!Filter.Sender.empty() && Datagram.Sender.Text() != Filter.Sender) return false;
    if (!Filter.Name.empty() && SummaryName(Datagram.Summary, Datagram.Datagram, Datagram.Security()) != Filter.Name)
        return false;
    if (Text.empty()) return true;
    // Its heading first, made from its summary: only where the text is not
    // there are its lines made, once.
    const TDatagramView View = ViewOf(Datagram);
    if (HoldsFolded(DatagramHeading(View, Datagram.Summary), Text)) return true;
    const TLines Lines = DatagramLines(View);
    for (size_t Line = 1; Line < Lines.size(); ++Line)
        if (HoldsFolded(Lines[Line], Text)) return true;
    return false;
}

// Call with Lock held. Drops from the front of Matched and of GroupOfDatagram whatever is older
// than the store's oldest.
void TDatagramList::Trim() {
    const uint64_t Oldest = Store.OldestNumber();
    while (!Matched.empty() && Matched.front() < Oldest) {
        Matched.pop_front();
        ++GoneRows;
    }
    bool Died = false, Changed = false;
    // The front entry belongs to number FoldedFirst, so the two move on together.
    for (; !GroupOfDatagram.empty() && FoldedFirst < Oldest; ++FoldedFirst) {
        const uint32_t Of = GroupOfDatagram.front();
        GroupOfDatagram.pop_front();
        if (Of == TGroupIndex::None) continue;
        TGroup& Group = Groups[Of];
        Changed = true;
        // A group that still has datagrams keeps its row, and its Latest is still in the store,
        // being the newest of them.
        if (--Group.Count > 0) continue;
        Index.Remove(Group.Key, Groups);
        ++Dead;
        Died = true;
    }
    if (GroupOfDatagram.empty()) FoldedFirst = 0;
    if (Changed) ++FoldChanges;
    if (!Died) return;
    // Rows left from among the others: the window draws them all again.
    ++Reshapes;
    // Dead groups keep their places, since the index and GroupOfDatagram refer to groups by
    // position. Only when over half are dead, and at least 1024, is the moving worth it: 1500 dead
    // of 3000 wait, 1501 do not.
    if (Dead * 2 > Groups.size() && Dead >= 1024) {
        Compact();
        return;
    }
    Live.clear();
    for (uint32_t Index = 0; Index < Groups.size(); ++Index)
        if (Groups[Index].Count > 0) Live.push_back(Index);
}

void TDatagramList::Compact() {
    ++Compactions;
    // Old position to new: with group 1 of three dead, 0 stays 0 and 2 becomes 1. The order is
    // kept, and so is the order of the rows.
    std::vector<uint32_t> Moved(Groups.size(), TGroupIndex::None);
    TGroups Kept;
    for (uint32_t Index = 0; Index < Groups.size(); ++Index) {
        if (Groups[Index].Count == 0) continue;
        Moved[Index] = static_cast<uint32_t>(Kept.size());
        Kept.push_back(Groups[Index]);
    }
    for (uint32_t& Of : GroupOfDatagram)
        if (Of != TGroupIndex::None) Of = Moved[Of];
    Groups = std::move(Kept);
    Dead = 0;
    Index.Rebuild(Groups);
    Live.clear();
    Live.shrink_to_fit();
    for (uint32_t Index = 0; Index < Groups.size(); ++Index) Live.push_back(Index);
}

// Call with Lock held and numbers rising. A null Key is a datagram the filter left out: it joins
// no group but still takes an entry, so that an entry's place gives its number. With FoldedFirst
// 10 and three entries, datagram 15 first gets empty entries for 13 and 14.
void TDatagramList::Fold(const TTaken& Datagram, const std::string* Key) {
    if (GroupOfDatagram.empty()) FoldedFirst = Datagram.Number;
    // Numbers the store let go before they were looked at are no group's.
    while (FoldedFirst + GroupOfDatagram.size() < Datagram.Number) GroupOfDatagram.push_back(TGroupIndex::None);
    if (Key == nullptr) {
        GroupOfDatagram.push_back(TGroupIndex::None);
        return;
    }
    // Groups are told apart by this hash alone; the key's text is not kept.
    const TKeyedHash Hash = KeyedHash(*Key);
    uint32_t Of = Index.Find(Hash, Groups);
    if (Of == TGroupIndex::None) {
        Of = static_cast<uint32_t>(Groups.size());
        // Count starts at 0, as the datagram is counted below with those of a group already there.
        Groups.push_back({Hash, Datagram.Number, 0, {}});
        Index.Put(Hash, Of, Groups);
        Live.push_back(Of);
    }
    TGroup& Group = Groups[Of];
    Group.Latest = Datagram.Number;
    ++Group.Count;
    Group.Rate.Add(Datagram.At);
    GroupOfDatagram.push_back(Of);
    ++FoldChanges;
}

// The worker's loop. Lock is held except while it waits, reads the store and matches, or gives
// memory back.
void TDatagramList::Scan() {
    std::unique_lock<std::mutex> Hold(Lock);
    while (!Stopping) {
        Trim();
        TellStore();
        if (Plain()) {
            // Still wakes every LookAgain, so that Trim and the store's count go on for a plain
            // list too.
            Woken.wait_for(Hold, LookAgain);
            continue;
        }
        // Copied under the lock, since SetFilter and Reset may change them while this round
        // matches.
        const uint64_t Mine = Generation, From = Scanned;
        const TFilter Filter = Wanted;
        const std::string Text = Lowered(Filter.Text);
        // What a shorter text found, first: those alone up to where it had looked.
        std::vector<uint64_t> Again;
        if (UseCandidates) {
            while (!Candidates.empty() && Again.size() < ScanAtATime) {
                Again.push_back(Candidates.front());
                Candidates.pop_front();
            }
            if (Again.empty()) {
                UseCandidates = false;
                // If the shorter text had looked up to 5000 and found 40, those 40 are looked at
                // again and the scan then goes on after 5000.
                Scanned = CandidatesUpTo;
                continue;
            }
        }
        Hold.unlock();
        std::vector<TTaken> Next;
        if (!Again.empty()) {
            for (const uint64_t Number : Again)
                if (TTaken Datagram; Store.Find(Number, Datagram)) Next.push_back(std::move(Datagram));
        } else {
            Store.After(From, ScanAtATime, Next);
        }
        // Matched out of the lock, so that the window's asks never wait on
        // it, on as many threads as help; a fold's key made from the same
        // reading.
        std::vector<std::pair<bool, std::string>> Found(Next.size());
        // Rounded up: 130 datagrams make pieces of 64, 64 and 2.
        const size_t Pieces = (Next.size() + PieceSize - 1) / PieceSize;
        // Each piece writes only its own entries of Found, so they need no lock. What follows
        // relies on Run returning once all pieces are done.
        Helpers.Run(Pieces, [&](size_t Piece) {
            for (size_t At = Piece * PieceSize; At < Next.size() && At < (Piece + 1) * PieceSize; ++At) {
                Found[At].first = Matches(Next[At], Filter, Text);
                if (Found[At].first && Filter.Fold) Found[At].second = FoldKeyOf(Next[At]);
            }
        });
        Hold.lock();
        // The list was reset meanwhile: these matches belong to the old rows. Reset also set new
        // candidates, so those taken out above are not missed.
        if (Mine != Generation) continue;
        // What the store let go meanwhile goes before what is added.
        const size_t Compacted = Compactions;
        Trim();
        const uint64_t Oldest = Store.OldestNumber();
        for (size_t At = 0; At < Next.size(); ++At) {
            // Let go between the reading and now: Trim has already passed these numbers, and a row
            // for one would show nothing.
            if (Next[At].Number < Oldest) continue;
            if (Filter.Fold) Fold(Next[At], Found[At].first ? &Found[At].second : nullptr);
            else if (Found[At].first) Matched.push_back(Next[At].Number);
        }
        if (Changed && !Next.empty()) Changed();
        // Scanned stays at 0 until the candidates run out, so a filter changed before then does
        // not take Matched for complete.
        if (!Again.empty()) continue;
        if (!Next.empty()) Scanned = Next.back().Number;
        // Fewer than asked for means the store had no more; a full round goes straight on to the
        // next.
        CaughtUp = Next.size() < ScanAtATime;
        TellStore();
        // A fold made anew leaves the heap's free memory to hand back.
        if (Compactions != Compacted) {
            Hold.unlock();
            GiveBackFreedMemory();
            Hold.lock();
        }
        // Waking early does no harm, since the loop looks at everything afresh, and a missed
        // notice costs at most one LookAgain.
        if (CaughtUp) Woken.wait_for(Hold, LookAgain);
    }
}

}  // namespace kerrowan
