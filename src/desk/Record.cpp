/*
 * Keeps a window's entries in a deque, oldest first, and makes the saved text and capture from
 * them. Clear moves the entries into PutAside, and Undo puts them back ahead of newer ones.
 * Nothing here locks, so threads sharing a record must take turns.
 */
#include "desk/Record.h"

#include "net/Capture.h"
#include "show/TrapLines.h"

namespace kerrowan {
namespace {

const uint16_t TrapPort = static_cast<uint16_t>(std::stoi(TTrapPDU::DefaultPort));

}  // namespace

TRecordEntry TRecord::EntryOf(const TTrapAttempt& Attempt) {
    const TFetchDetails& Details = Attempt.Details;
    // A failed bind or receive leaves the datagram and sender empty, and Capture passes over
    // entries without a sender address.
    const bool Came = Details.BindError == 0 && Details.ReceiveError == 0;
    return {AttemptLines(Attempt), Came ? Details.Packet : std::string(), Came ? Details.SenderAddress : std::string(),
            Came ? Details.SenderPort : uint16_t{0}, Attempt.ReceivedAt};
}

std::vector<TRecordEntry> TRecord::Add(TRecordEntry Entry) {
    Current.push_back(std::move(Entry));
    std::vector<TRecordEntry> Dropped;
    while (Current.size() > MaxEntries) {
        Dropped.push_back(std::move(Current.front()));
        Current.pop_front();
    }
    return Dropped;
}

void TRecord::AddLines(const std::vector<std::string>& Lines) {
    // Calling back() on an empty deque is undefined, so lines with no entry to join are let go.
    if (Current.empty()) return;
    Current.back().Lines.insert(Current.back().Lines.end(), Lines.begin(), Lines.end());
}

std::string TRecord::DroppedLine() {
    return "The record keeps the last " + std::to_string(MaxEntries) +
           " attempts: older ones are dropped from its start as new ones come.";
}

void TRecord::Clear() {
    // A second Clear, on an empty record, must not overwrite what the first put aside.
    if (Current.empty()) return;
    PutAside = std::move(Current);
    Current.clear();
}

void TRecord::Undo() {
    // With 200 put aside and 3 new, 203 are joined and the 3 oldest are then dropped.
    for (TRecordEntry& Entry : Current) PutAside.push_back(std::move(Entry));
    Current = std::move(PutAside);
    PutAside.clear();
    while (Current.size() > MaxEntries) Current.pop_front();
}

std::string TRecord::Text() const {
    std::string Text;
    for (const TRecordEntry& Entry : Current) {
        if (!Text.empty()) Text += "\n";
        for (const std::string& Line : Entry.Lines) Text += Line + "\n";
    }
    return Text;
}

std::string TRecord::Capture() const {
    std::vector<TCapturedDatagram> Datagrams;
    for (const TRecordEntry& Entry : Current)
        if (!Entry.SenderAddress.empty())
            Datagrams.push_back({Entry.Datagram, Entry.SenderAddress, Entry.SenderPort, TrapPort, Entry.ReceivedAt});
    return CaptureFile(Datagrams);
}

}  // namespace kerrowan
