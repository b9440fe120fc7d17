/*
 * Keeps a bounded run of entries, oldest first, and a second run that Clear sets aside. Add trims
 * at the front and hands back what it trimmed, so that a window can drop the same entries. Undo
 * joins the two runs again, the older in front.
 */
#include "record/Record.h"

#include "show/TrapLines.h"

namespace kerrowan {

TRecordEntry TRecord::EntryOf(const TTrapAttempt& Attempt, uint64_t Kept) { return {AttemptLines(Attempt), Kept, true}; }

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
    if (Current.empty()) return;
    Current.back().Lines.insert(Current.back().Lines.end(), Lines.begin(), Lines.end());
}

std::string TRecord::DroppedLine() {
    return "The record keeps the last " + std::to_string(MaxEntries) +
           " attempts: older ones are dropped from its start as new ones come.";
}

void TRecord::Clear() {
    // A second Clear in a row must not put an empty run over the one Undo could still bring back.
    if (Current.empty()) return;
    PutAside = std::move(Current);
    Current.clear();
}

void TRecord::Undo() {
    // With 150 put aside and 100 come since, the 50 oldest go.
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

}  // namespace kerrowan
