#include "desk/DatagramList.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "show/Heading.h"
#include "show/HonestText.h"
#include "show/ValueText.h"
#include "snmp/Rfc3584.h"
#include "snmp/SnmpMessage.h"
#include "snmp/TrapCheck.h"

namespace kerrowan {
namespace {

// How many kept datagrams the filter takes out of the store at a time.
constexpr size_t ScanAtATime = 512;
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
    const std::string Whole = LocalTime(When);
    const auto Millis = std::chrono::duration_cast<std::chrono::milliseconds>(When.time_since_epoch()).count() % 1000;
    char Part[8];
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
    return {Time, Sender, What, Name, Security, Bindings, Size, Count > 1 ? Counted(Count) + (Rate.empty() ? "" : ", " + Rate) : ""};
}

TDatagramRow RowOf(const TKeptDatagram& Kept) {
    TDatagramRow Row;
    Row.Number = Kept.Number;
    Row.Time = TimeOfDay(Kept.At);
    Row.Sender = AddressAndPort(Kept.Sender.Text(), Kept.Sender.Port);
    Row.Size = Counted(Kept.Datagram.size()) + " bytes";
    TSnmpMessage Message = DecodeMessage(Kept.Datagram);
    const TSecurityOutcome NoSecurity;
    const TSecurityOutcome& Security = Kept.Rare != nullptr ? Kept.Rare->Security : NoSecurity;
    if (!Security.ScopedPdu.empty()) DecodeScopedPdu(Message, Security.ScopedPdu);
    if (!Message.HasVersion) {
        Row.What = "not SNMP";
        Row.Mark = TMark::NotSnmp;
        return Row;
    }
    Row.What = VersionWord(Message.Version) + (Message.HasPdu ? " " + PduName(Message.PduTag) : std::string(" message"));
    TV1Reading Reading;
    if (ReadAsV1(Message, Reading)) Row.Name = NotificationName(Reading.TrapOid);
    else if (Message.HasPdu && Message.PduTag == pdu::TrapV1 && Message.Version == 0) Row.Name = V1TrapName(Message);
    if (Message.HasPdu) Row.Bindings = Counted(Message.Bindings.size());
    if (Message.Version == 3) {
        Row.Security = "user " + ShowBytes(Message.V3.UserName) + ", " + SecurityVerdict(Message, Security);
        if (AuthenticationFailed(Security)) Row.Mark = TMark::AuthenticationFailed;
        else if (Security.Checked && Security.User != TSecurityOutcome::TUser::Found &&
                 (Message.V3.Flags & v3flag::Auth) != 0)
            Row.Mark = TMark::UnknownUser;
        else if (NotDecrypted(Message, Security)) Row.Mark = TMark::NotDecrypted;
    } else {
        Row.Security = "community " + ShowBytes(Message.Community);
    }
    if (Row.Mark == TMark::None && Message.Verdict != TSnmpMessage::TVerdict::WellFormed && !Message.Encrypted)
        Row.Mark = TMark::Broken;
    return Row;
}

std::string TDatagramList::TFilter::Narrowing() const {
    if (Sender.empty() && Name.empty()) return {};
    return "Only " + (Name.empty() ? std::string("datagrams") : Name) + (Sender.empty() ? "" : " from " + Sender);
}

TDatagramDetail DetailOf(const TKeptDatagram& Kept) {
    return {Kept.Number, KeptLines(Kept), HexDump(Kept.Datagram), LayOutBytes(Kept.Datagram)};
}

TDatagramList::TDatagramList(const TKept& Store) : Store(Store), Worker([this] { Scan(); }) {}

TDatagramList::~TDatagramList() {
    {
        const std::lock_guard<std::mutex> Hold(Lock);
        Stopping = true;
    }
    Woken.notify_all();
    Worker.join();
}

void TDatagramList::SetFilter(TFilter Filter) {
    {
        const std::lock_guard<std::mutex> Hold(Lock);
        if (Filter == Wanted) return;
        Wanted = std::move(Filter);
    }
    Reset();
}

TDatagramList::TFilter TDatagramList::Filter() const {
    const std::lock_guard<std::mutex> Hold(Lock);
    return Wanted;
}

void TDatagramList::Reset() {
    {
        const std::lock_guard<std::mutex> Hold(Lock);
        ++Generation;
        Scanned = 0;
        CaughtUp = Plain();
        Matched.clear();
        Groups.clear();
        GroupOf.clear();
    }
    Woken.notify_all();
}

size_t TDatagramList::Rows() const {
    const std::lock_guard<std::mutex> Hold(Lock);
    if (Wanted.Fold) return Groups.size();
    if (Wanted.Narrows()) return Matched.size();
    return Store.Datagrams();
}

uint64_t TDatagramList::NumberAt(size_t Index) const {
    const std::lock_guard<std::mutex> Hold(Lock);
    if (Wanted.Fold) return Index < Groups.size() ? Groups[Index].Latest : 0;
    if (Wanted.Narrows()) return Index < Matched.size() ? Matched[Index] : 0;
    TKeptDatagram Datagram;
    return Store.At(Index, Datagram) ? Datagram.Number : 0;
}

size_t TDatagramList::RowOfNumber(uint64_t Number) const {
    const std::lock_guard<std::mutex> Hold(Lock);
    if (Wanted.Fold) {
        for (size_t Index = 0; Index < Groups.size(); ++Index)
            if (Groups[Index].Latest == Number) return Index;
        return Groups.size();
    }
    if (Wanted.Narrows()) {
        const auto Found = std::lower_bound(Matched.begin(), Matched.end(), Number);
        return Found != Matched.end() && *Found == Number ? static_cast<size_t>(Found - Matched.begin()) : Matched.size();
    }
    TKeptDatagram First;
    const size_t Count = Store.Datagrams();
    if (!Store.At(0, First) || Number < First.Number || Number - First.Number >= Count) return Count;
    return static_cast<size_t>(Number - First.Number);
}

bool TDatagramList::Row(size_t Index, TDatagramRow& Made) const {
    uint64_t Number = 0;
    TGroup Group;
    bool Folded = false;
    {
        const std::lock_guard<std::mutex> Hold(Lock);
        if (Wanted.Fold) {
            if (Index >= Groups.size()) return false;
            Group = Groups[Index];
            Number = Group.Latest;
            Folded = true;
        } else if (Wanted.Narrows()) {
            if (Index >= Matched.size()) return false;
            Number = Matched[Index];
        }
    }
    TKeptDatagram Datagram;
    if (!(Number == 0 && !Folded ? Store.At(Index, Datagram) : Store.Find(Number, Datagram))) return false;
    Made = RowOf(Datagram);
    if (Folded) {
        Made.Count = Group.Count;
        const double Seconds = std::chrono::duration<double>(Group.Last - Group.First).count();
        if (Group.Count > 1 && Seconds > 0) {
            char Rate[32];
            std::snprintf(Rate, sizeof Rate, "%.1f a second", static_cast<double>(Group.Count - 1) / Seconds);
            Made.Rate = Rate;
        }
    }
    return true;
}

bool TDatagramList::Scanning() const {
    const std::lock_guard<std::mutex> Hold(Lock);
    return !CaughtUp;
}

uint64_t TDatagramList::Resets() const {
    const std::lock_guard<std::mutex> Hold(Lock);
    return Generation;
}

bool TDatagramList::AwaitScanned(int Ms) const {
    const auto Until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    while (std::chrono::steady_clock::now() < Until) {
        {
            const std::lock_guard<std::mutex> Hold(Lock);
            TKeptDatagram Newest;
            const size_t Count = Store.Datagrams();
            const bool AllSeen = Count == 0 || (Store.At(Count - 1, Newest) && Scanned >= Newest.Number);
            if (Plain() || (CaughtUp && AllSeen)) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

bool TDatagramList::Matches(const TKeptDatagram& Datagram, const TFilter& Filter, const std::string& Text) const {
    if (!Filter.Sender.empty() && Datagram.Sender.Text() != Filter.Sender) return false;
    if (!Filter.Name.empty() && RowOf(Datagram).Name != Filter.Name) return false;
    if (Text.empty()) return true;
    for (const std::string& Line : KeptLines(Datagram))
        if (HoldsFolded(Line, Text)) return true;
    return false;
}

void TDatagramList::Scan() {
    std::unique_lock<std::mutex> Hold(Lock);
    while (!Stopping) {
        if (Plain()) {
            Woken.wait(Hold);
            continue;
        }
        const uint64_t Mine = Generation, From = Scanned;
        const TFilter Filter = Wanted;
        const std::string Text = Lowered(Filter.Text);
        Hold.unlock();
        std::vector<TKeptDatagram> Next;
        Store.After(From, ScanAtATime, Next);
        // Matched out of the lock, so that the window's asks never wait on it.
        std::vector<std::pair<const TKeptDatagram*, TDatagramRow>> Found;
        for (const TKeptDatagram& Datagram : Next)
            if (Matches(Datagram, Filter, Text)) Found.emplace_back(&Datagram, Filter.Fold ? RowOf(Datagram) : TDatagramRow());
        Hold.lock();
        if (Mine != Generation) continue;
        for (auto& [Datagram, Made] : Found) {
            if (!Filter.Fold) {
                Matched.push_back(Datagram->Number);
                continue;
            }
            // A failed one is no repeat of one that went well.
            const auto Key = std::make_pair(Datagram->Sender.Text(),
                                            Made.Name + "\n" + Made.What + "\n" + MarkWords(Made.Mark));
            auto [At, New] = GroupOf.try_emplace(Key, Groups.size());
            if (New) Groups.push_back({Datagram->Number, 0, Datagram->At, Datagram->At});
            TGroup& Group = Groups[At->second];
            Group.Latest = Datagram->Number;
            Group.Last = Datagram->At;
            ++Group.Count;
        }
        if (!Next.empty()) Scanned = Next.back().Number;
        CaughtUp = Next.size() < ScanAtATime;
        if (CaughtUp) Woken.wait_for(Hold, LookAgain);
    }
}

TShownRows::TChange TShownRows::Look() const {
    TChange Change;
    Change.Rows = List.Rows();
    const uint64_t NowResets = List.Resets();
    if (NowResets != Resets || Change.Rows < Count) Change.Kind = TChange::TKind::Afresh;
    else if (Change.Rows > Count) Change.Kind = TChange::TKind::Grew;
    // A folded row's count and rate go on as its repeats come.
    Change.Redraw = Change.Kind == TChange::TKind::None && Count > 0 && List.Filter().Fold;
    return Change;
}

void TShownRows::Take(const TChange& Change) {
    if (Change.Kind == TChange::TKind::Afresh || Change.Redraw) Made.clear();
    if (Change.Kind == TChange::TKind::Afresh) Resets = List.Resets();
    Count = Change.Rows;
}

const TDatagramRow* TShownRows::At(size_t Index) {
    if (Index >= Count) return nullptr;
    if (auto Found = Made.find(Index); Found != Made.end()) return &Found->second;
    TDatagramRow Fresh;
    if (!List.Row(Index, Fresh)) return nullptr;
    if (Made.size() >= MostMade) Made.clear();
    return &Made.emplace(Index, std::move(Fresh)).first->second;
}

}  // namespace kerrowan
