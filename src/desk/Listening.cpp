/*
 * Runs a receiver on its own thread and hands what it takes to the window in batches. Start binds
 * the port on the caller's thread, so a failure is known at once, then launches Listen, which
 * keeps each datagram and queues lines while there is room; Take empties that queue. Lock guards
 * the queue and what is tallied beside it, while the running totals are atomics. Start and Stop
 * take no lock themselves, so they must not overlap.
 */
#include "desk/Listening.h"

#include "show/SecurityLines.h"
#include "show/SessionLines.h"
#include "show/ValueText.h"

namespace kerrowan {
namespace {

// How long the receiver waits at a time, so that Stop is heard soon.
constexpr int32_t PollMs = 200;

}  // namespace

TListening::TListening(TSecurity& Security, TKept& Kept, std::string Port)
    : Security(Security), Kept(Kept), Port(std::move(Port)) {}

TListening::~TListening() { Stop(); }

bool TListening::Start(TTrapAttempt& Failure) {
    if (Running()) return true;
    Receiver = std::make_unique<TTrapSNMP>();
    Receiver->Message.Port = Port;
    // An empty destination, as a press's.
    Receiver->Host.clear();
    Receiver->Security = &Security;
    if (!Receiver->Listen()) {
        Failure = TakeAttempt(*Receiver, 0);
        Receiver.reset();
        return false;
    }
    // An earlier Stop leaves this true, so it must be false again before the thread starts, or
    // Listen would end at once.
    Stopping = false;
    Count = PassedCount = DropCount = AnswerCount = 0;
    DroppedTaken = 0;
    Counting = Receiver->DropsCounted();
    Buffer = Receiver->BufferBytes;
    Six = Receiver->Bind6Error == 0;
    Started = std::chrono::system_clock::now();
    Worker = std::thread([this] { Listen(); });
    return true;
}

void TListening::Stop() {
    if (!Running()) return;
    Stopping = true;
    Worker.join();
    // Read after the join, when the worker no longer uses the receiver, and before the receiver
    // goes: Listen's own figure may lag behind.
    DropCount = Receiver->Dropped();
    Receiver.reset();
}

void TListening::Listen() {
    TTrapSNMP& Taking = *Receiver;
    while (!Stopping) {
        // Only a timeout counts as nothing; after another receive error the loop goes on as it
        // does for a datagram.
        const bool Came = Taking.ReceiveNext(PollMs) || Taking.ReceiveError != TUDPBlockSocket::ErrTimedOut;
        PassedCount += Taking.PassedOver.Count();
        AnswerCount = Taking.Replied;
        // Asking the system costs a call: when quiet, and every so many.
        if (!Came || Count % 256 == 0) DropCount = Taking.Dropped();
        if (!Came) {
            // Passed over with no datagram after it: said in the batch.
            if (!Taking.PassedOver.Empty()) {
                const std::lock_guard<std::mutex> Held(Lock);
                Passed.Add(Taking.PassedOver);
            }
            continue;
        }
        ++Count;
        TTaken Datagram = KeptOf(Taking);
        bool Shown = false;
        {
            const std::lock_guard<std::mutex> Held(Lock);
            // Only this thread adds to Waiting, so room found here is still there at the push
            // below, though the lock is let go in between. With 50 waiting, the next datagram
            // raises Uncounted instead.
            Shown = Waiting.size() < MaxWaiting;
            if (!Shown) ++Uncounted;
        }
        // The lines are made here, off the window's thread, for those shown alone.
        TLines Lines = Shown ? KeptLines(Datagram) : TLines();
        const uint64_t Number = Kept.Add(std::move(Datagram));
        if (!Shown) continue;
        const std::lock_guard<std::mutex> Held(Lock);
        Waiting.push_back({std::move(Lines), Number, true});
    }
}

TListening::TBatch TListening::Take() {
    const std::lock_guard<std::mutex> Held(Lock);
    // Loaded once, as Listen may raise it meanwhile: with 12 dropped so far and 5 already told,
    // this batch says 7 and the next counts from 12.
    const uint64_t Drops = DropCount.load();
    TBatch Batch{{std::make_move_iterator(Waiting.begin()), std::make_move_iterator(Waiting.end())},
                 Uncounted, Drops - DroppedTaken, Passed};
    Waiting.clear();
    Uncounted = 0;
    DroppedTaken = Drops;
    Passed = {};
    return Batch;
}

std::vector<TRecordEntry> TListening::TBatch::ToAppend() && {
    if (!PassedOver.Empty()) Entries.push_back({PassedOverLines(PassedOver), 0});
    if (Dropped > 0) Entries.push_back({{DroppedBySystemLine(Dropped)}, 0});
    if (NotShown > 0) Entries.push_back({{NotShownLine(NotShown)}, 0});
    return std::move(Entries);
}

std::string TListening::NotShownLine(uint64_t Count) {
    return Counted(Count) + (Count == 1 ? " datagram not shown here: it came" : " datagrams not shown here: they came") +
           " faster than the window could show them, and " + (Count == 1 ? "is" : "are") +
           " kept for Save with the rest";
}

}  // namespace kerrowan
