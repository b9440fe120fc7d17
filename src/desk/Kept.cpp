#include "desk/Kept.h"

#include <algorithm>

#include "net/Capture.h"
#include "show/TrapLines.h"
#include "show/ValueText.h"

namespace kerrowan {
namespace {

const uint16_t TrapPort = static_cast<uint16_t>(std::stoi(TTrapPDU::DefaultPort));

// What an item costs, as near as can be told: the datagram's and texts'
// bytes, and the room their holders take.
size_t BytesOf(const TKeptDatagram& Kept) {
    size_t Bytes = sizeof(TKeptDatagram) + 32 + Kept.Datagram.capacity() + Kept.SenderAddress.capacity();
    if (Kept.Rare != nullptr)
        Bytes += sizeof(TKeptDatagram::TRare) + Kept.Rare->Security.ScopedPdu.capacity() +
                 Kept.Rare->Security.PrivWords.capacity() + Kept.Rare->Security.ReplyWords.capacity() +
                 Kept.Rare->Security.OtherEngineId.capacity() + Kept.Rare->PassedOver.Discovery.LastAddress.capacity() +
                 Kept.Rare->PassedOver.TimeWindow.LastAddress.capacity();
    return Bytes;
}

size_t BytesOf(const TLines& Lines) {
    size_t Bytes = sizeof(TLines) + 16;
    for (const std::string& Line : Lines) Bytes += sizeof(std::string) + Line.capacity();
    return Bytes;
}

}  // namespace

TKeptDatagram KeptOf(TFetchDetails&& Details, std::chrono::system_clock::time_point At) {
    TKeptDatagram Kept;
    Kept.At = At;
    Kept.Datagram = std::move(Details.Packet);
    Kept.SenderAddress = std::move(Details.SenderAddress);
    Kept.SenderPort = Details.SenderPort;
    Kept.ReceiveError = Details.ReceiveError;
    Kept.Bind6Error = Details.Bind6Error;
    if (Details.Acknowledged || Details.AnswerLimited || Details.Security.Checked || !Details.PassedOver.Empty()) {
        auto Rare = std::make_shared<TKeptDatagram::TRare>();
        Rare->Acknowledged = Details.Acknowledged;
        Rare->AnswerLimited = Details.AnswerLimited;
        Rare->Security = std::move(Details.Security);
        Rare->Security.Reply.clear();  // what went back is not shown
        Rare->PassedOver = std::move(Details.PassedOver);
        Kept.Rare = std::move(Rare);
    }
    return Kept;
}

TKeptDatagram KeptOf(const TTrapAttempt& Attempt) {
    TFetchDetails Details = Attempt.Details;
    return KeptOf(std::move(Details), Attempt.ReceivedAt);
}

TTrapAttempt AttemptOf(const TKeptDatagram& Kept) {
    TTrapAttempt Attempt;
    TTrapPDU Message;
    Message.Packet = Kept.Datagram;
    if (Kept.ReceiveError == 0 && Message.Parse()) {
        Attempt.Result = 1;
        CopyTrap(Message, Attempt.Source, Attempt.Enterprise, Attempt.Community, Attempt.Generic, Attempt.Specific,
                 Attempt.Seconds, Attempt.Names, Attempt.Values);
    }
    TFetchDetails& Details = Attempt.Details;
    Details.Packet = Kept.Datagram;
    Details.SenderAddress = Kept.SenderAddress;
    Details.SenderPort = Kept.SenderPort;
    Details.ReceiveError = Kept.ReceiveError;
    Details.Bind6Error = Kept.Bind6Error;
    if (Kept.Rare != nullptr) {
        Details.Acknowledged = Kept.Rare->Acknowledged;
        Details.AnswerLimited = Kept.Rare->AnswerLimited;
        Details.Security = Kept.Rare->Security;
        Details.PassedOver = Kept.Rare->PassedOver;
    }
    Attempt.ReceivedAt = Kept.At;
    return Attempt;
}

TLines KeptLines(const TKeptDatagram& Kept) { return AttemptLines(AttemptOf(Kept)); }

std::string TKept::ForgottenLine() {
    return "Kerrowan keeps at most " + Counted(MostItems) + " datagrams or " + std::to_string(MostBytes >> 20) +
           " MiB of them: the oldest are let go as new ones come, and counted.";
}

TKept::TKept(size_t MostItems, size_t MostBytes) : MaxItems(MostItems), MaxBytes(MostBytes) {}

uint64_t TKept::Add(TKeptDatagram Datagram) {
    const std::lock_guard<std::mutex> Hold(Lock);
    Datagram.Number = Next++;
    const size_t Bytes = BytesOf(Datagram);
    Current.Datagrams.push_back(std::make_shared<const TKeptDatagram>(std::move(Datagram)));
    Current.Bytes += Bytes;
    Trim();
    return Next - 1;
}

void TKept::AddNote(TLines Lines, bool Joined) {
    const std::lock_guard<std::mutex> Hold(Lock);
    Current.Bytes += BytesOf(Lines);
    Current.Notes.push_back({Next, std::move(Lines), Joined});
    Trim();
}

void TKept::Trim() {
    while (!Current.Datagrams.empty() &&
           (Current.Datagrams.size() + Current.Notes.size() > MaxItems || Current.Bytes > MaxBytes)) {
        // The oldest go: the notes before the oldest datagram, then it.
        const uint64_t Oldest = Current.Datagrams.front()->Number;
        while (!Current.Notes.empty() && Current.Notes.front().Before <= Oldest) {
            Current.Bytes -= BytesOf(Current.Notes.front().Lines);
            Current.Notes.pop_front();
        }
        Current.Bytes -= BytesOf(*Current.Datagrams.front());
        Current.Datagrams.pop_front();
        ++Dropped;
    }
    // Notes alone, with no datagram left to go first.
    while (!Current.Notes.empty() && (Current.Notes.size() > MaxItems || Current.Bytes > MaxBytes)) {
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
    for (auto& Datagram : Current.Datagrams) Aside.Datagrams.push_back(std::move(Datagram));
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
    return Current.Bytes;
}

bool TKept::At(size_t Index, TKeptDatagram& Datagram) const {
    const std::lock_guard<std::mutex> Hold(Lock);
    if (Index >= Current.Datagrams.size()) return false;
    Datagram = *Current.Datagrams[Index];
    return true;
}

bool TKept::WriteText(const TWrite& Write) const {
    std::deque<std::shared_ptr<const TKeptDatagram>> Datagrams;
    std::deque<TNote> Notes;
    uint64_t LetGo = 0;
    {
        // Copied out of the lock: the receiver goes on keeping meanwhile.
        const std::lock_guard<std::mutex> Hold(Lock);
        Datagrams = Current.Datagrams;
        Notes = Current.Notes;
        LetGo = Dropped;
    }
    bool First = true;
    std::string Chunk;
    if (LetGo > 0) {
        Chunk = ForgottenLine() + " " + Counted(LetGo) + " older ones are not in this file.\n";
        First = false;
    }
    const auto Put = [&](const TLines& Lines, bool Joined) {
        if (!First && !Joined) Chunk += "\n";
        First = false;
        for (const std::string& Line : Lines) Chunk.append(Line).append("\n");
        if (Chunk.size() < 65536) return true;
        const bool Written = Write(Chunk);
        Chunk.clear();
        return Written;
    };
    auto Note = Notes.begin();
    for (const auto& Datagram : Datagrams) {
        for (; Note != Notes.end() && Note->Before <= Datagram->Number; ++Note)
            if (!Put(Note->Lines, Note->Joined)) return false;
        if (!Put(KeptLines(*Datagram), false)) return false;
    }
    for (; Note != Notes.end(); ++Note)
        if (!Put(Note->Lines, Note->Joined)) return false;
    return Chunk.empty() || Write(Chunk);
}

bool TKept::WriteCapture(const TWrite& Write) const {
    std::deque<std::shared_ptr<const TKeptDatagram>> Datagrams;
    {
        const std::lock_guard<std::mutex> Hold(Lock);
        Datagrams = Current.Datagrams;
    }
    std::string Chunk = CaptureHeader();
    for (const auto& Datagram : Datagrams) {
        Chunk += CapturePacket({Datagram->Datagram, Datagram->SenderAddress, Datagram->SenderPort, TrapPort, Datagram->At});
        if (Chunk.size() < 65536) continue;
        if (!Write(Chunk)) return false;
        Chunk.clear();
    }
    return Chunk.empty() || Write(Chunk);
}

}  // namespace kerrowan
