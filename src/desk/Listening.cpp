#include "desk/Listening.h"

#include "show/SecurityLines.h"

namespace kerrowan {
namespace {

// How long the receiver waits at a time, so that Stop is heard soon.
constexpr int32_t PollMs = 200;

}  // namespace

TListening::TListening(TSecurity& Security, std::string Port) : Security(Security), Port(std::move(Port)) {}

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
    Stopping = false;
    Count = 0;
    PassedCount = 0;
    Started = std::chrono::system_clock::now();
    Worker = std::thread([this] { Listen(); });
    return true;
}

void TListening::Stop() {
    if (!Running()) return;
    Stopping = true;
    Worker.join();
    Receiver.reset();
}

void TListening::Listen() {
    TTrapSNMP& Taking = *Receiver;
    while (!Stopping) {
        const bool Came = Taking.ReceiveNext(PollMs) || Taking.ReceiveError != TUDPBlockSocket::ErrTimedOut;
        PassedCount += Taking.PassedOver.Count();
        if (!Came) {
            // Passed over with no datagram after it: said in the batch.
            if (!Taking.PassedOver.Empty()) {
                const std::lock_guard<std::mutex> Held(Lock);
                Passed.Add(Taking.PassedOver);
            }
            continue;
        }
        ++Count;
        const int32_t Result = Taking.ReceiveError == 0 && Taking.Message.Parse() ? 1 : 0;
        {
            const std::lock_guard<std::mutex> Held(Lock);
            if (Waiting.size() >= MaxWaiting) {
                ++Uncounted;
                Passed.Add(Taking.PassedOver);
                continue;
            }
        }
        // The lines are made here, off the window's thread.
        TRecordEntry Entry = TRecord::EntryOf(TakeAttempt(Taking, Result));
        const std::lock_guard<std::mutex> Held(Lock);
        Waiting.push_back(std::move(Entry));
    }
}

TListening::TBatch TListening::Take() {
    const std::lock_guard<std::mutex> Held(Lock);
    TBatch Batch{{std::make_move_iterator(Waiting.begin()), std::make_move_iterator(Waiting.end())}, Uncounted, Passed};
    Waiting.clear();
    Uncounted = 0;
    Passed = {};
    return Batch;
}

std::vector<TRecordEntry> TListening::TBatch::ToAppend() && {
    if (!PassedOver.Empty()) Entries.push_back({PassedOverLines(PassedOver), {}, {}, 0, {}});
    if (NotShown > 0) Entries.push_back({{NotShownLine(NotShown)}, {}, {}, 0, {}});
    return std::move(Entries);
}

std::string TListening::NotShownLine(uint64_t Count) {
    return std::to_string(Count) + (Count == 1 ? " datagram not shown: it came" : " datagrams not shown: they came") +
           " faster than the window could show them";
}

}  // namespace kerrowan
