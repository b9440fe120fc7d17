#include "base/Parallel.h"

#include <algorithm>

namespace kerrowan {

TWorkers::TWorkers(size_t Helpers) {
    for (size_t Index = 0; Index < Helpers; ++Index) Threads.emplace_back([this] { Serve(); });
}

TWorkers::~TWorkers() {
    {
        const std::lock_guard<std::mutex> Hold(Lock);
        Stopping = true;
    }
    Came.notify_all();
    for (std::thread& Thread : Threads) Thread.join();
}

size_t TWorkers::Helpers(size_t Most) {
    // Asked once: the count is read from a file each time.
    static const size_t Cores = std::max(1u, std::thread::hardware_concurrency());
    return std::min(Most, Cores - 1);
}

void TWorkers::Share() {
    // With Lock held on entry and on return; each index is taken once.
    while (Next < Count) {
        const size_t Index = Next++;
        const std::function<void(size_t)>& Work = *Current;
        ++Busy;
        Lock.unlock();
        Work(Index);
        Lock.lock();
        --Busy;
    }
    if (Busy == 0) Finished.notify_all();
}

void TWorkers::Serve() {
    std::unique_lock<std::mutex> Hold(Lock);
    uint64_t Seen = 0;
    for (;;) {
        Came.wait(Hold, [&] { return Stopping || Round != Seen; });
        if (Stopping) return;
        Seen = Round;
        Share();
    }
}

void TWorkers::Run(size_t Pieces, const std::function<void(size_t Index)>& Work) {
    std::unique_lock<std::mutex> Hold(Lock);
    Current = &Work;
    Next = 0;
    Count = Pieces;
    ++Round;
    Came.notify_all();
    Share();
    Finished.wait(Hold, [&] { return Next >= Count && Busy == 0; });
    Current = nullptr;
    Count = 0;
}

}  // namespace kerrowan
