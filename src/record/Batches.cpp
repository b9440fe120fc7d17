#include "record/Batches.h"

#include "show/SecurityLines.h"
#include "show/SessionLines.h"
#include "show/TrapLines.h"
#include "show/ValueText.h"

namespace kerrowan {

void TWindowBatches::Take(TTakenBatch& Batch) {
    size_t Room = 0;
    {
        const std::lock_guard<std::mutex> Held(Lock);
        Passed.Add(Batch.PassedOver);
        Room = Waiting.size() < MaxWaiting ? MaxWaiting - Waiting.size() : 0;
    }
    // The lines are made here, off the window's thread, for those shown alone.
    std::vector<TRecordEntry> Made;
    for (size_t Index = 0; Index < Batch.Datagrams.size() && Index < Room; ++Index)
        Made.push_back({DatagramLines(ViewOf(Batch.Datagrams[Index])), Batch.Datagrams[Index].Number, true});
    // Those not shown are counted with those shown, in one hold, so that a
    // take between the two never says the rest before the lines they follow.
    const std::lock_guard<std::mutex> Held(Lock);
    for (TRecordEntry& Entry : Made) Waiting.push_back(std::move(Entry));
    Uncounted += Batch.Datagrams.size() - Made.size();
}

TWindowBatches::TBatch TWindowBatches::TakeBatch(uint64_t Dropped) {
    const std::lock_guard<std::mutex> Held(Lock);
    TBatch Batch{{std::make_move_iterator(Waiting.begin()), std::make_move_iterator(Waiting.end())},
                 Uncounted, Dropped > DroppedTaken ? Dropped - DroppedTaken : 0, Passed};
    Waiting.clear();
    Uncounted = 0;
    DroppedTaken = std::max(Dropped, DroppedTaken);
    Passed = {};
    return Batch;
}

void TWindowBatches::Reset() {
    const std::lock_guard<std::mutex> Held(Lock);
    Waiting.clear();
    Uncounted = 0;
    DroppedTaken = 0;
    Passed = {};
}

std::vector<TRecordEntry> TWindowBatches::TBatch::ToAppend() && {
    if (!PassedOver.Empty()) Entries.push_back({PassedOverLines(PassedOver), 0});
    if (Dropped > 0) Entries.push_back({{DroppedBySystemLine(Dropped)}, 0});
    if (NotShown > 0) Entries.push_back({{NotShownLine(NotShown)}, 0});
    return std::move(Entries);
}

std::string TWindowBatches::NotShownLine(uint64_t Count) {
    return Counted(Count) + (Count == 1 ? " datagram not shown here: it came" : " datagrams not shown here: they came") +
           " faster than the window could show them, and " + (Count == 1 ? "is" : "are") +
           " kept for Save with the rest";
}

}  // namespace kerrowan
