/*
 * Turns the datagrams of a store into the rows a window lists: every one, those a filter lets
 * through, or like ones folded into one row. A thread of the list's own runs Scan, which takes
 * datagrams in number order, matches them without the lock and then, holding it, adds them to the
 * matched numbers or the fold's groups, while Trim takes out what the store has let go. The window
 * asks by row index, and TShownRows compares counters between two looks to tell whether rows moved
 * or must all be made again. Lock guards the state both threads use.
 */
#include "desk/DatagramList.h"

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

// How many kept datagrams the filter takes out of the store at a time.
// Datagrams a thread matches at a time, and the most threads beside the
// list's own: a look at the store takes enough for each of them.
constexpr size_t PieceSize = 64;
constexpr size_t MostHelpers = 7;
// 512 for the list's own thread and as many for each helper: with all seven, 512 * 8 = 4096. The
// number of helpers is asked when the program starts, so this is no compile-time constant.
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
    // An empty text is held by every line; the test also keeps Lowered[0] below within bounds.
    // Lowered must be in lower case already, as only Line's bytes are folded here.
    if (Lowered.empty()) return true;
    if (Line.size() < Lowered.size()) return false;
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

// Local time of day, to the millisecond.
std::string TimeOfDay(std::chrono::system_clock::time_point When) {
    // Takes the eight characters from the twelfth on as the clock, so LocalTime must keep its date
    // and a separator in the first eleven; substr throws on a text shorter than that.
    const std::string Whole = LocalTime(When);
    const auto Millis = std::chrono::duration_cast<std::chrono::milliseconds>(When.time_since_epoch()).count() % 1000;
    char Part[8];
    // The remainder takes the sign of the time, so before the epoch it is negative: -1 ms gives
    // -1, shown as .999.
    std::snprintf(Part, sizeof Part, ".%03d", static_cast<int>(Millis < 0 ? Millis + 1000 : Millis));
    return Whole.substr(11, 8) + Part;
}

std::string VersionWord(int64_t Version) {
    switch (Version) {
        case 0: return "SNMPv1";
        case 1: return "SNMPv2c";
        case 3: return "SNMPv3";
        default: return "SNMP version " + std::to_string(Version);
    }
}

}  // namespace

std::string MarkWords(TMark Mark) {
    switch (Mark) {
        case TMark::AuthenticationFailed: return "authentication failed";
        case TMark::NotDecrypted: return "not decrypted";
        case TMark::UnknownUser: return "unknown user";
        case TMark::Broken: return "broken";
        case TMark::NotSnmp: return "not SNMP";
        case TMark::None: break;
    }
    return {};
}

std::vector<std::string> TDatagramRow::Cells() const {
    return {Time, Sender, Count > 1 ? Counted(Count) : "", Count > 1 ? Rate : "", What, Name, Security, Bindings, Size};
}

