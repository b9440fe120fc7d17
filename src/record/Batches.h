// What Keep listening hands the window, as an outlet of receiving: the lines
// of at most MaxWaiting datagrams between two of the window's takes, made
// as they come (off the window's thread), and the count of the rest, which
// are kept all the same; with what was passed over meanwhile. The window
// takes them a batch at a time, four times a second.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "record/Record.h"
#include "receive/Outlet.h"

namespace kerrowan {

class TWindowBatches : public TOutlet {
public:
    // How many datagrams' lines wait for the window at most.
    static constexpr size_t MaxWaiting = 50;

    void Take(TTakenBatch& Batch) override;

    // What came since the last call: the entries to show (each with its
    // kept datagram's number), how many datagrams came meanwhile that there
    // was no room to show (kept all the same), how many the system dropped
    // before they could be read (as told here), and what was passed over
    // without a datagram's entry to say it.
    struct TBatch {
        std::vector<TRecordEntry> Entries;
        uint64_t NotShown = 0;
        uint64_t Dropped = 0;
        TPassedOver PassedOver;
        // What a window appends: the entries, then the lines saying what was
        // passed over, dropped and not shown, when any were.
        std::vector<TRecordEntry> ToAppend() &&;
    };
    // Dropped: the system's count of drops now, of which what came since
    // the last call is said.
    TBatch TakeBatch(uint64_t Dropped);
    // A new session: nothing waits, and its drops count from zero.
    void Reset();

    // The lines of a batch's count of datagrams not shown.
    static std::string NotShownLine(uint64_t Count);

private:
    std::mutex Lock;
    std::deque<TRecordEntry> Waiting;
    uint64_t Uncounted = 0;
    uint64_t DroppedTaken = 0;
    TPassedOver Passed;
};

}  // namespace kerrowan
