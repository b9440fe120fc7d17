/*
 * Carries batches from the thread that calls Take to an inner outlet on a worker thread. Take
 * queues a copy, or counts the datagrams as missed when there is no room; Run hands the queue on
 * in order. Lock guards what they share and is let go while the inner outlet works.
 */
#include "receive/Outlet.h"

#include <chrono>

namespace kerrowan {

TQueuedOutlet::TQueuedOutlet(TOutlet& Inner, size_t MostWaiting)
    : Inner(Inner), MostWaiting(MostWaiting), Worker([this] { Run(); }) {}

TQueuedOutlet::~TQueuedOutlet() {
    {
        const std::lock_guard<std::mutex> Hold(Lock);
        Stopping = true;
    }
    Woken.notify_all();
    Worker.join();
}

void TQueuedOutlet::Take(TTakenBatch& Batch) {
    {
        const std::lock_guard<std::mutex> Hold(Lock);
        // A batch goes in whole or not at all: with MostWaiting 100 and 90 waiting, a batch of 20
        // counts 20 missed.
        if (Waiting + Batch.Datagrams.size() > MostWaiting) {
            Missed += Batch.Datagrams.size();
            // What was passed over goes all the same: it is a count, not a datagram.
            if (Batch.PassedOver.Empty()) return;
            auto Counts = std::make_shared<TTakenBatch>();
            Counts->PassedOver = Batch.PassedOver;
            Queue.push_back(std::move(Counts));
        } else {
            Waiting += Batch.Datagrams.size();
            Queue.push_back(std::make_shared<TTakenBatch>(Batch));
        }
    }
    Woken.notify_one();
}

bool TQueuedOutlet::Drain(int Ms) {
    std::unique_lock<std::mutex> Hold(Lock);
    return Woken.wait_for(Hold, std::chrono::milliseconds(Ms), [this] { return Queue.empty() && !Busy; });
}

void TQueuedOutlet::Run() {
    std::unique_lock<std::mutex> Hold(Lock);
    for (;;) {
        Woken.wait(Hold, [this] { return Stopping || !Queue.empty(); });
        // Stopping alone does not end the loop: what is still queued is handed on first.
        if (Queue.empty()) return;
        const std::shared_ptr<TTakenBatch> Next = std::move(Queue.front());
        Queue.pop_front();
        Busy = true;
        Hold.unlock();
        Inner.Take(*Next);
        Hold.lock();
        Busy = false;
        // Room is given back only now, so a batch in the inner outlet's hands still counts as
        // waiting.
        Waiting -= Next->Datagrams.size();
        Woken.notify_all();
    }
}

}  // namespace kerrowan
