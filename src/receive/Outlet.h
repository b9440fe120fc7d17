// Where what receiving takes goes: each datagram taken, with its summary, a
// batch at a time in the order taken, with what was passed over meanwhile.
// The kept store, the window's batches and any other taker are outlets; a
// new one is added to the list receiving hands batches to, and touches
// nothing else.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "snmp/SNMPTrap.h"
#include "snmp/Taken.h"

namespace kerrowan {

struct TTakenBatch {
    std::vector<TTaken> Datagrams;
    // Discovery probes and time-window messages answered and passed over
    // since the batch before.
    TPassedOver PassedOver;
    // What an outlet let go for this batch's room, released with the batch,
    // away from the outlet's lock and from the order batches are handed on in.
    std::vector<std::shared_ptr<const TTaken::TRare>> LetGo;
};

class TOutlet {
public:
    virtual ~TOutlet() = default;
    // Takes a batch: called one batch at a time, in the order taken, from
    // receiving's own thread. It takes little time; an outlet with more to
    // do stands behind a TQueuedOutlet, so that receiving never waits for
    // it. The kept store, first of the outlets, numbers the datagrams in it.
    virtual void Take(TTakenBatch& Batch) = 0;
};

// An outlet beyond a bounded queue, on a thread of its own: what it cannot
// take in time waits in the queue up to MostWaiting datagrams, and past
// that is counted, never waited for.
class TQueuedOutlet : public TOutlet {
public:
    static constexpr size_t DefaultMostWaiting = 65536;

    explicit TQueuedOutlet(TOutlet& Inner, size_t MostWaiting = DefaultMostWaiting);
    ~TQueuedOutlet() override;
    TQueuedOutlet(const TQueuedOutlet&) = delete;
    TQueuedOutlet& operator=(const TQueuedOutlet&) = delete;

    void Take(TTakenBatch& Batch) override;
    // Datagrams the inner outlet never got, for want of room in the queue.
    uint64_t NotTaken() const { return Missed.load(); }
    // Waits until the inner outlet has taken everything queued (for an end,
    // and for tests); false when it did not within Ms.
    bool Drain(int Ms);

private:
    void Run();

    TOutlet& Inner;
    const size_t MostWaiting;
    std::mutex Lock;
    std::condition_variable Woken;
    std::deque<std::shared_ptr<TTakenBatch>> Queue;
    size_t Waiting = 0;  // datagrams in the queue
    bool Busy = false;
    bool Stopping = false;
    std::atomic<uint64_t> Missed{0};
    std::thread Worker;
};

}  // namespace kerrowan
