// A few threads kept for work that splits into independent pieces, such as
// matching a filter against many datagrams: the pieces are shared out, the
// caller working on them too, and the call returns once every one is done.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kerrowan {

class TWorkers {
public:
    // Threads beside the caller: none runs everything on the caller.
    explicit TWorkers(size_t Threads);
    ~TWorkers();
    TWorkers(const TWorkers&) = delete;
    TWorkers& operator=(const TWorkers&) = delete;

    // Calls Work(Index) for each Index below Count, on the threads and the
    // caller at once, each index once; returns when all are done. One call
    // at a time.
    void Run(size_t Count, const std::function<void(size_t Index)>& Work);

    // Threads worth keeping beside one that fills them: the cores but one,
    // at most Most.
    static size_t Helpers(size_t Most);

private:
    void Serve();
    void Share();

    std::mutex Lock;
    std::condition_variable Came, Finished;
    const std::function<void(size_t)>* Current = nullptr;
    size_t Next = 0, Count = 0, Busy = 0;
    uint64_t Round = 0;
    bool Stopping = false;
    std::vector<std::thread> Threads;
};

}  // namespace kerrowan
