// What a window's record shows, toolkit-free so that both windows keep it
// alike: each attempt's lines, with the number of the datagram it shows
// among those kept (see Kept.h), at most MaxEntries of them (the oldest
// dropped first, said once), so that drawing stays quick; and what Clear
// put aside, until Undo brings it back or the next receive lets it go.
// Every datagram stays kept beyond it, for Save and the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "snmp/TrapAttempt.h"

namespace kerrowan {

struct TRecordEntry {
    std::vector<std::string> Lines;
    // The kept datagram the lines show, 0 when they show none.
    uint64_t Kept = 0;
    // Whether the first line is an attempt's heading.
    bool Headed = false;
};

class TRecord {
public:
    static constexpr size_t MaxEntries = 200;

    // An attempt's entry, its lines as AttemptLines gives them.
    static TRecordEntry EntryOf(const TTrapAttempt& Attempt, uint64_t Kept = 0);

    // Adds an entry at the end; the oldest entries dropped to keep within
    // MaxEntries, for the window to drop too.
    std::vector<TRecordEntry> Add(TRecordEntry Entry);
    // More lines for the last entry, as a press says what came after the first.
    void AddLines(const std::vector<std::string>& Lines);
    // The line that says, once, that older entries are being dropped.
    static std::string DroppedLine();

    void Clear();
    // Whether Clear put anything aside that Undo would bring back.
    bool CanUndo() const { return !PutAside.empty(); }
    // Brings back what Clear put aside, before whatever came since.
    void Undo();
    // The next receive lets what Clear put aside go.
    void ForgetCleared() { PutAside.clear(); }

    const std::deque<TRecordEntry>& Entries() const { return Current; }
    // Every line shown, as UTF-8 text, a blank line between attempts.
    std::string Text() const;

private:
    std::deque<TRecordEntry> Current;
    std::deque<TRecordEntry> PutAside;
};

}  // namespace kerrowan