namespace {

// Appends a field to a fold key, its length first, so that no two keys run together.
void KeyField(std::string& Key, std::string_view Field) {
    // Without the lengths, the fields "ab" and "c" would make the same key as "a" and "bc". The
    // length goes in as the machine's own four bytes, which does for a key that is only compared
    // within the running program.
    const uint32_t Size = static_cast<uint32_t>(Field.size());
    Key.append(reinterpret_cast<const char*>(&Size), sizeof Size).append(Field);
}

// A datagram's row and, when Key is given, its fold key, from one reading.
TDatagramRow RowAndKey(const TTaken& Kept, std::string* Key) {
    const TSummary& Summary = Kept.Summary;
    const TSecurityOutcome& Security = Kept.Security();
    TDatagramRow Row;
    Row.Number = Kept.Number;
    Row.Time = TimeOfDay(Kept.At);
    Row.Sender = AddressAndPort(Kept.Sender.Text(), Kept.Sender.Port);
    Row.Size = Counted(Kept.Datagram.size()) + " bytes";
    Row.Mark = Summary.Mark;
    if (!Summary.Snmp) {
        Row.What = "not SNMP";
    } else {
        Row.What = VersionWord(Summary.Version) + (Summary.HasPdu ? " " + PduName(Summary.Pdu) : std::string(" message"));
        Row.Name = SummaryName(Summary, Kept.Datagram, Security);
        if (Summary.HasPdu) Row.Bindings = Counted(Summary.Bindings);
        const std::string Named = ShowBytes(std::string(Summary.Community.In(Kept.Datagram)));
        Row.Security = Summary.Version == 3 ? "user " + Named + ", " + VerdictWords(Summary.Verdict, Summary.SecurityModel, Summary.NotRead)
                                            : "community " + Named;
    }
    if (Key != nullptr) {
        // An SNMPv1 trap is its enterprise and numbers, from its agent's address.
        Key->clear();
        // The sender's port, the time, the size and the number of bindings stay out of the key, so
        // datagrams that differ in these alone fold into one row. What and Security go in as the
        // words shown, so a different version, PDU, community, user or verdict makes a row of its
        // own.
        KeyField(*Key, std::string_view(reinterpret_cast<const char*>(Kept.Sender.Bytes), Kept.Sender.Size()));
        for (const std::string* Field : {&Row.What, &Row.Security}) KeyField(*Key, *Field);
        KeyField(*Key, Summary.Trap.In(Summary.TrapSource(Kept.Datagram, &Security)));
        KeyField(*Key, Summary.V1Trap ? Summary.Agent.In(Kept.Datagram) : std::string_view());
        KeyField(*Key, Summary.V1Trap ? std::to_string(Summary.Generic) + " " + std::to_string(Summary.Specific) : "");
        KeyField(*Key, std::string(1, static_cast<char>(Row.Mark)));
    }
    return Row;
}

int64_t EpochMs(std::chrono::system_clock::time_point At) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(At.time_since_epoch()).count();
}

// A second's place among a rate's, whatever its sign.
size_t SecondSlot(int64_t Second) {
    const int64_t Slots = TRate::RateSeconds + 1;
    // The remainder of a negative second is negative: -1 % Slots is -1, and adding Slots makes it
    // the last slot. One slot more than RateSeconds leaves room for the latest second beside the
    // whole ones before it.
    return static_cast<size_t>(((Second % Slots) + Slots) % Slots);
}

// Rounds down on both sides of zero, where plain division would put -1 ms and 1 ms in the same
// second: -1 gives -1000 / 1000 = -1, and -1000 gives -1999 / 1000 = -1 as well.
int64_t SecondOf(int64_t Ms) { return Ms >= 0 ? Ms / 1000 : (Ms - 999) / 1000; }

}  // namespace

TDatagramRow RowOf(const TTaken& Kept) { return RowAndKey(Kept, nullptr); }

std::string FoldKeyOf(const TTaken& Kept) {
    std::string Key;
    RowAndKey(Kept, &Key);
    return Key;
}

void TRate::Add(std::chrono::system_clock::time_point At) {
    const int64_t Ms = EpochMs(At);
    if (Total++ == 0) {
        FirstMs = LastMs = Ms;
    } else if (SecondOf(Ms) > SecondOf(LastMs)) {
        // The seconds since the latest, none of them come yet.
        const int64_t From = std::max(SecondOf(LastMs) + 1, SecondOf(Ms) - RateSeconds);
        // The slots are used again in turn, so one still holds the count of a second long past
        // until it is zeroed here.
        for (int64_t Second = From; Second <= SecondOf(Ms); ++Second) Seconds[SecondSlot(Second)] = 0;
    }
    FirstMs = std::min(FirstMs, Ms);
    LastMs = std::max(LastMs, Ms);
    // One that came late, in a second still counted, is counted there.
    if (SecondOf(Ms) > SecondOf(LastMs) - RateSeconds - 1) {
        uint32_t& In = Seconds[SecondSlot(SecondOf(Ms))];
        // Stays at the greatest value instead of wrapping round to 0.
        In += In < UINT32_MAX ? 1 : 0;
        Peak = std::max(Peak, In);
    }
}

