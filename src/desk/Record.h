// What a window's record holds, toolkit-free so that both windows keep it
// alike: each attempt's lines and the datagram it showed, at most MaxEntries
// of them (the oldest dropped first, said once); what Save writes, as text
// or as a capture file; and what Clear put aside, until Undo brings it back
// or the next receive lets it go.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "snmp/TrapAttempt.h"

namespace kerrowan {

struct TRecordEntry {
    std::vector<std::string> Lines;
    // The datagram, its sender and when it came; no datagram when none came.
    std::string Datagram;
    std::string SenderAddress;
    uint16_t SenderPort = 0;
    std::chrono::system_clock::time_point ReceivedAt;
};

class TRecord {
public:
    static constexpr size_t MaxEntries = 200;

    // An attempt's entry, its lines as AttemptLines gives them.
    static TRecordEntry EntryOf(const TTrapAttempt& Attempt);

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
    // Every line, as UTF-8 text, a blank line between attempts.
    std::string Text() const;
    // Every datagram, as a capture file (see Capture.h).
    std::string Capture() const;

private:
    std::deque<TRecordEntry> Current;
    std::deque<TRecordEntry> PutAside;
};

}  // namespace kerrowan