std::string TRate::Words() const {
    const uint64_t Count = Total;
    if (Count < 2) return {};
    // Whole numbers from 100 a second on, rounded by adding a half, and one decimal below: 2.5
    // shows as "2.5", 140.6 as "141".
    const auto Rate = [](double PerSecond) {
        if (PerSecond >= 100) return Counted(static_cast<uint64_t>(PerSecond + 0.5));
        char Text[32];
        std::snprintf(Text, sizeof Text, "%.1f", PerSecond);
        return std::string(Text);
    };
    const std::string Most = ", peak " + Counted(Peak);
    const int64_t Span = LastMs - FirstMs;
    // Younger than its window: over its whole span; all at once: no rate, its most in a second alone.
    if (Span < RateSeconds * 1000) {
        if (Span <= 0) return Counted(Count) + " at once";
        // Counts the gaps between datagrams, not the datagrams: 11 of them over 4000 ms are 10
        // gaps, 10 * 1000 / 4000 = 2.5 a second. Span is above zero here, so the division holds.
        return Rate(static_cast<double>(Count - 1) * 1000.0 / static_cast<double>(Span)) + "/s" + Most;
    }
    // Sums the RateSeconds whole seconds before the latest one. The latest may still be filling,
    // and counting it in would make the rate sag at the start of every second.
    uint64_t Lately = 0;
    for (int64_t Second = SecondOf(LastMs) - RateSeconds; Second < SecondOf(LastMs); ++Second)
        Lately += Seconds[SecondSlot(Second)];
    return Rate(static_cast<double>(Lately) / RateSeconds) + "/s" + Most;
}

std::string TDatagramList::TFilter::Narrowing() const {
    if (Sender.empty() && Name.empty()) return {};
    return "Only " + (Name.empty() ? std::string("datagrams") : Name) + (Sender.empty() ? "" : " from " + Sender);
}

TDatagramDetail DetailOf(const TTaken& Kept) {
    return {Kept.Number, KeptLines(Kept), HexDump(Kept.Datagram), LayOutBytes(Kept.Datagram)};
}

uint32_t TDatagramList::TGroupIndex::Find(const TKeyedHash& Key, const TGroups& Groups) const {
    // A table not yet made has no slots, and the mask below would wrap round to the greatest
    // size_t.
    if (Slots.empty()) return None;
    const size_t Mask = Slots.size() - 1;
    // The key is a keyed hash already: its low bits are as good as any.
    for (size_t At = static_cast<size_t>(Key.Low) & Mask;; At = (At + 1) & Mask) {
        // Slots hold a group's index plus one, so that 0 can mean empty. An empty slot ends the
        // search: Put never steps over one, and Remove closes the holes it makes.
        if (Slots[At] == 0) return None;
        if (Groups[Slots[At] - 1].Key == Key) return Slots[At] - 1;
    }
}

void TDatagramList::TGroupIndex::Put(const TKeyedHash& Key, uint32_t Group, const TGroups& Groups) {
    // At most half full, so that a search ends soon.
    if ((Used + 1) * 2 > Slots.size()) {
        // Sizes are 64 and its doublings, as masking with size - 1 finds a slot only for a power
        // of two. With 64 slots, one more beside 32 used gives 33 * 2 = 66 > 64, and the table
        // grows to 128.
        Slots.assign(std::max<size_t>(64, Slots.size() * 2), 0);
        Used = 0;
        for (uint32_t Index = 0; Index < Groups.size(); ++Index)
            if (Groups[Index].Count > 0 && Index != Group) Put(Groups[Index].Key, Index, Groups);
    }
    const size_t Mask = Slots.size() - 1;
    // Does not look whether Key is there already: the caller must have asked Find first, as Fold
    // does.
    size_t At = static_cast<size_t>(Key.Low) & Mask;
    while (Slots[At] != 0) At = (At + 1) & Mask;
    Slots[At] = Group + 1;
    ++Used;
}

void TDatagramList::TGroupIndex::Remove(const TKeyedHash& Key, const TGroups& Groups) {
    if (Slots.empty()) return;
    const size_t Mask = Slots.size() - 1;
    size_t Hole = static_cast<size_t>(Key.Low) & Mask;
    for (;; Hole = (Hole + 1) & Mask) {
        // Compares through Groups, so a group's key must still stand at its index when it is
        // removed; Trim therefore removes it before Compact moves the groups.
        if (Slots[Hole] == 0) return;
        if (Groups[Slots[Hole] - 1].Key == Key) break;
    }
    Slots[Hole] = 0;
    --Used;
    // Those after it that would no longer be found move back into the hole.
    for (size_t At = (Hole + 1) & Mask; Slots[At] != 0; At = (At + 1) & Mask) {
        const size_t Home = static_cast<size_t>(Groups[Slots[At] - 1].Key.Low) & Mask;
        // An entry is still found if its home lies after the hole and up to where it stands, going
        // round the end of the table. With homes 5, 5 and 7 in slots 5, 6 and 7, emptying 5 moves
        // the second back to 5; the hole is then 6, and the third, at home in 7, stays. The second
        // half is for a run that wraps: hole 63, entry in 0 with home 63, moves.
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

// The worker starts running Scan as soon as it is constructed, so every member Scan uses must be
// declared before it in the class.
TDatagramList::TDatagramList(TKept& Store)
    : Store(Store), PlainFirst(Store.OldestNumber()), Helpers(TWorkers::Helpers(MostHelpers)), Worker([this] { Scan(); }) {}

TDatagramList::~TDatagramList() {
    {
        const std::lock_guard<std::mutex> Hold(Lock);
        Stopping = true;
    }
    Woken.notify_all();
    Worker.join();
    // Only after the join, since a Scan still running could report its bytes again. The store is
    // used here, so it must outlive the list.
    Store.CountBeside(0);
}

void TDatagramList::SetFilter(TFilter Filter) {
    std::deque<uint64_t> Narrower;
    uint64_t NarrowerUpTo = 0;
    {
        const std::lock_guard<std::mutex> Hold(Lock);
        if (Filter == Wanted) return;
        // A text only made longer keeps to what the shorter one found: no
        // datagram it left out can hold the longer, nor is looked at again.
        TFilter Shorter = Wanted;
        Shorter.Text = Filter.Text;
        // Shorter is the old filter with the new text, so it equals Filter only when nothing but
        // the text changed. Going from "link" to "linkDown" extends; from "link" to "lin" does
        // not, and everything is looked at again.
        const bool Extends = Shorter == Filter && !Filter.Fold && Wanted.Narrows() &&
                             Lowered(Filter.Text).find(Lowered(Wanted.Text)) != std::string::npos;
        if (Extends) {
            // Both are taken under one lock, so that Matched holds just what the old filter found
            // up to Scanned.
            Narrower = std::move(Matched);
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

void TDatagramList::Reset(std::deque<uint64_t> Narrower, uint64_t NarrowerUpTo) {
    {
        const std::lock_guard<std::mutex> Hold(Lock);
        // Work that Scan has under way was begun under the old number; it sees the change when it
        // takes the lock again and drops what it found.
        ++Generation;
        Scanned = 0;
        CaughtUp = Plain();
        Candidates = std::move(Narrower);
        CandidatesUpTo = Candidates.empty() && NarrowerUpTo == 0 ? 0 : NarrowerUpTo;
        // Decided by how far the shorter text had looked, not by whether it found anything: if it
        // had seen up to 5000 and matched none, Scan goes straight on after 5000. Zero means it
        // had not got through, and the scan starts from the beginning.
        UseCandidates = NarrowerUpTo != 0;
        // Emptied to nothing, not merely cleared: what a fold of a million
        // senders took goes with it.
        Matched = {};
        GoneRows = 0;
        // The mark Gone counts from when every datagram is a row.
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

uint64_t TDatagramList::NumberAt(size_t Index) const {
    const std::lock_guard<std::mutex> Hold(Lock);
    if (Wanted.Fold) return Index < Live.size() ? Groups[Live[Index]].Latest : 0;
    if (Wanted.Narrows()) return Index < Matched.size() ? Matched[Index] : 0;
    TTaken Datagram;
    // 0 stands for no such row.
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
        // Rows past the end are left out, so the result can be shorter than Rows and its places
        // need not match.
        if (Row >= Count) continue;
        Numbers.push_back(Wanted.Fold ? Groups[Live[Row]].Latest : Wanted.Narrows() ? Matched[Row] : Oldest + Row);
    }
    return Numbers;
}

size_t TDatagramList::RowOfNumber(uint64_t Number) const {
    const std::lock_guard<std::mutex> Hold(Lock);
    if (Wanted.Fold) {
        // Searched one by one: folded rows stand in the order their groups first came, so their
        // latest numbers are in no order. Matched below is in rising order, which lower_bound
        // needs. A number with no row gives the number of rows.
        for (size_t Row = 0; Row < Live.size(); ++Row)
            if (Groups[Live[Row]].Latest == Number) return Row;
        return Live.size();
    }
    if (Wanted.Narrows()) {
        const auto Found = std::lower_bound(Matched.begin(), Matched.end(), Number);
        return Found != Matched.end() && *Found == Number ? static_cast<size_t>(Found - Matched.begin()) : Matched.size();
    }
    TTaken First;
    const size_t Count = Store.Datagrams();
    if (!Store.At(0, First) || Number < First.Number || Number - First.Number >= Count) return Count;
    return static_cast<size_t>(Number - First.Number);
}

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
    // The lock is let go before the datagram is fetched and its row made, so Scan is not held up.
    // The store may drop the datagram meanwhile, and then there is no row to give.
    TTaken Datagram;
    // Number is still 0 here only when every datagram is a row, and then Index is the place in the
    // store itself.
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
    // Neither count goes down, so the sum changes whenever either does: on a new filter or reset,
    // or when folded rows vanish from among the others.
    return Generation + Reshapes;
}

uint64_t TDatagramList::Gone() const {
    const std::lock_guard<std::mutex> Hold(Lock);
    // Folded rows do not leave from the front in order; their going shows in Resets instead.
    if (Wanted.Fold) return 0;
    if (Wanted.Narrows()) return GoneRows;
    const uint64_t Oldest = Store.OldestNumber();
    return Oldest > PlainFirst ? Oldest - PlainFirst : 0;
}

uint64_t TDatagramList::Changes() const {
    const std::lock_guard<std::mutex> Hold(Lock);
    return FoldChanges;
}

size_t TDatagramList::Bytes() const {
    const std::lock_guard<std::mutex> Hold(Lock);
    return BytesHeld();
}

// Called with Lock held, as TellStore is: std::mutex cannot be taken twice by one thread, which is
// why Bytes takes it and this does not.
size_t TDatagramList::BytesHeld() const {
    // A deque's blocks hold its items with little room to spare.
    return (Matched.size() + Candidates.size()) * sizeof(uint64_t) + GroupOfDatagram.size() * sizeof(uint32_t) +
           Groups.Bytes() + Live.capacity() * sizeof(uint32_t) + Index.Bytes();
}

void TDatagramList::TellStore() { Store.CountBeside(BytesHeld()); }

void TDatagramList::Watch(std::function<void()> Changed) {
    // Scan calls Changed on its own thread while it holds Lock, so the function must not call back
    // into the list's methods that take it, Rows for one, or it waits for itself; it should only
    // pass word on.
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
            // CaughtUp alone tells of the last look at the store; the newest number also has to be
            // behind Scanned, or a datagram that came since would be missed.
            const bool AllSeen = Count == 0 || (Store.At(Count - 1, Newest) && Scanned >= Newest.Number);
            if (Plain() || (CaughtUp && AllSeen)) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

bool TDatagramList::Matches(const TTaken& Datagram, const TFilter& Filter, const std::string& Text) const {
    // The cheap tests come first, so that a view and its lines are made only for datagrams that
    // pass them. Text must come lowered, as Scan hands it over.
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

// Needs Lock held. Matched rises, so what the store let go stands at its front, and each one taken
// off counts in GoneRows for the window to shift its rows by.
void TDatagramList::Trim() {
    const uint64_t Oldest = Store.OldestNumber();
    while (!Matched.empty() && Matched.front() < Oldest) {
        Matched.pop_front();
        ++GoneRows;
    }
    bool Died = false, Changed = false;
    // The front of GroupOfDatagram belongs to number FoldedFirst, the next to the number after it,
    // so both step on together.
    for (; !GroupOfDatagram.empty() && FoldedFirst < Oldest; ++FoldedFirst) {
        const uint32_t Of = GroupOfDatagram.front();
        GroupOfDatagram.pop_front();
        if (Of == TGroupIndex::None) continue;
        TGroup& Group = Groups[Of];
        Changed = true;
        // A group's Latest is its newest number and so the last of its datagrams to go: while the
        // count is above zero, the row still has a datagram to show.
        if (--Group.Count > 0) continue;
        Index.Remove(Group.Key, Groups);
        // A dead group keeps its place, since the indexes in GroupOfDatagram and Live point past
        // it at others; Compact takes it out.
        ++Dead;
        Died = true;
    }
    if (GroupOfDatagram.empty()) FoldedFirst = 0;
    if (Changed) ++FoldChanges;
    if (!Died) return;
    // Rows left from among the others: the window draws them all again.
    ++Reshapes;
    // Moving every group is worth it only when many are dead. Of 2000 groups with 1001 dead, over
    // half are, but under 1024, so they wait; at 1024 dead, 2048 > 2000 and they are compacted.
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
    // Where each group goes: of three groups with the middle one dead, 0 stays 0 and 2 becomes 1.
    // The order is kept, so the rows left keep theirs.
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

void TDatagramList::Fold(const TTaken& Datagram, const std::string* Key) {
    if (GroupOfDatagram.empty()) FoldedFirst = Datagram.Number;
    // Numbers the store let go before they were looked at are no group's.
    while (FoldedFirst + GroupOfDatagram.size() < Datagram.Number) GroupOfDatagram.push_back(TGroupIndex::None);
    // A null key is a datagram the filter left out. It still takes a place, or the numbers after
    // it would be counted against the wrong groups.
    if (Key == nullptr) {
        GroupOfDatagram.push_back(TGroupIndex::None);
        return;
    }
    // Groups keep only this hash, not the key's text, so a million senders cost the same few bytes
    // each however long their keys; equal hashes are taken for the same group.
    const TKeyedHash Hash = KeyedHash(*Key);
    uint32_t Of = Index.Find(Hash, Groups);
    if (Of == TGroupIndex::None) {
        Of = static_cast<uint32_t>(Groups.size());
        // Goes in with a count of 0, which the lines below raise just as for a group already
        // known.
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

void TDatagramList::Scan() {
    std::unique_lock<std::mutex> Hold(Lock);
    while (!Stopping) {
        Trim();
        TellStore();
        if (Plain()) {
            Woken.wait_for(Hold, LookAgain);
            continue;
        }
        // Copied while the lock is held, as SetFilter may change them once it is let go.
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
            // The shorter text's finds are used up: what it never looked at begins after
            // CandidatesUpTo, and the next round reads the store from there.
            if (Again.empty()) {
                UseCandidates = false;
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
        // Rounded up: 130 datagrams make (130 + 63) / 64 = 3 pieces, the last of 2.
        const size_t Pieces = (Next.size() + PieceSize - 1) / PieceSize;
        Helpers.Run(Pieces, [&](size_t Piece) {
            for (size_t At = Piece * PieceSize; At < Next.size() && At < (Piece + 1) * PieceSize; ++At) {
                // Each piece writes only its own places in Found, sized beforehand, so the threads
                // need no lock among themselves.
                Found[At].first = Matches(Next[At], Filter, Text);
                if (Found[At].first && Filter.Fold) Found[At].second = FoldKeyOf(Next[At]);
            }
        });
        Hold.lock();
        if (Mine != Generation) continue;
        // What the store let go meanwhile goes before what is added.
        const size_t Compacted = Compactions;
        Trim();
        const uint64_t Oldest = Store.OldestNumber();
        for (size_t At = 0; At < Next.size(); ++At) {
            // Let go by the store while it was being matched: added now, it would be a row with
            // nothing behind it. Fold fills the gap in the numbers by itself.
            if (Next[At].Number < Oldest) continue;
            if (Filter.Fold) Fold(Next[At], Found[At].first ? &Found[At].second : nullptr);
            else if (Found[At].first) Matched.push_back(Next[At].Number);
        }
        if (Changed && !Next.empty()) Changed();
        // These came from the shorter text's finds, so they say nothing of how far the store has
        // been read: Scanned and CaughtUp stay as Reset left them.
        if (!Again.empty()) continue;
        if (!Next.empty()) Scanned = Next.back().Number;
        // Fewer than were asked for means the store had no more; a full batch sends the loop round
        // again without waiting.
        CaughtUp = Next.size() < ScanAtATime;
        TellStore();
        // A fold made anew leaves the heap's free memory to hand back.
        if (Compactions != Compacted) {
            Hold.unlock();
            GiveBackFreedMemory();
            Hold.lock();
        }
        // Reset wakes this early; otherwise the wait runs out and the store is looked at again.
        if (CaughtUp) Woken.wait_for(Hold, LookAgain);
    }
}

TShownRows::TChange TShownRows::Look() const {
    TChange Change;
    Change.Rows = List.Rows();
    Change.ResetsNow = List.Resets();
    Change.GoneNow = List.Gone();
    Change.ChangesNow = List.Changes();
    const uint64_t Gone = Change.GoneNow - GoneSeen;
    // With 100 rows known, 10 gone and 120 there now, the 90 left fit within the 120: the rows
    // moved by 10 and 30 came at the end. Fewer than 90 cannot be explained by rows leaving the
    // front, so all are taken afresh. If GoneNow started over, the difference wraps to a huge
    // number, which is also above Count.
    if (Change.ResetsNow != Resets || Gone > Count || Change.Rows < Count - Gone) {
        Change.Kind = TChange::TKind::Afresh;
    } else if (Gone > 0 || Change.Rows > Count) {
        Change.Kind = TChange::TKind::Moved;
        Change.Gone = static_cast<size_t>(Gone);
    }
    // A folded row's count and rate go on as its repeats come.
    Change.Redraw = Change.Kind == TChange::TKind::None && Count > 0 && Change.ChangesNow != ChangesSeen;
    return Change;
}

void TShownRows::Drop(const TChange& Change) {
    if (Change.Kind != TChange::TKind::Moved || Change.Gone == 0) return;
    Count -= std::min(Count, Change.Gone);
    GoneSeen += Change.Gone;
    // Made is kept by row index, and once 10 rows have left the front, what was row 12 is row 2.
    Made.clear();
}

void TShownRows::Take(const TChange& Change) {
    // After Drop, GoneSeen already equals GoneNow, so rows made since then are kept. Rows merely
    // added at the end clear nothing, as those before them keep their places.
    if (Change.Kind == TChange::TKind::Afresh || Change.Redraw || Change.GoneNow != GoneSeen) Made.clear();
    Resets = Change.ResetsNow;
    GoneSeen = Change.GoneNow;
    ChangesSeen = Change.ChangesNow;
    Count = Change.Rows;
}

const TDatagramRow* TShownRows::At(size_t Index) {
    if (Index >= Count) return nullptr;
    if (auto Found = Made.find(Index); Found != Made.end()) return &Found->second;
    TDatagramRow Fresh;
    // Fails when the datagram has left the store since the last look; nothing is remembered then,
    // so a later call tries again.
    if (!List.Row(Index, Fresh)) return nullptr;
    // Full, it is emptied whole and fills again with the rows now asked for. A pointer given out
    // earlier does not outlast this, nor a clearing in Drop or Take.
    if (Made.size() >= MostMade) Made.clear();
    return &Made.emplace(Index, std::move(Fresh)).first->second;
}

}  // namespace kerrowan
